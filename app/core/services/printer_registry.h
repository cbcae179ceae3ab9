#pragma once
// The store-server calls of the printer registry: the printers the server's Windows reports
// (the one call without the database segment), the registered printers, and the writes that
// register a printer or change one. Reads give the rows of a JSON array, any other body fails to
// the caller; writes give whether the body was exactly the success answer.

#include "mapClass/imp.h"
#include "mapClass/imp_cad.h"

#include <QCoroTask>
#include <QString>

// A printer to register: the name it gets and the Windows printer it prints on.
struct ImpRegistro
{
    QString descricao;
    QString portaImpressao;
};

class PrinterRegistry
{
public:
    PrinterRegistry() = delete;

    static QCoro::Task<RecordList<Imp>> retornaImp();
    // [{"DESCRICAO","PORTA_IMPRESSAO"}]
    static QCoro::Task<bool> postImp(ImpRegistro registro);
    // [{"COD_IMP","DESCRICAO","PORTA_IMPRESSAO","COLUNAS","ESP_RODAPE","FONTE_NOME","FONTE_TAMANHO",
    // "FONTE_ESTILO"}]; the printer's code must be a code (InvalidCodeError otherwise).
    static QCoro::Task<bool> postImp(ImpCad impressora);
};
