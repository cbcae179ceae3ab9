// The repositories against a store simulator: good replies, and what every list holds after a
// reload that fails (empty answer, HTML error page, malformed JSON, a wrong-typed row, a lost
// connection before or in the middle of the answer, a time-out).

#include "BaseConfigs/host_config.h"
#include "core/repositories/bio_repository.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/obs_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/repositories/tara_repository.h"
#include "core/services/bio_service.h"
#include "core/services/config_service.h"
#include "core/store_lists.h"
#include "data_test_support.h"
#include "fake_fingerprint.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <optional>

namespace {

const QByteArray kDrop = QByteArrayLiteral("<drop>");
// The status line, the headers and half the body arrive, then the connection closes.
const QByteArray kDropMidBody = QByteArrayLiteral("<drop mid-body>");
const QByteArray kHtml = QByteArrayLiteral("<html><body><h1>500 Internal Server Error</h1></body></html>");

// Collects each product's code in list order, so one QCOMPARE checks both the content and the
// order of a list; an empty list gives an empty QStringList.
QStringList codes(const RecordList<Prods> &list)
{
    QStringList out;
    for (const auto &prod : list)
        out << prod->codProd;
    return out;
}

// Builds a JSON array of product rows in the order given, each with its code, a description made
// from that code, and a fixed unit and price; for example {"10", "9"} gives two objects whose
// cod_prod are "10" then "9".
QByteArray productRows(const QStringList &codes)
{
    QByteArray body = "[";
    for (const QString &code : codes) {
        // The body is just "[" (size 1) until the first row is appended, so every row except the
        // first gets a leading comma, and an empty list comes out as "[]".
        if (body.size() > 1)
            body += ',';
        body += R"({"cod_prod":")" + code.toUtf8() + R"(","descricao":"P)" + code.toUtf8() + R"(","flg_unidade_venda":"UN","vlr_preco_real":"1.00"})";
    }
    return body + "]";
}

// One loader under test: how to run it and how to describe what its list holds.
struct Subject
{
    // The simulator function that fault() and setFault() arm for this loader.
    QString function;
    // Each call builds a fresh repository or service and returns its load as a task, which tests
    // hand to datatest::run or runFailure.
    std::function<QCoro::Task<>()> load;
    // Turns the loaded state into text so a test can compare it before and after with one
    // QCOMPARE; for funcs it is "list size/code list size", and loaders with nothing to report
    // give an empty string.
    std::function<QString()> holds;
    // The list it swaps and that list's current snapshot; null for loaders that keep no list.
    const SnapshotSignals *list = nullptr;
    // The default returns null, so snapshot comparisons for loaders without a list always compare
    // equal.
    std::function<const void *()> snapshot = [] { return nullptr; };
};

// Captures the list by reference and reads its current snapshot pointer on every call, so two
// results differ exactly when the list was swapped between them; the lists passed in are static
// members and outlive the lambda.
template<typename Rows>
std::function<const void *()> snapshotOf(const SnapshotView<Rows> &list)
{
    return [&list] { return static_cast<const void *>(list.snapshot().get()); };
}

// Built on the first call and shared by every test; keyed by the names the data tables use, so an
// unknown name makes at() throw.
const std::map<QString, Subject> &subjects()
{
    // Entries given only three fields keep the null list and null snapshot; "itens" and "obs" also
    // report an empty string, so for them only the returned failure is checked.
    static const std::map<QString, Subject> all{
        {"funcs", {"func_GetFuncionarios", []() -> QCoro::Task<> { co_await FuncRepository().retornaFunc(); },
                   [] { return QStringLiteral("%1/%2").arg(FuncRepository::funcsList->size()).arg(FuncRepository::funcs->size()); },
                   &FuncRepository::funcsList, snapshotOf(FuncRepository::funcsList)}},
        {"cats", {"func_GetCategorias", []() -> QCoro::Task<> { co_await CategoryRepository().retornaCate(); },
                  [] { return QString::number(CategoryRepository::cats->size()); }, &CategoryRepository::cats, snapshotOf(CategoryRepository::cats)}},
        {"prods", {"func_GetProdutos", []() -> QCoro::Task<> { co_await ProdRepository().retornaJson(nullptr, false); },
                   [] { return QString::number(ProdRepository::prods->size()); }, &ProdRepository::prods, snapshotOf(ProdRepository::prods)}},
        {"barras", {"func_GetBarrasVinculadas", []() -> QCoro::Task<> { co_await ProdRepository().retornaBarras(); },
                    [] { return QString::number(ProdRepository::barras->size()); }, &ProdRepository::barras, snapshotOf(ProdRepository::barras)}},
        {"taras", {"func_GetProdutoTara", []() -> QCoro::Task<> { co_await TaraRepository().retornaTaras(); },
                   [] { return QString::number(TaraRepository::taras->size()); }, &TaraRepository::taras, snapshotOf(TaraRepository::taras)}},
        {"comandas", {"func_MostrarComandasAbertas", []() -> QCoro::Task<> { co_await CmdRepository().retornaJson(); },
                      [] { return QString::number(CmdRepository::comandasList->size()); }, &CmdRepository::comandasList,
                      snapshotOf(CmdRepository::comandasList)}},
        {"itens", {"func_MostrarComandasItens", []() -> QCoro::Task<> { co_await CmdRepository().retornaJsonp(1); },
                   [] { return QString(); }}},
        {"obs", {"func_GetObservacoes", []() -> QCoro::Task<> { co_await ObsRepository().retornaObs(); }, [] { return QString(); }}},
        {"digitais", {"func_GetEnroll", []() -> QCoro::Task<> { co_await BioRepository().retornaDigitais(); },
                      [] { return QString::number(BioService::_digitalTemplates.size()); }}},
        {"configs", {"func_GetConfiguracao", []() -> QCoro::Task<> { co_await ConfigService().retornaConfigs(); },
                     [] { return ConfigService::configs->codConf.value_or(QStringLiteral("<null>")); }}},
        {"faixa", {"func_GetConfigMobile", []() -> QCoro::Task<> { co_await ConfigService().retornaConfig(); },
                   [] { return QStringLiteral("%1-%2").arg(ConfigService::faixaInicial).arg(ConfigService::faixaFinal); }}},
    };
    return all;
}

} // namespace

