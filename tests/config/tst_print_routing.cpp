// The print-routing and printer-registry calls against the simulated store: the addresses they
// form, the rows they post, how the store answers, and codes that must never reach an address.

#include "core/services/imp_service.h"
#include "core/services/print_routing.h"
#include "core/services/printer_registry.h"
#include "data_test_support.h"
#include "storesimfixture.h"

#include <QTemporaryDir>
#include <QTest>

using storesim::Json;

namespace {

// Reads one string field of a request-log entry. json.at throws on a missing key and
// get<std::string> throws on a non-string value, so a malformed entry fails the test instead of
// comparing as empty text.
QString text(const Json &json, const char *key)
{
    return QString::fromStdString(json.at(key).get<std::string>());
}

// A fault that still answers with status 200, so only the body decides whether the call under test
// succeeds or fails.
StoreSimFault answering(const QByteArray &body)
{
    StoreSimFault fault;
    fault.status = 200;
    fault.body = body;
    return fault;
}

// Renders each row as "codDepart=counter" through PrintRouting::contador, for example "1=2/3" for
// department 1 of the demo store. Rows keep the order the store sent them in, so a QStringList
// comparison also checks that order.
template<typename T>
QStringList contadores(const RecordList<T> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row->codDepart + QLatin1Char('=') + PrintRouting::contador(*row);
    return out;
}

// A row of list 1, department 1 and printer 1 where only the subdepartment code and the active
// flag vary. The field order (list, department, subdepartment, printer, active) is the order the
// posted JSON shows.
RoutingRow sub(const QString &codSub, bool ativo)
{
    return RoutingRow{QStringLiteral("1"), QStringLiteral("1"), codSub, QStringLiteral("1"), ativo};
}

} // namespace

class TestPrintRouting : public QObject
{
    Q_OBJECT

private slots:
    // The simulated store starts once for the whole class, with its support files kept in
    // m_support.
    void initTestCase()
    {
        QVERIFY(datatest::startStore(m_support, m_sim));
    }

    // Clears the request log, faults and routing rows before each test, so indexes like log[0]
    // refer only to the current test's requests.
    void init() { QVERIFY(m_sim.reset()); }

