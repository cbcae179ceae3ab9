#pragma once
// Printing through the store server: the kitchen print of a comanda (the server routes its items
// to the kitchen printers), and the server's printer and print-list tables for the settings.

#include "mapClass/imp_cad.h"
#include "mapClass/imp_list.h"
#include "platform/context.h"

#include <QCoroTask>
#include <QString>

class ImpService
{
public:
    ImpService() = default;
    Q_DISABLE_COPY_MOVE(ImpService)

    // Asks the server to print what comanda `numero` holds for this terminal's print list and
    // gives the text to show. A text that is not a number above 0 sends nothing. A failed
    // request reaches the caller.
    QCoro::Task<QString> impFinalizar(QString numero);

    // The server's printers and print lists. A body that is not a JSON array of rows (an HTML
    // page, an object) fails to the caller.
    QCoro::Task<RecordList<ImpCad>> retornaImpCad();
    QCoro::Task<RecordList<ImpList>> retornaImpList();

    // Creates the default print list "GERAL", tells the user how it went in a dialog over
    // `context` and completes when the dialog is closed. Gives whether the list was made; a
    // failed request reaches the caller.
    QCoro::Task<bool> inserirList(platform::ScreenContext &context);

    static inline const QString kEnviada = QString::fromUtf8("Impressão enviada!");
    static inline const QString kNadaAImprimir = QString::fromUtf8("Nenhum produto encontrado para impressão!");
    static inline const QString kFalha = QString::fromUtf8("Falha ao enviar a impressão, favor tentar novamente!");
    static inline const QString kListaCriada = QString::fromUtf8(
        "Você não possui listas de impressão, para o correto funcionamento do aplicativo, foi criada uma lista padrão.");
    static inline const QString kListaNaoCriada =
        QString::fromUtf8("Não foi possível criar a lista de impressão padrão.");
};