class TestRepositories : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsTheStore();
    void afterFailedReload_data();
    void afterFailedReload();
    void timesOut_data();
    void timesOut();
    void productOrder();
    void loadSwapsOnceAndListsKeepTheLastGoodRows();
    void productReadErrorShownOrPassedOn_data();
    void productReadErrorShownOrPassedOn();
    void theStartUpLoadEndsAsTheLoadDoes_data();
    void theStartUpLoadEndsAsTheLoadDoes();
    void employeeCodesAndLog_data();
    void employeeCodesAndLog();
    void tareLookup();
    void fingerprintsStopAtBadRow();
    void serverConfiguration_data();
    void serverConfiguration();

private:
    // Arms one simulator function with a reply built from a body or a marker, and returns
    // setFault's result so callers can wrap it in QVERIFY.
    bool fault(const QString &function, const QByteArray &body);
    // Handed to startIsolated together with the simulator, and kept for the whole test case.
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    // Recreated in init and destroyed in cleanup, so each test starts with an empty reader memory.
    std::unique_ptr<FakeFingerprintReaders> m_readers;
};

void TestRepositories::initTestCase()
{
    // Runs once for the whole class; every test after it uses the simulator started here.
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestRepositories::init()
{
    datatest::pointAt(m_sim);
    // The range 1-100000 is the baseline that serverConfiguration expects failed "faixa" loads to
    // leave unchanged.
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
    QVERIFY(m_sim.reset());
    // Every test starts with empty lists, so no rows or swaps carry over from an earlier test.
    StoreLists::resetAll();
    BioService::reset();
    // Templates go into a reader: without one the channel's not-implemented answer stops every
    // download at its first row.
    m_readers = std::make_unique<FakeFingerprintReaders>();
}

void TestRepositories::cleanup()
{
    m_readers.reset();
    // timesOut installs a manual clock that lives on its stack, so it is removed here before later
    // tests run; clearing the faults lets the next test's first load get the store's own data.
    platform::Clock::setInstance(nullptr);
    m_sim.clearFaults();
}

bool TestRepositories::fault(const QString &function, const QByteArray &body)
{
    StoreSimFault f;
    // The two markers become connection faults with no status or body; anything else is sent as a
    // complete reply.
    if (body == kDrop) {
        f.drop = true;
    } else if (body == kDropMidBody) {
        f.dropMidBody = true;
    } else {
        // Only kHtml gets status 500 and text/html; every other body, including "[]" or malformed
        // JSON, goes out as 200 with a JSON content type.
        f.status = body == kHtml ? 500 : 200;
        f.body = body;
        f.contentType = body == kHtml ? QByteArray("text/html; charset=utf-8") : QByteArray("application/json; charset=utf-8");
    }
    return m_sim.setFault(function, f);
}

void TestRepositories::loadsTheStore()
{
    platform::ConsoleCapture console;
    // runFailure gives an empty string when a load succeeds, and the subject's name becomes the
    // failure message.
    for (const auto &[name, subject] : subjects())
        QVERIFY2(datatest::runFailure(subject.load()).isEmpty(), qPrintable(name));

    QVERIFY(!FuncRepository::funcsList->empty());
    // funcs holds one code per row of funcsList, so after a good load the two sizes match.
    QCOMPARE(FuncRepository::funcs->size(), qsizetype(FuncRepository::funcsList->size()));
    QVERIFY(!CategoryRepository::cats->empty());
    QVERIFY(!ProdRepository::barras->empty());
    QVERIFY(!TaraRepository::taras->empty());
    QVERIFY(!CmdRepository::comandasList->empty());

    // Sorted by code as a number; the grid's list keeps the server's order.
    const auto &prods = *ProdRepository::prods;
    // Requiring more than 100 rows makes sure the order check below runs over the store's real
    // list, not a small reply.
    QVERIFY(prods.size() > 100);
    // Codes are compared as numbers, so "9" must come before "10" even though it sorts after it as
    // a string.
    for (std::size_t i = 1; i < prods.size(); ++i)
        QVERIFY(prods[i - 1]->codProd.toString().toLongLong() <= prods[i]->codProd.toString().toLongLong());
    // prodsShow is checked for the same size but not the same order, and not to follow prods.
    QCOMPARE(ProdRepository::prodsShow->size(), prods.size());
    QVERIFY(!ProdRepository::prodsShow.follows(ProdRepository::prods));

    // A comanda's items as the server lists them.
    const int numero = CmdRepository::comandasList->front()->numComanda.toInt();
    const auto itens = datatest::run(CmdRepository().retornaJsonp(numero));
    for (const auto &item : itens)
        QCOMPARE(item->numComanda.toInt(), numero);

    QVERIFY(console.anyContains(QStringLiteral("[FuncRepository] Status HTTP: 200")));
    QVERIFY(console.anyContains(QStringLiteral("[BioRepository] Carregamento concluído: ")));
    // An exact whole-line match: the observations loader logs its status on a line of its own.
    QVERIFY(console.contains(QStringLiteral("200"))); // the observations' status line
    // Nothing secret reaches the console.
    for (const QString &line : console.lines()) {
        QVERIFY2(!line.contains(QStringLiteral("Basic ")) && !line.contains(QStringLiteral("velpintu")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("TEMPLATE")), qPrintable(line));
    }
}

void TestRepositories::afterFailedReload_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("failure");
    // "kept" stands for whatever holds() gave after the good load; any other value is compared
    // literally.
    QTest::addColumn<QString>("holds"); // "kept" for what the good load left
    QTest::addColumn<int>("swaps");     // how often the list is swapped during the failed load; -1: no list

    // Each bad reply has a good first row followed by a row whose field is null, a number, or not
    // an object at all, so the tests can see whether rows read before the bad one survive.
    const QByteArray badCat = R"([{"COD_CATEGORIA":"1","DESCRICAO":"A","ORDEM":"1","CHK_ATIVO":"T"},{"COD_CATEGORIA":"2","DESCRICAO":null,"ORDEM":"2","CHK_ATIVO":"T"}])";
    const QByteArray badFunc = R"([{"COD_FUNC":"1","NOME":"A"},{"COD_FUNC":2,"NOME":"B"}])";
    const QByteArray badBarra = R"([{"CODIGO_BARRAS":"789","COD_PROD":"1"},{"CODIGO_BARRAS":789,"COD_PROD":"2"}])";
    const QByteArray badTara = R"([{"cod_prod":"1","vlr_tara":0.1},7])";
    const QByteArray badComanda = R"([{"NUM_COMANDA":"1","MESA":"0"},{"NUM_COMANDA":"2","MESA":3}])";

    // "[]" is a good reply: no failure, and the list is emptied in one swap.
    QTest::newRow("cats empty") << "cats" << QByteArray("[]") << "" << "0" << 1;
    QTest::newRow("cats html") << "cats" << kHtml << "FormatError" << "kept" << 0;
    QTest::newRow("cats malformed") << "cats" << QByteArray(R"([{"COD_CATEGORIA":)") << "FormatError" << "kept" << 0;
    QTest::newRow("cats object") << "cats" << QByteArray(R"({"result":["erro"]})") << "TypeError" << "kept" << 0;
    QTest::newRow("cats wrong row") << "cats" << badCat << "TypeError" << "kept" << 0;
    QTest::newRow("cats dropped") << "cats" << kDrop << "ConnectionError" << "kept" << 0;
    QTest::newRow("cats dropped mid-body") << "cats" << kDropMidBody << "ConnectionError" << "kept" << 0;

    QTest::newRow("prods empty") << "prods" << QByteArray("[]") << "" << "0" << 1;
    QTest::newRow("prods html") << "prods" << kHtml << "FormatError" << "kept" << 0;
    QTest::newRow("prods wrong row") << "prods" << QByteArray(R"([{"cod_prod":"1","descricao":5}])") << "TypeError" << "kept" << 0;
    // The three rows are published in one swap, yet the load still reports FormatError for the
    // code "9A".
    QTest::newRow("prods code not a number") << "prods" << productRows({"10", "9A", "100"}) << "FormatError" << "3" << 1;
    QTest::newRow("prods dropped") << "prods" << kDrop << "ConnectionError" << "kept" << 0;
    QTest::newRow("prods dropped mid-body") << "prods" << kDropMidBody << "ConnectionError" << "kept" << 0;

    QTest::newRow("comandas empty") << "comandas" << QByteArray("[]") << "" << "0" << 1;
    QTest::newRow("comandas html") << "comandas" << kHtml << "FormatError" << "kept" << 0;
    QTest::newRow("comandas wrong row") << "comandas" << badComanda << "TypeError" << "kept" << 0;

    QTest::newRow("funcs empty") << "funcs" << QByteArray("[]") << "" << "0/0" << 1;
    QTest::newRow("funcs html") << "funcs" << kHtml << "FormatError" << "kept" << 0;
    // funcsList keeps the first row while funcs ends up with no codes ("1/0"), all in one swap.
    QTest::newRow("funcs wrong row") << "funcs" << badFunc << "TypeError" << "1/0" << 1;
    QTest::newRow("funcs dropped") << "funcs" << kDrop << "ConnectionError" << "kept" << 0;
    QTest::newRow("funcs dropped mid-body") << "funcs" << kDropMidBody << "ConnectionError" << "kept" << 0;

    // For barras, HTML and a wrong row report no failure but swap the list twice, ending with 0 or
    // 1 rows; a dropped connection fails with ConnectionError and still leaves the list empty.
    QTest::newRow("barras html") << "barras" << kHtml << "" << "0" << 2;
    QTest::newRow("barras wrong row") << "barras" << badBarra << "" << "1" << 2;
    QTest::newRow("barras dropped") << "barras" << kDrop << "ConnectionError" << "0" << 1;

    // For taras, bad replies report nothing; only a dropped connection leaves the list untouched.
    QTest::newRow("taras html") << "taras" << kHtml << "" << "0" << 1;
    QTest::newRow("taras row not an object") << "taras" << badTara << "" << "1" << 1;
    QTest::newRow("taras dropped") << "taras" << kDrop << "" << "kept" << 0;

    // These loaders keep no list, so holds is compared as an empty string and swaps is -1, which
    // skips the signal spy.
    QTest::newRow("itens html") << "itens" << kHtml << "FormatError" << "" << -1;
    QTest::newRow("obs wrong row") << "obs" << QByteArray(R"([{"COD_OBS":"1","OBSERVACAO":"X"}])") << "TypeError" << "" << -1;
    // Fingerprint loads report no failure even on malformed JSON or a lost connection, and the
    // template count stays as the good load left it.
    QTest::newRow("digitais malformed") << "digitais" << QByteArray("[{") << "" << "kept" << -1;
    QTest::newRow("digitais dropped") << "digitais" << kDrop << "" << "kept" << -1;
}

