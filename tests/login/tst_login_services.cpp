// The badge lookup, the badge login outside any dialog and the code-and-password check, against
// the store simulator: what each answers for the server's replies, faults and hangs, and what
// never reaches the console.

#include "BaseConfigs/func_info.h"
#include "BaseConfigs/host_config.h"
#include "core/services/barcode_login_service.h"
#include "core/services/func_login_remote.h"
#include "core/services/login_service.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "storesimfixture.h"
#include "task_outcome.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Lets StoreSimFault be used as a QTest data column type.
Q_DECLARE_METATYPE(StoreSimFault)

namespace {

// Builds a fault that makes the simulator answer with this status, body and content type; the
// content type is JSON unless another is given.
StoreSimFault reply(int status, const QByteArray &body, const QByteArray &type = "application/json")
{
    StoreSimFault fault;
    fault.status = status;
    fault.body = body;
    fault.contentType = type;
    return fault;
}

// A JSON array of one login row padded past the length the code-and-password check wants.
QByteArray loginRows(const QByteArray &chkSangrias)
{
    // The fixed fields plus 220 padding characters bring the body past 210 characters, the length
    // loginAuth_data shows to be the least that counts as a login reply.
    QByteArray row = R"([{"cod_func":"9","nome":"GERENTE","CHK_SANGRIAS":")" + chkSangrias + R"(","FLG_ORIGEM":")";
    row += QByteArray(220, 'x');
    row += R"("}])";
    return row;
}

} // namespace

// A ManualClock installed as the global clock drives the lookup timeout and the badge repeat
// window, so time moves only when a test advances it.
class TestLoginServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void normalize_data();
    void normalize();
    void fetchByBarcode_data();
    void fetchByBarcode();
    void fetchByBarcodeGivesUpAfter15Seconds();

    void tryLoginGates_data();
    void tryLoginGates();
    void tryLoginIdentifies();
    void tryLoginRepeatWindow_data();
    void tryLoginRepeatWindow();
    void tryLoginDropsBadgesWhileBusyAndRecoversFromAHang();

    void loginAuth_data();
    void loginAuth();
    void loginAuthSendsCodeThenPassword();
    void loginAuthPassesOnBadReplies();

private:
    // Counts only requests to the login endpoint; the simulator's log starts empty for each test,
    // so this is the number of lookups the test caused.
    int loginRequests();

    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    platform::ManualClock m_clock;
};

void TestLoginServices::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
    // Installed once for the whole class and never reset, so time only adds up across tests; each
    // test works with gaps relative to the current time.
    platform::Clock::setInstance(&m_clock);
}

void TestLoginServices::init()
{
    datatest::pointAt(m_sim);
    // Resetting the simulator clears its request log as well, which loginRequests relies on.
    QVERIFY(m_sim.reset());
    FuncInfo::codFunc = 0;
    FuncInfo::nomeFunc = QStringLiteral("N/A");
    // The service keeps its busy flag, its last badge and the time of its last read in statics,
    // and each test starts with all three clear.
    BarcodeLoginService::ocupado = false;
    BarcodeLoginService::ultimoCodigo.clear();
    BarcodeLoginService::ultimaLeitura.reset();
    // Defaults for the gates: fingerprint-only login off and badge login on; tryLoginGates
    // overrides both per row.
    HostConfig::sBio = false;
    HostConfig::loginCodBarras = true;
}

void TestLoginServices::cleanup()
{
    // Drops any injected reply so a fault from one test cannot answer the next test's lookup.
    m_sim.clearFaults();
}

int TestLoginServices::loginRequests()
{
    int count = 0;
    for (const auto &entry : m_sim.requests()) {
        if (QString::fromStdString(entry.value("path", std::string())).contains(QLatin1String("func_LoginFunc")))
            ++count;
    }
    return count;
}

void TestLoginServices::normalize_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dropV");
    QTest::addColumn<QString>("expected");
    QTest::newRow("badge") << "V0042" << true << "0042";
    // Surrounding and inner blanks, tabs and line breaks are removed and the text is upper-cased:
    // " v00 4\t2\r\n" becomes "0042".
    QTest::newRow("lower, blanks, breaks") << " v00 4\t2\r\n" << true << "0042";
    // Only one leading V goes: "VV12" gives "V12".
    QTest::newRow("only one V dropped") << "VV12" << true << "V12";
    // With dropV false the V stays but is still upper-cased and trimmed: "v0042\n" gives "V0042".
    QTest::newRow("keeps V") << "v0042\n" << false << "V0042";
    QTest::newRow("empty") << " \r\n" << true << "";
}