    // Each read sends exactly one request, in call order. The expected paths show codes going into
    // path segments or filters, with spaces sent as %20. Only the item read adds chk_ativo='T',
    // and the Windows printer read carries no /T segment.
    void readsFormTheirAddresses()
    {
        datatest::run(PrintRouting::retornaDpList(QStringLiteral("1"), QStringLiteral("1")));
        datatest::run(PrintRouting::retornaSubDerpart(QStringLiteral("1")));
        datatest::run(PrintRouting::retornaItemImp(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")));
        datatest::run(PrinterRegistry::retornaImp());
        datatest::run(ImpService().retornaImpCad());
        QStringList paths;
        for (const Json &entry : m_sim.requests())
            paths << text(entry, "path");
        QCOMPARE(paths, (QStringList{
                            "/datasnap/rest/tvesmar/func_GetListaImpressaoDepartamentos/T/1/1",
                            "/datasnap/rest/tvesmar/func_GetSubDepartamentos/T/(cod_depart%20=%201)",
                            "/datasnap/rest/tvesmar/func_GetListaImpressaoItem/T/cod_lista=1%20and%20cod_depart=1%20and%20cod_imp=1%20and%20chk_ativo='T'",
                            "/datasnap/rest/tvesmar/func_GetImpressorasWindows",
                            "/datasnap/rest/tvesmar/func_GetImpressoras/T",
                        }));
    }

    // In the demo store, printer 1 on list 1 has department 1 with 2 of 3 subdepartments routed
    // and department 7 with 0 of 1. On printer 2, department 7 has 1 of 1, its own row. The item
    // read for department 1 returns two rows, the second for subdepartment 12.
    void countersOfTheDemoStore()
    {
        const auto kitchen = datatest::run(PrintRouting::retornaDpList(QStringLiteral("1"), QStringLiteral("1")));
        QCOMPARE(contadores(kitchen), (QStringList{"1=2/3", "2=0/3", "3=0/3", "4=0/3", "5=0/3", "6=0/3", "7=0/1"}));
        const auto bar = datatest::run(PrintRouting::retornaDpList(QStringLiteral("1"), QStringLiteral("2")));
        QCOMPARE(contadores(bar).last(), QStringLiteral("7=1/1"));
        const auto linked = datatest::run(PrintRouting::retornaItemImp(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")));
        QCOMPARE(linked.size(), size_t(2));
        QCOMPARE(linked[1]->codSubdepart, QStringLiteral("12"));
    }

    // Rows are posted as one JSON array with keys in a fixed order, and true/false become "T"/"F".
    // A row without a subdepartment leaves COD_SUBDEPART out entirely.
    void postsRowsInKeyOrder()
    {
        QVERIFY(datatest::run(PrintRouting::alteItemSub({sub("11", true), sub("12", false), sub("13", true)})));
        RoutingRow dept{QStringLiteral("1"), QStringLiteral("7"), std::nullopt, QStringLiteral("2"), false};
        QVERIFY(datatest::run(PrintRouting::alteItemDp(dept)));
        // log[0] is the subdepartment post and log[1] the department post, since init() cleared
        // every earlier request.
        const Json log = m_sim.requests();
        QCOMPARE(text(log[0], "body"),
                 QStringLiteral(R"([{"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"11","COD_IMP":"1","CHK_ATIVO":"T"},)"
                                R"({"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"12","COD_IMP":"1","CHK_ATIVO":"F"},)"
                                R"({"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"13","COD_IMP":"1","CHK_ATIVO":"T"}])"));
        QCOMPARE(text(log[1], "body"), QStringLiteral(R"([{"COD_LISTA":"1","COD_DEPART":"7","COD_IMP":"2","CHK_ATIVO":"F"}])"));
        // 11 and 13 are active and 12 is not, so department 1 stays at 2 of 3. Department 7 on
        // printer 2 drops from 1/1 to 0/1.
        const auto counters = contadores(datatest::run(PrintRouting::retornaDpList(QStringLiteral("1"), QStringLiteral("1"))));
        QCOMPARE(counters.first(), QStringLiteral("1=2/3"));
        QCOMPARE(contadores(datatest::run(PrintRouting::retornaDpList(QStringLiteral("1"), QStringLiteral("2")))).last(),
                 QStringLiteral("7=0/1"));
        // An empty array is a valid save that changes nothing.
        QVERIFY(datatest::run(PrintRouting::alteItemSub({})));
    }

    // Subdepartment 71 is not one the store accepts for department 1. The whole batch is refused,
    // and the store keeps exactly its three demo rows: two for department 1 and one for department
    // 7.
    void storeRefusesForeignCodes()
    {
        RoutingRow foreign{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("71"), QStringLiteral("1"), true};
        QVERIFY(!datatest::run(PrintRouting::alteItemSub({sub("13", true), foreign})));
        // Nothing changed, not even the row of the valid code.
        QCOMPARE(m_sim.printRouting().size(), size_t(3));
    }

    // Rejected codes: an empty string, a filter expression, a closing parenthesis, a non-ASCII
    // digit, and a leading blank.
    void invalidCodesSendNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("filter") << "1 or 1=1";
        QTest::newRow("parenthesis") << "1)";
        QTest::newRow("arabic digit") << QString::fromUtf8("٣");
        QTest::newRow("blank") << " 1";
    }

    // The code is tried in every position that reaches an address or a body. Each call fails with
    // InvalidCodeError, and the empty request log proves the check runs before any request is
    // formed.
    void invalidCodesSendNothing()
    {
        QFETCH(QString, code);
        const QString one = QStringLiteral("1");
        QCOMPARE(datatest::runFailure(PrintRouting::retornaDpList(code, one)), QStringLiteral("InvalidCodeError"));
        QCOMPARE(datatest::runFailure(PrintRouting::retornaDpList(one, code)), QStringLiteral("InvalidCodeError"));
        QCOMPARE(datatest::runFailure(PrintRouting::retornaSubDerpart(code)), QStringLiteral("InvalidCodeError"));
        QCOMPARE(datatest::runFailure(PrintRouting::retornaItemImp(one, code, one)), QStringLiteral("InvalidCodeError"));
        RoutingRow row{one, code, std::nullopt, one, true};
        QCOMPARE(datatest::runFailure(PrintRouting::alteItemDp(row)), QStringLiteral("InvalidCodeError"));
        ImpCad imp{.codImp = code};
        QCOMPARE(datatest::runFailure(PrinterRegistry::postImp(imp)), QStringLiteral("InvalidCodeError"));
        QVERIFY(m_sim.requests().empty());
    }

    // A write counts as done only when the result is exactly ["777"]. A message, an extra element
    // or a non-JSON page all count as failure.
    void writesJudgedByTheWholeBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("777") << QByteArray(R"({"result":["777"]})") << true;
        QTest::newRow("message") << QByteArray(R"({"result":["Cadastro não encontrado"]})") << false;
        QTest::newRow("777 and more") << QByteArray(R"({"result":["777","x"]})") << false;
        QTest::newRow("html") << QByteArray("<html><body>500</body></html>") << false;
    }

    // Both write endpoints get the same answer, so the subdepartment save and the printer post
    // must judge the body alike.
    void writesJudgedByTheWholeBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressaoItem"), answering(body)));
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostImpressoras"), answering(body)));
        QCOMPARE(datatest::run(PrintRouting::alteItemSub({sub("13", true)})), ok);
        QCOMPARE(datatest::run(PrinterRegistry::postImp(ImpRegistro{QStringLiteral("X"), QStringLiteral("BALCAO-01")})), ok);
    }

    // A dropped connection reaches the caller as ConnectionError, not as a plain false result.
    void droppedWriteFailsToTheCaller()
    {
        StoreSimFault drop;
        drop.drop = true;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressaoItem"), drop));
        QCOMPARE(datatest::runFailure(PrintRouting::alteItemSub({sub("13", true)})), QStringLiteral("ConnectionError"));
    }

    // A non-JSON body gives FormatError. JSON of the wrong shape, or a name that is a number,
    // gives TypeError.
    void badReadsFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("html") << QByteArray("<html>erro</html>") << "FormatError";
        QTest::newRow("object") << QByteArray(R"({"nome":"X"})") << "TypeError";
        QTest::newRow("number name") << QByteArray(R"([{"nome":3}])") << "TypeError";
    }

    void badReadsFail()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetImpressorasWindows"), answering(body)));
        QCOMPARE(datatest::runFailure(PrinterRegistry::retornaImp()), failure);
    }

    // A new printer is posted with only DESCRICAO and PORTA_IMPRESSAO, and non-ASCII text stays
    // UTF-8. log[1] is the retornaImpCad read, so the edit post is log[2]. Code 99 matches no
    // printer, so that post returns false.
    void registryWrites()
    {
        QVERIFY(datatest::run(PrinterRegistry::postImp(ImpRegistro{QStringLiteral("BALCÃO"), QStringLiteral("BALCAO-01")})));
        ImpCad bar = *datatest::run(ImpService().retornaImpCad())[1];
        bar.descricao = QStringLiteral("BAR NOVO");
        QVERIFY(datatest::run(PrinterRegistry::postImp(bar)));
        ImpCad missing = bar;
        missing.codImp = QStringLiteral("99");
        QVERIFY(!datatest::run(PrinterRegistry::postImp(missing)));

        const Json log = m_sim.requests();
        QCOMPARE(text(log[0], "body"), QString::fromUtf8(R"([{"DESCRICAO":"BALCÃO","PORTA_IMPRESSAO":"BALCAO-01"}])"));
        QCOMPARE(text(log[2], "body"),
                 QStringLiteral(R"([{"COD_IMP":"2","DESCRICAO":"BAR NOVO","PORTA_IMPRESSAO":"BAR-01","COLUNAS":"80",)"
                                R"("ESP_RODAPE":"4","FONTE_NOME":"Arial","FONTE_TAMANHO":"10","FONTE_ESTILO":"Negrito"}])"));
        // Two demo printers plus the new one give three. The new printer got code 3 and no column
        // count, so colunas reads as an empty string.
        const auto printers = datatest::run(ImpService().retornaImpCad());
        QCOMPARE(printers.size(), size_t(3));
        QCOMPARE(printers[1]->descricao, QStringLiteral("BAR NOVO"));
        QCOMPARE(printers[1]->colunas, QStringLiteral("80"));
        QCOMPARE(printers[2]->codImp, QStringLiteral("3"));
        QCOMPARE(printers[2]->colunas, QString());
    }

    // The Windows printer list is reached only without the /T segment; the same path with /T
    // answers 404.
    void windowsPrintersHaveNoSegment()
    {
        QCOMPARE(datatest::run(PrinterRegistry::retornaImp()).size(), size_t(3));
        QCOMPARE(m_sim.get(QStringLiteral("/datasnap/rest/tvesmar/func_GetImpressorasWindows/T")).status, 404);
    }

private:
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
};

QTEST_MAIN(TestPrintRouting)
#include "tst_print_routing.moc"