void TestRepositories::afterFailedReload()
{
    QFETCH(QString, subject);
    QFETCH(QByteArray, reply);
    QFETCH(QString, failure);
    QFETCH(QString, holds);
    QFETCH(int, swaps);

    const Subject &s = subjects().at(subject);
    // A good load first, so "kept" has real rows to compare against.
    QCOMPARE(datatest::runFailure(s.load()), QString());
    const QString before = s.holds();
    // A non-empty baseline is needed; otherwise a reload that wrongly empties the list would look
    // the same as one that kept it.
    QVERIFY(before != u"0" && before != u"0/0");
    const void *snapshot = s.snapshot();

    QVERIFY(fault(s.function, reply));
    // The spy is made only after the good load, so it counts just the swaps during the failed
    // load; it stays empty for subjects with no list.
    std::optional<QSignalSpy> spy;
    if (s.list)
        spy.emplace(s.list, &SnapshotSignals::changed);
    // Both an unexpected failure and a missing one make this comparison fail.
    QCOMPARE(datatest::runFailure(s.load()), failure);
    QCOMPARE(s.holds(), holds == u"kept" ? before : holds);
    if (spy) {
        // Kept means the very snapshot, untouched; rows read before a bad row are published in one swap.
        QCOMPARE(spy->size(), swaps);
        // Comparing the snapshot pointer proves the list was not swapped for a copy with equal
        // contents.
        if (holds == u"kept")
            QCOMPARE(s.snapshot(), snapshot);
    }
}