void TestLoginServices::normalize()
{
    QFETCH(QString, code);
    QFETCH(bool, dropV);
    QFETCH(QString, expected);
    QCOMPARE(FuncLoginRemote::normalize(code, dropV), expected);
}

void TestLoginServices::fetchByBarcode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("faulty");
    QTest::addColumn<StoreSimFault>("fault");
    QTest::addColumn<QString>("codFunc"); // "" = the lookup's message
    QTest::addColumn<QString>("logged");  // a console fragment expected, or ""

    // Default fault used in rows where faulty is false; it is never installed.
    const StoreSimFault none;
    QTest::newRow("active badge") << "V0001" << false << none << "1" << "";
    QTest::newRow("scanner noise") << " v0001\r\n" << false << none << "1" << "";
    QTest::newRow("inactive employee") << "V0015" << false << none << "" << "";
    QTest::newRow("unknown badge") << "V9999" << false << none << "" << "";
    // A 500 status fails the lookup even when its body would have identified someone.
    QTest::newRow("status 500") << "V0001" << true << reply(500, R"([{"cod_func":"1","nome":"X"}])") << "" << "";
    QTest::newRow("empty array") << "V0001" << true << reply(200, "[]") << "" << "";
    QTest::newRow("Erro key") << "V0001" << true << reply(200, R"([{"Erro":"Banco fora"}])") << ""
                              << "[FuncLoginRemote] Backend retornou erro: Banco fora";
    QTest::newRow("error key") << "V0001" << true << reply(200, R"({"error":"falhou"})") << ""
                               << "[FuncLoginRemote] Backend retornou erro: falhou";
    // An HTML page, a first element that is not an object and a numeric cod_func are logged as
    // errors; a zero, missing or empty code fails without a log line.
    QTest::newRow("HTML page") << "V0001" << true << reply(200, "<html><body>Erro</body></html>", "text/html") << ""
                               << "[FuncLoginRemote] ERRO: ";
    QTest::newRow("first not an object") << "V0001" << true << reply(200, R"(["1"])") << ""
                                         << "[FuncLoginRemote] ERRO: ";
    QTest::newRow("code 0") << "V0001" << true << reply(200, R"([{"cod_func":"0","nome":"X"}])") << "" << "";
    QTest::newRow("code missing") << "V0001" << true << reply(200, R"([{"nome":"X"}])") << "" << "";
    QTest::newRow("code empty") << "V0001" << true << reply(200, R"([{"cod_func":"","nome":"X"}])") << "" << "";
    QTest::newRow("code as number") << "V0001" << true << reply(200, R"([{"cod_func":1,"nome":"X"}])") << ""
                                    << "[FuncLoginRemote] ERRO: ";
    // A bare object, not wrapped in an array, is accepted as a single row.
    QTest::newRow("bare object") << "V0001" << true << reply(200, R"({"cod_func":"3","nome":"ANA"})") << "3" << "";
    StoreSimFault drop;
    drop.drop = true;
    // The simulator closes the connection without replying.
    QTest::newRow("connection dropped") << "V0001" << true << drop << "" << "[FuncLoginRemote] ERRO: ";
}

void TestLoginServices::fetchByBarcode()
{
    QFETCH(QString, code);
    QFETCH(bool, faulty);
    QFETCH(StoreSimFault, fault);
    QFETCH(QString, codFunc);
    QFETCH(QString, logged);
    if (faulty)
        QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), fault));

    platform::ConsoleCapture console;
    const FuncLoginResult result = datatest::run(FuncLoginRemote::fetchByBarcode(code));

    // Exactly one of login and erro is set, and every failure carries the same message.
    QCOMPARE(result.login.has_value(), !codFunc.isEmpty());
    QCOMPARE(result.erro.has_value(), codFunc.isEmpty());
    if (result.login)
        QCOMPARE(result.login->codFunc, codFunc);
    else
        QCOMPARE(*result.erro, FuncLoginRemote::kNaoIdentificado);
    if (!logged.isEmpty())
        QVERIFY2(console.anyContains(logged), qPrintable(console.lines().join(u'\n')));
    // The request URL is logged on every path, successful or not.
    QVERIFY(console.anyContains(QStringLiteral("[FuncLoginRemote] URL: http://")));
    // The badge goes without its "V"; the reply (it carries the password) is never quoted.
    const auto requests = m_sim.requests();
    // The badge is sent normalised with its V dropped: "V0001" goes out as
    // {"codigo_barras":"0001"}.
    QCOMPARE(QString::fromStdString(requests.back().value("body", std::string())),
             QStringLiteral("{\"codigo_barras\":\"%1\"}").arg(FuncLoginRemote::normalize(code, true)));
    // 4321 is the simulator's password for employee 1, the one that loginAuth_data authorises with
    // it.
    QVERIFY(!console.anyContains(QStringLiteral("4321")));
    QVERIFY(!console.anyContains(QStringLiteral("SENHA")));
}

