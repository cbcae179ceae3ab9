#pragma once
// The store-server calls of the print-routing screens: the departments with their routing
// counters for one list and printer, a department's subdepartments and routed rows, and the writes
// of routing rows. The print lists and printers to choose from are ImpService's.
//
// Every code that goes into an address or a body is checked first (ServerCodes::isCode): a call
// given another throws InvalidCodeError and sends nothing. Reads give the rows of a JSON array;
// any other body fails to the caller. Writes give whether the body was exactly the success answer.

#include "mapClass/dp_list_imp.h"
#include "mapClass/item_imp.h"
#include "mapClass/sub_depart.h"
#include "platform/errors.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <vector>

// The printer last tapped in the routing screen and the list selected at that moment; empty
// until a printer is tapped. Only the routing screen writes them.
inline QString codImpSelecionada;
inline QString codListaSelecionada;

class InvalidCodeError : public platform::AppError
{
public:
    explicit InvalidCodeError(const QString &code);
    QString typeName() const override { return QStringLiteral("InvalidCodeError"); }
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// One routing row to post. No subdepartment: the department's own row.
struct RoutingRow
{
    QString codLista;
    QString codDepart;
    std::optional<QString> codSubdepart;
    QString codImp;
    bool ativo = false;
};

class PrintRouting
{
public:
    PrintRouting() = delete;

    static QCoro::Task<RecordList<DpListImp>> retornaDpList(QString codLista, QString codImp);
    static QCoro::Task<RecordList<SubDepart>> retornaSubDerpart(QString codDepart);
    static QCoro::Task<RecordList<ItemImp>> retornaItemImp(QString codLista, QString codDepart, QString codImp);
    // Both post an array of routing rows; alteItemDp sends the department's one row.
    static QCoro::Task<bool> alteItemSub(std::vector<RoutingRow> rows);
    static QCoro::Task<bool> alteItemDp(RoutingRow row);

    // The department counter: COUNT_DEPART_IMPRESSAO/1 without subdepartments, else
    // COUNT_SUBDEPART_IMPRESSAO/COUNT_SUBDEPART, texts joined as they came.
    static QString contador(const DpListImp &dept);

    // The exact success answer of every write.
    static inline const QString kSucesso = QStringLiteral("{\"result\":[\"777\"]}");
};