void TestRepositories::timesOut_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("failure");
    QTest::newRow("open comandas") << "comandas" << "TimeoutError";
    QTest::newRow("comanda items") << "itens" << "TimeoutError";
    // Fingerprint loads swallow the time-out: no failure is returned, only a log line.
    QTest::newRow("fingerprints never fail") << "digitais" << "";
}

void TestRepositories::timesOut()
{
    QFETCH(QString, subject);
    QFETCH(QString, failure);
    const Subject &s = subjects().at(subject);
    // A good load first, so a time-out can be checked against real contents.
    QCOMPARE(datatest::runFailure(s.load()), QString());
    const QString before = s.holds();

    platform::ManualClock clock;
    // With the manual clock installed, the time-out fires only when the test advances it, never in
    // real time.
    platform::Clock::setInstance(&clock);
    StoreSimFault hang;
    hang.hang = true;
    QVERIFY(m_sim.setFault(s.function, hang));

    platform::ConsoleCapture console;
    QCoro::Task<> task = s.load();
    // Wait until the request has reached the server, then let 15 s pass on the app clock.
    QTRY_VERIFY(m_sim.requests().size() >= 2);
    // At 14999 ms the task must still be pending and one more millisecond must end it, so the
    // time-out is pinned to exactly 15000 ms on the app clock.
    clock.advance(14999);
    QVERIFY(!task.isReady());
    clock.advance(1);
    QCOMPARE(datatest::runFailure(std::move(task)), failure);
    // After a time-out the loader keeps the contents of the good load.
    QCOMPARE(s.holds(), before);
    if (subject == u"digitais")
        QVERIFY(console.anyContains(QStringLiteral("[BioRepository] ERRO ao carregar digitais: ")));
}