void TestLoginServices::fetchByBarcodeGivesUpAfter15Seconds()
{
    StoreSimFault hang;
    hang.hang = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), hang));
    auto pending = watch(FuncLoginRemote::fetchByBarcode(QStringLiteral("V0001")));
    // Waits until the request has reached the simulator, so the timeout is already running when
    // the clock moves.
    QTRY_COMPARE(loginRequests(), 1);
    // One millisecond short of the timeout the lookup must still be pending; the next millisecond
    // ends it with the not-identified error.
    m_clock.advance(FuncLoginRemote::kTimeoutMillis - 1);
    QCoreApplication::processEvents();
    QVERIFY(!pending->done);
    m_clock.advance(1);
    QTRY_VERIFY(pending->done);
    QCOMPARE(pending->value.erro, std::optional<QString>(FuncLoginRemote::kNaoIdentificado));
}

void TestLoginServices::tryLoginGates_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("sBio");
    QTest::addColumn<bool>("loginCodBarras");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("message"); // "-" = nothing
    QTest::addColumn<int>("requests");

    const QString nothing = QStringLiteral("-");
    // Codes without a leading V, and blank input, are not badges: nothing is returned and no
    // request is sent.
    QTest::newRow("not a badge") << "12345" << false << true << false << nothing << 0;
    QTest::newRow("empty") << " \r\n" << false << true << false << nothing << 0;
    // Fingerprint-only mode answers with its own message whether badge login is on or off, and
    // sends nothing.
    QTest::newRow("fingerprint only, badges on") << "V0001" << true << true << false << BarcodeLoginService::kSomenteBiometria << 0;
    QTest::newRow("fingerprint only, badges off") << "V0001" << true << false << false << BarcodeLoginService::kSomenteBiometria << 0;
    QTest::newRow("badges off") << "V0001" << false << false << false << nothing << 0;
    // While busy, a badge is ignored silently.
    QTest::newRow("busy") << "V0001" << false << true << true << nothing << 0;
    // Known rejections cost exactly one lookup and give the not-identified message.
    QTest::newRow("unknown badge") << "V9999" << false << true << false << FuncLoginRemote::kNaoIdentificado << 1;
    QTest::newRow("inactive employee") << "v0015" << false << true << false << FuncLoginRemote::kNaoIdentificado << 1;
}

void TestLoginServices::tryLoginGates()
{
    QFETCH(QString, code);
    QFETCH(bool, sBio);
    QFETCH(bool, loginCodBarras);
    QFETCH(bool, busy);
    QFETCH(QString, message);
    QFETCH(int, requests);
    HostConfig::sBio = sBio;
    HostConfig::loginCodBarras = loginCodBarras;
    BarcodeLoginService::ocupado = busy;

    const std::optional<QString> result = datatest::run(BarcodeLoginService::tryLogin(code));
    // A missing message is mapped to "-" so it can be compared against the column.
    QCOMPARE(result.value_or(QStringLiteral("-")), message);
    QCOMPARE(loginRequests(), requests);
    // The busy flag ends as it started: a call that was turned away leaves a flag set by another
    // caller untouched.
    QCOMPARE(BarcodeLoginService::ocupado, busy);
    QCOMPARE(FuncInfo::codFunc, 0);
}