void TestRepositories::productOrder()
{
    // Codes "10", "9", "100" differ in numeric and string order, so a sorted copy and the server
    // order can be told apart.
    QVERIFY(fault("func_GetProdutos", productRows({"10", "9", "100"})));
    const auto fresh = datatest::run(ProdRepository().retornaJson(nullptr, false));
    // prods is sorted by numeric code, while prodsShow and the returned list keep the order the
    // server sent.
    QCOMPARE(codes(*ProdRepository::prods), (QStringList{"9", "10", "100"}));
    QCOMPARE(codes(*ProdRepository::prodsShow), (QStringList{"10", "9", "100"}));
    QCOMPARE(codes(*fresh), (QStringList{"10", "9", "100"}));
    // The very records are shared, not copies.
    QCOMPARE(ProdRepository::prods->at(1).get(), fresh->at(0).get());

    // With the grid showing the whole list, one reload leaves that list in the server's order,
    // swapped once, and the grid hears of it once.
    ProdRepository::prodsShow = ProdRepository::prods;
    QSignalSpy prodsSwaps(&ProdRepository::prods, &SnapshotSignals::changed);
    QSignalSpy gridSwaps(&ProdRepository::prodsShowNot(), &ProdsNotifier::changed);
    datatest::run(ProdRepository().retornaJson(nullptr, false));
    QCOMPARE(codes(*ProdRepository::prods), (QStringList{"10", "9", "100"}));
    QCOMPARE(prodsSwaps.size(), 1);
    QCOMPARE(gridSwaps.size(), 1);
    // After the reload the notifier's value is the very snapshot prods now holds.
    QCOMPARE(ProdRepository::prodsShowNot().value(), ProdRepository::prods.snapshot());
}

void TestRepositories::loadSwapsOnceAndListsKeepTheLastGoodRows()
{
    // The spies are created before the first load, so their counts add up over all three loads
    // below.
    QSignalSpy allSwaps(&ProdRepository::prods, &SnapshotSignals::changed);
    QSignalSpy gridSwaps(&ProdRepository::prodsShow, &SnapshotSignals::changed);

    QVERIFY(fault("func_GetProdutos", productRows({"10", "9", "100"})));
    datatest::run(ProdRepository().retornaJson(nullptr, false));
    // One load swaps each list once, no matter how many rows it reads.
    QCOMPARE(allSwaps.size(), 1);
    QCOMPARE(gridSwaps.size(), 1);
    QCOMPARE(ProdRepository::prods->size(), std::size_t(3));
    // The sorted list starts at "9" and the grid's list keeps the server's "10" first.
    QCOMPARE(ProdRepository::prods->front()->codProd.toString(), QStringLiteral("9"));
    QCOMPARE(ProdRepository::prodsShow->front()->codProd.toString(), QStringLiteral("10"));

    // The store's own list, then a reload that fails: the lists keep the last good rows.
    m_sim.clearFaults();
    datatest::run(ProdRepository().retornaJson(nullptr, false));
    const std::size_t rows = ProdRepository::prods->size();
    QVERIFY(rows > 100);
    // The store's own list is the second swap of prods.
    QCOMPARE(allSwaps.size(), 2);
    QVERIFY(fault("func_GetProdutos", kHtml));
    QCOMPARE(datatest::runFailure(ProdRepository().retornaJson(nullptr, false)), QStringLiteral("FormatError"));
    // The HTML failure swaps neither list: both counts stay at 2 and both sizes stay at the
    // store's row count.
    QCOMPARE(allSwaps.size(), 2);
    QCOMPARE(gridSwaps.size(), 2);
    QCOMPARE(ProdRepository::prods->size(), rows);
    QCOMPARE(ProdRepository::prodsShow->size(), rows);
}