void TestLoginServices::tryLoginIdentifies()
{
    const int before = FuncInfo::changeNotifier().value();
    platform::ConsoleCapture console;
    const std::optional<QString> result = datatest::run(BarcodeLoginService::tryLogin(QStringLiteral("V0001\r\n")));
    // A successful badge login returns no message.
    QVERIFY(!result);
    QCOMPARE(FuncInfo::codFunc, 1);
    QCOMPARE(FuncInfo::nomeFunc, QStringLiteral("1-MARIA APARECIDA SOUZA"));
    QCOMPARE(FuncInfo::changeNotifier().value(), before + 1);
    // The stored last badge is the trimmed text, without its trailing line break.
    QCOMPARE(BarcodeLoginService::ultimoCodigo, QStringLiteral("V0001"));
    QVERIFY(!BarcodeLoginService::ocupado);
    QVERIFY(console.contains(QStringLiteral("[BarcodeLogin] Vendedor identificado: 1 - 1-MARIA APARECIDA SOUZA")));

    // A code the server gives that is not a number keeps the employee identified before.
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), reply(200, R"([{"cod_func":"A7","nome":"BETO"}])")));
    // Moves time on by the whole repeat window before the second badge.
    m_clock.advance(BarcodeLoginService::kRepeatWindowMillis);
    QVERIFY(!datatest::run(BarcodeLoginService::tryLogin(QStringLiteral("V0002"))));
    QCOMPARE(FuncInfo::codFunc, 1);
    // The code stays 1 because "A7" is not a number, yet the name is replaced and built from the
    // server's code text and name.
    QCOMPARE(FuncInfo::nomeFunc, QStringLiteral("A7-BETO"));
}

void TestLoginServices::tryLoginRepeatWindow_data()
{
    QTest::addColumn<qint64>("gapMillis");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("lookups");
    // The same badge within the window is not looked up again; the window covers a gap of 1999 ms,
    // not 2000 ms.
    QTest::newRow("same badge at 1.9 s") << qint64(1900) << "V0001" << 1;
    // Case does not matter: "v0001" counts as the same badge as "V0001".
    QTest::newRow("same badge at 1.999 s") << qint64(1999) << "v0001" << 1;
    QTest::newRow("same badge at 2.0 s") << qint64(2000) << "V0001" << 2;
    // A different badge is looked up at once, with no gap.
    QTest::newRow("other badge at once") << qint64(0) << "V0002" << 2;
}

void TestLoginServices::tryLoginRepeatWindow()
{
    QFETCH(qint64, gapMillis);
    QFETCH(QString, second);
    QFETCH(int, lookups);
    QVERIFY(!datatest::run(BarcodeLoginService::tryLogin(QStringLiteral("V0001"))));
    m_clock.advance(gapMillis);
    // The window runs on the monotonic clock: a wall clock set back changes nothing.
    m_clock.setWallTime(m_clock.now().addSecs(-3600));
    QVERIFY(!datatest::run(BarcodeLoginService::tryLogin(second)));
    QCOMPARE(loginRequests(), lookups);
}

void TestLoginServices::tryLoginDropsBadgesWhileBusyAndRecoversFromAHang()
{
    StoreSimFault hang;
    hang.hang = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), hang));
    auto first = watch(BarcodeLoginService::tryLogin(QStringLiteral("V0001")));
    QTRY_COMPARE(loginRequests(), 1);
    // The busy flag is set for as long as the first lookup hangs.
    QVERIFY(BarcodeLoginService::ocupado);

    // A second badge during the lookup is dropped, not queued.
    const std::optional<QString> second = datatest::run(BarcodeLoginService::tryLogin(QStringLiteral("V0002")));
    QVERIFY(!second);
    // Still a single request: the dropped badge never reached the server.
    QCOMPARE(loginRequests(), 1);

    // Passing the lookup timeout ends the first call with the not-identified message and clears
    // the busy flag.
    m_clock.advance(FuncLoginRemote::kTimeoutMillis);
    QTRY_VERIFY(first->done);
    QCOMPARE(first->value, std::optional<QString>(FuncLoginRemote::kNaoIdentificado));
    QVERIFY(!BarcodeLoginService::ocupado);

    // The terminal takes badges again.
    m_sim.clearFaults();
    // With the fault gone, the badge dropped earlier now identifies employee 2.
    QVERIFY(!datatest::run(BarcodeLoginService::tryLogin(QStringLiteral("V0002"))));
    QCOMPARE(FuncInfo::codFunc, 2);
}