void TestRepositories::productReadErrorShownOrPassedOn_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("mostrarErro");
    QTest::addColumn<QString>("failure");
    // prodsShow uses the same "kept" convention, and an empty list means the grid list was
    // emptied.
    QTest::addColumn<QStringList>("prods");      // "kept" alone for the rows of the good load
    QTest::addColumn<QStringList>("prodsShow");

    const QByteArray badRow = R"([{"cod_prod":"7","descricao":"A"},{"cod_prod":"8","descricao":8},{"cod_prod":"9","descricao":"C"}])";
    // Without mostrarErro, a bad row is passed to the caller as TypeError and neither list
    // changes.
    QTest::newRow("bad row passed on") << badRow << false << "TypeError" << QStringList{"kept"} << QStringList{"kept"};
    // With mostrarErro, the error is shown instead of returned; prods keeps the good rows, and the
    // grid gets only row "7", the row read before the bad one.
    QTest::newRow("bad row shown") << badRow << true << "" << QStringList{"kept"} << QStringList{"7"};
    // With mostrarErro, a code that is not a number fails nothing visible: all three rows reach
    // both lists in server order, without numeric sorting.
    QTest::newRow("bad code shown") << productRows({"10", "x", "9"}) << true << "" << QStringList{"10", "x", "9"}
                                    << QStringList{"10", "x", "9"};
    // With mostrarErro, an HTML page keeps prods but empties the grid's list.
    QTest::newRow("html shown") << kHtml << true << "" << QStringList{"kept"} << QStringList{};
}

void TestRepositories::productReadErrorShownOrPassedOn()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, mostrarErro);
    QFETCH(QString, failure);
    QFETCH(QStringList, prods);
    QFETCH(QStringList, prodsShow);

    // A good load of "2", "1" makes the kept lists differ in order: prods becomes 1, 2 and
    // prodsShow stays 2, 1.
    QVERIFY(fault("func_GetProdutos", productRows({"2", "1"})));
    datatest::run(ProdRepository().retornaJson(nullptr, false));
    const QStringList good = codes(*ProdRepository::prods);
    const QStringList goodShown = codes(*ProdRepository::prodsShow);

    QVERIFY(fault("func_GetProdutos", reply));
    datatest::FakeScreen screen;
    QCOMPARE(datatest::runFailure(ProdRepository().retornaJson(&screen, mostrarErro)), failure);
    QCOMPARE(codes(*ProdRepository::prods), prods == QStringList{"kept"} ? good : prods);
    QCOMPARE(codes(*ProdRepository::prodsShow), prodsShow == QStringList{"kept"} ? goodShown : prodsShow);
    // A dialog is shown exactly when mostrarErro is set, and it must carry some text.
    QCOMPARE(screen.dialogs.size(), mostrarErro ? 1 : 0);
    if (mostrarErro)
        QVERIFY(!screen.dialogs.front().isEmpty());
}

// The start-up's load leaves for later only rows that are sure to read; whether it reads them at
// once or later, it fails as the load fails and leaves the lists as the load leaves them.
void TestRepositories::theStartUpLoadEndsAsTheLoadDoes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("later");
    // Rows expected to be left for later are flat objects with plain digit codes, plus nulls and
    // extra keys holding numbers or booleans; nested objects, repeated keys, mistyped fields,
    // signed or non-digit codes, missing codes, escapes and HTML are read at once.
    QTest::newRow("flat, plain codes") << productRows({"10", "9", "100"}) << true;
    QTest::newRow("flat, in order") << productRows({"1", "2", "3"}) << true;
    QTest::newRow("no rows") << QByteArray("[]") << true;
    QTest::newRow("nulls and unknown keys") << QByteArray(R"([{"cod_prod":"8","descricao":null,"extra":5},{"cod_prod":"3","x":{"a":1}}])") << false;
    QTest::newRow("nulls and unknown numbers") << QByteArray(R"([{"cod_prod":"8","descricao":null,"extra":5},{"cod_prod":"3","extra":true}])") << true;
    QTest::newRow("a code twice") << QByteArray(R"([{"cod_prod":"8","cod_prod":"9"},{"cod_prod":"3"}])") << false;
    QTest::newRow("a description that is a number") << QByteArray(R"([{"cod_prod":"7","descricao":"A"},{"cod_prod":"8","descricao":8}])") << false;
    QTest::newRow("a code that is a number") << QByteArray(R"([{"cod_prod":7,"descricao":"A"}])") << false;
    QTest::newRow("a signed code") << productRows({"10", "+3"}) << false;
    QTest::newRow("a code that is no number") << productRows({"10", "9A", "100"}) << false;
    QTest::newRow("no code") << QByteArray(R"([{"descricao":"A"},{"cod_prod":"1"}])") << false;
    QTest::newRow("an escape") << QByteArray(R"([{"cod_prod":"2","descricao":"P\u00e3o"},{"cod_prod":"1"}])") << false;
    QTest::newRow("html") << kHtml << false;
}