void TestLoginServices::loginAuth_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<bool>("faulty");
    QTest::addColumn<StoreSimFault>("fault");
    QTest::addColumn<QString>("expected");

    const StoreSimFault none;
    // Employee 1 with password 4321 is authorised; employee 2 has a valid password but no
    // permission.
    QTest::newRow("manager") << "1" << "4321" << false << none << LoginService::kAutorizado;
    QTest::newRow("no permission") << "2" << "1111" << false << none << LoginService::kNaoAutorizado;
    QTest::newRow("wrong password") << "1" << "0000" << false << none << LoginService::kIncorretos;
    // An inactive employee and an empty password are treated like wrong credentials.
    QTest::newRow("inactive") << "15" << "1515" << false << none << LoginService::kIncorretos;
    QTest::newRow("empty password") << "7" << "" << false << none << LoginService::kIncorretos;

    QByteArray short209 = R"([{"cod_func":"9","CHK_SANGRIAS":"T","nome":")";
    // The padding is 209 minus the prefix and the three closing characters, so the whole body is
    // exactly 209 characters long.
    short209 += QByteArray(209 - short209.size() - 3, 'x') + R"("}])";
    Q_ASSERT(short209.size() == 209);
    // A body of 209 characters counts as incorrect whatever the status.
    QTest::newRow("209 characters, 200") << "9" << "x" << true << reply(200, short209) << LoginService::kIncorretos;
    QTest::newRow("209 characters, 500") << "9" << "x" << true << reply(500, short209) << LoginService::kIncorretos;
    QByteArray exactly210 = short209;
    // One more character before the closing three makes it 210, and the same row with CHK_SANGRIAS
    // "T" is then authorised.
    exactly210.insert(exactly210.size() - 3, 'x');
    QTest::newRow("210 characters") << "9" << "x" << true << reply(200, exactly210) << LoginService::kAutorizado;
    // With status 500 a long body, JSON or not, yields an empty string rather than a failure.
    QTest::newRow("long body, 500") << "9" << "x" << true << reply(500, QByteArray(600, 'e'), "text/html") << "";
    QTest::newRow("rows, 500") << "9" << "x" << true << reply(500, loginRows("T")) << "";
    QTest::newRow("T") << "9" << "x" << true << reply(200, loginRows("T")) << LoginService::kAutorizado;
    QTest::newRow("F") << "9" << "x" << true << reply(200, loginRows("F")) << LoginService::kNaoAutorizado;
    // Only an upper-case "T" authorises; lower-case "t" is read as no permission.
    QTest::newRow("lower t") << "9" << "x" << true << reply(200, loginRows("t")) << LoginService::kNaoAutorizado;
}

void TestLoginServices::loginAuth()
{
    QFETCH(QString, code);
    QFETCH(QString, senha);
    QFETCH(bool, faulty);
    QFETCH(StoreSimFault, fault);
    QFETCH(QString, expected);
    if (faulty)
        QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), fault));
    platform::ConsoleCapture console;
    QCOMPARE(datatest::run(LoginService::loginAuth(code, senha)), expected);
    // The code-and-password check writes nothing to the console in any of these rows.
    QVERIFY(console.lines().isEmpty());
}

void TestLoginServices::loginAuthSendsCodeThenPassword()
{
    datatest::run(LoginService::loginAuth(QStringLiteral("5"), QStringLiteral("5555")));
    const auto requests = m_sim.requests();
    QCOMPARE(QString::fromStdString(requests.back().value("body", std::string())),
             QStringLiteral(R"({"cod_func":"5","senha":"5555"})"));
    // The check is sent as a POST.
    QCOMPARE(QString::fromStdString(requests.back().value("method", std::string())), QStringLiteral("POST"));
}

void TestLoginServices::loginAuthPassesOnBadReplies()
{
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), reply(200, QByteArray(300, '<'), "text/html")));
    // A long non-JSON body with status 200 makes the call fail with FormatError instead of
    // returning a message.
    QCOMPARE(datatest::runFailure(LoginService::loginAuth(QStringLiteral("1"), QStringLiteral("4321"))),
             QStringLiteral("FormatError"));
    QByteArray object = R"({"cod_func":"1","x":")" + QByteArray(250, 'x') + R"("})";
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), reply(200, object)));
    // A JSON object where an array is expected fails with TypeError.
    QCOMPARE(datatest::runFailure(LoginService::loginAuth(QStringLiteral("1"), QStringLiteral("4321"))),
             QStringLiteral("TypeError"));
    StoreSimFault drop;
    drop.drop = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), drop));
    // A dropped connection fails with ConnectionError.
    QCOMPARE(datatest::runFailure(LoginService::loginAuth(QStringLiteral("1"), QStringLiteral("4321"))),
             QStringLiteral("ConnectionError"));
}

// No widgets are used here, so QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestLoginServices)
#include "tst_login_services.moc"