void TestRepositories::theStartUpLoadEndsAsTheLoadDoes()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, later);

    // The lists a first load leaves, then the reply read as any screen reads it.
    const auto firstLoad = [this, &reply] {
        QVERIFY(fault("func_GetProdutos", productRows({"2", "1"})));
        datatest::run(ProdRepository().retornaJson(nullptr, false));
        QVERIFY(fault("func_GetProdutos", reply));
    };
    firstLoad();
    // The plain load gives the reference outcome: its failure and the lists it leaves.
    const QString failure = datatest::runFailure(ProdRepository().retornaJson(nullptr, false));
    const QStringList prods = codes(*ProdRepository::prods);
    const QStringList shown = codes(*ProdRepository::prodsShow);

    firstLoad();
    QCOMPARE(datatest::runFailure(ProdRepository().retornaJsonNaPartida(nullptr)), failure);
    // The pending flag is true exactly when the start-up load left the rows for later.
    QCOMPARE(ProdRepository::cargaPendente(), later);
    if (later) {
        // Nothing is read until the start-up asks for it.
        QCOMPARE(codes(*ProdRepository::prods), (QStringList{"1", "2"}));
        QCOMPARE(codes(*ProdRepository::prodsShow), (QStringList{"2", "1"}));
    }
    // concluirCarga is called in both cases; when nothing was left pending, the lists must already
    // match the plain load's.
    ProdRepository::concluirCarga();
    QVERIFY(!ProdRepository::cargaPendente());
    QCOMPARE(codes(*ProdRepository::prods), prods);
    QCOMPARE(codes(*ProdRepository::prodsShow), shown);
}

void TestRepositories::employeeCodesAndLog_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<qint64>>("funcs");
    QTest::addColumn<QString>("line");

    // The log lists at most five IDs; with six rows the first five are shown followed by "...".
    QTest::newRow("five") << QByteArray(R"([{"COD_FUNC":"1"},{"COD_FUNC":"2"},{"COD_FUNC":"3"},{"COD_FUNC":"4"},{"COD_FUNC":"5"}])")
        << QList<qint64>{1, 2, 3, 4, 5} << "[FuncRepository] 5 funcionários carregados. IDs: [1, 2, 3, 4, 5]";
    QTest::newRow("six") << QByteArray(R"([{"COD_FUNC":"1"},{"COD_FUNC":"2"},{"COD_FUNC":"3"},{"COD_FUNC":"4"},{"COD_FUNC":"5"},{"COD_FUNC":"6"}])")
        << QList<qint64>{1, 2, 3, 4, 5, 6} << "[FuncRepository] 6 funcionários carregados. IDs: [1, 2, 3, 4, 5]...";
    // A null code, a code that is not a number, and a missing code all become 0, and each row
    // still counts.
    QTest::newRow("null and not a number are 0") << QByteArray(R"([{"COD_FUNC":null},{"COD_FUNC":"ab"},{"NOME":"X"},{"COD_FUNC":"12"}])")
        << QList<qint64>{0, 0, 0, 12} << "[FuncRepository] 4 funcionários carregados. IDs: [0, 0, 0, 12]";
}

void TestRepositories::employeeCodesAndLog()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<qint64>, funcs);
    QFETCH(QString, line);
    QVERIFY(fault("func_GetFuncionarios", reply));
    platform::ConsoleCapture console;
    datatest::run(FuncRepository().retornaFunc());
    // funcs holds the codes in row order, including the zeros.
    QCOMPARE(*FuncRepository::funcs, funcs);
    QVERIFY2(console.contains(line), qPrintable(console.lines().join('\n')));
    // The request URL is logged with the simulator's address, the function name and a trailing
    // "/T".
    QVERIFY(console.contains(QStringLiteral("[FuncRepository] Buscando funcionários... URL: http://%1/datasnap/rest/vesmar/func_GetFuncionarios/T").arg(m_sim.address())));
}

void TestRepositories::tareLookup()
{
    // The row with a numeric cod_prod 12 is skipped, so "12" keeps "0.150"; a numeric vlr_tara 0.2
    // still reads back as the text "0.2".
    QVERIFY(fault("func_GetProdutoTara", R"([{"cod_prod":"12","vlr_tara":"0.150"},{"cod_prod":12,"vlr_tara":"9"},{"cod_prod":"13","vlr_tara":0.2}])"));
    datatest::run(TaraRepository().retornaTaras());
    QCOMPARE(TaraRepository::getTaraPorProduto("12"), QStringLiteral("0.150"));
    QCOMPARE(TaraRepository::getTaraPorProduto("13"), QStringLiteral("0.2"));
    // Lookup matches the code string exactly, so "012" does not find "12".
    QCOMPARE(TaraRepository::getTaraPorProduto("012"), QString());
    QCOMPARE(TaraRepository::getTaraPorProduto("99"), QString());
}

void TestRepositories::fingerprintsStopAtBadRow()
{
    // The second row's COD_FUN is not a number, so the download stops there: only the first
    // template reaches both the service and the reader memory, and the third is never stored.
    QVERIFY(fault("func_GetEnroll", R"([{"COD_FUN":"1","TEMPLATE":"AAAsegredo1"},{"COD_FUN":"dois","TEMPLATE":"AAAsegredo2"},{"COD_FUN":"3","TEMPLATE":"AAAsegredo3"}])"));
    platform::ConsoleCapture console;
    // Even so the load returns no failure; the stop shows only in the log.
    QCOMPARE(datatest::run(BioRepository().retornaDigitais()), QString());
    QCOMPARE(BioService::_digitalTemplates.size(), size_t(1));
    QCOMPARE(m_readers->nitgenMemory.size(), size_t(1));
    // The log reports all three rows received and the first one registered, then the error, never
    // the completion line, and never any template content.
    QVERIFY(console.contains(QStringLiteral("[BioRepository] 3 digitais recebidas do servidor")));
    QVERIFY(console.contains(QStringLiteral("[BioRepository] Cadastrando digital — COD_FUN: 1")));
    QVERIFY(console.anyContains(QStringLiteral("[BioRepository] ERRO ao carregar digitais: ")));
    QVERIFY(!console.anyContains(QStringLiteral("Carregamento concluído")));
    QVERIFY(!console.anyContains(QStringLiteral("segredo")));
}

void TestRepositories::serverConfiguration_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("failure");
    // Each row starts from COD_CONF "0" set in serverConfiguration and the range set in init.
    QTest::addColumn<QString>("holds"); // starting from COD_CONF "0" and the range 1-100000

    // Rows are applied in order, so the last row's COD_CONF "2" is what remains.
    QTest::newRow("last row wins") << "configs" << QByteArray(R"([{"COD_CONF":"1"},{"COD_CONF":"2","COD_BAL":null}])") << "" << "2";
    QTest::newRow("no row keeps the record") << "configs" << QByteArray("[]") << "" << "0";
    // A numeric COD_CONF fails with TypeError and leaves the starting record in place.
    QTest::newRow("configs wrong type") << "configs" << QByteArray(R"([{"COD_CONF":1}])") << "TypeError" << "0";
    // Only the first row's range is used; the second row is ignored.
    QTest::newRow("range") << "faixa" << QByteArray(R"([{"FAIXA_INICIAL":"100","FAIXA_FINAL":"199"},{"FAIXA_INICIAL":"5","FAIXA_FINAL":"6"}])") << ""
                           << "100-199";
    // For the range, an empty reply is an AppError and the old bounds stay.
    QTest::newRow("no row fails") << "faixa" << QByteArray("[]") << "AppError" << "1-100000";
    QTest::newRow("missing bound") << "faixa" << QByteArray(R"([{"FAIXA_INICIAL":"100"}])") << "FormatError" << "1-100000";
    QTest::newRow("bound not a number") << "faixa" << QByteArray(R"([{"FAIXA_INICIAL":"1","FAIXA_FINAL":"dez"}])") << "FormatError"
                                        << "1-100000";
    QTest::newRow("range html") << "faixa" << kHtml << "FormatError" << "1-100000";
}

void TestRepositories::serverConfiguration()
{
    QFETCH(QString, subject);
    QFETCH(QByteArray, reply);
    QFETCH(QString, failure);
    QFETCH(QString, holds);
    Configs start;
    start.codConf = QStringLiteral("0");
    // init resets only the range, so the config record is reset here for each row.
    ConfigService::configs = std::make_shared<const Configs>(start);
    QVERIFY(fault(subjects().at(subject).function, reply));
    platform::ConsoleCapture console;
    QCOMPARE(datatest::runFailure(subjects().at(subject).load()), failure);
    QCOMPARE(subjects().at(subject).holds(), holds);
    // The range log line is checked only for the row whose load succeeds.
    if (holds == u"100-199")
        QVERIFY(console.contains(QStringLiteral("segue a faixa inicial 100 e final 199")));
}

QTEST_GUILESS_MAIN(TestRepositories)
#include "tst_repositories.moc"
