// How requests to the store server are formed: addresses and their percent-encoding (as the
// simulator receives them), the "authorization" header and where its credentials come from, and
// how reply bodies are decoded.

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/store_credentials.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/store_server.h"
#include "data_test_support.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QTemporaryDir>
#include <QTest>

using StoreServer::Route;
// Checks how StoreServer builds request addresses and headers, where the store credentials come
// from, and how reply bodies are decoded. The tests run against a local simulator started once for
// the whole case. init points the data layer at the simulator and resets it before each test, so
// each test sees only its own request log and faults. Data-driven tests read their rows through
// QFETCH, which is why Route is declared a metatype and can be a column type.
Q_DECLARE_METATYPE(StoreServer::Route)

class TestStoreServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void address_data();
    void address();
    void authorizationHeader();
    void credentialsSetting_data();
    void credentialsSetting();
    void filterOnTheWire();
    void reservedCharactersStayInTheirSegment_data();
    void reservedCharactersStayInTheirSegment();
    void replyCharset_data();
    void replyCharset();

private:
    // Directory for the isolated support files that startIsolated sets up. As a member it lasts as
    // long as the test object does.
    QTemporaryDir m_support;
    // The simulator that receives every request; init resets its request log and faults.
    StoreSimFixture m_sim;
};

void TestStoreServer::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestStoreServer::init()
{
    datatest::pointAt(m_sim);
    QVERIFY(m_sim.reset());
}

// Each row gives a host, a function, a suffix, a route and the exact encoded address expected.
// Database adds tvesmar and a trailing /T, Employees uses vesmar with /T, and Root uses tvesmar
// without /T. The suffix follows /T as given, then gets encoded.
void TestStoreServer::address_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Route>("route");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "127.0.0.1:8081" << "func_GetCategorias" << "" << Route::Database
        << QByteArray("http://127.0.0.1:8081/datasnap/rest/tvesmar/func_GetCategorias/T");
    QTest::newRow("host name and port kept") << "loja.local:9000" << "func_GetProdutoTara" << "" << Route::Database
        << QByteArray("http://loja.local:9000/datasnap/rest/tvesmar/func_GetProdutoTara/T");
    QTest::newRow("no port") << "192.168.0.10" << "func_GetBarrasVinculadas" << "" << Route::Database
        << QByteArray("http://192.168.0.10/datasnap/rest/tvesmar/func_GetBarrasVinculadas/T");
    QTest::newRow("employees under vesmar") << "h:1" << "func_GetFuncionarios" << "" << Route::Employees
        << QByteArray("http://h:1/datasnap/rest/vesmar/func_GetFuncionarios/T");
    QTest::newRow("no database segment") << "h:1" << "getservertime" << "" << Route::Root
        << QByteArray("http://h:1/datasnap/rest/tvesmar/getservertime");
    QTest::newRow("trailing slash") << "h:1" << "func_PostObservacoes" << "/" << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_PostObservacoes/T/");
    QTest::newRow("star") << "h:1" << "func_GetConfiguracao" << "/*" << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_GetConfiguracao/T/*");
    // Spaces in a filter become %20, while parentheses and commas are left as they are.
    QTest::newRow("products filter") << "h:1" << "func_GetProdutos" << "/COD_TIPO_PROD in (0,4)" << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_GetProdutos/T/COD_TIPO_PROD%20in%20(0,4)");
    QTest::newRow("comanda range") << "h:1" << "func_MostrarComandasAbertas" << "/cmd_nota.NUM_COMANDA between 1 and 100000"
        << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_MostrarComandasAbertas/T/cmd_nota.NUM_COMANDA%20between%201%20and%20100000");
    // Quotes and equals signs go out unencoded.
    QTest::newRow("quotes and equals kept") << "h:1" << "func_GetObservacoes"
        << "/ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)" << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_GetObservacoes/T/"
                      "ID_DEPARTAMENTO%20IS%20NOT%20NULL%20and%20(CHK_ATIVO='T'%20or%20CHK_ATIVO%20is%20null)");
    // Non-ASCII letters go out as percent-encoded UTF-8 bytes. Ã is two bytes, so it becomes
    // %C3%83.
    QTest::newRow("non-ascii as utf-8") << "h:1" << "func_GetObservacoes" << "/DESCRICAO = 'PÃO'" << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_GetObservacoes/T/DESCRICAO%20=%20'P%C3%83O'");
    // ?, # and % inside the suffix are escaped as %3F, %23 and %25. They stay in the path instead
    // of starting a query or fragment, or being read as an escape.
    QTest::newRow("query, fragment and percent stay inside their segment") << "h:1" << "func_MostrarComandasItens"
        << "/12?x=1#y%41" << Route::Database
        << QByteArray("http://h:1/datasnap/rest/tvesmar/func_MostrarComandasItens/T/12%3Fx=1%23y%2541");
}

void TestStoreServer::address()
{
    QFETCH(QString, host);
    QFETCH(QString, function);
    QFETCH(QString, suffix);
    QFETCH(Route, route);
    QFETCH(QByteArray, expected);
    // address reads the host from HostConfig::hostname, so each row's host is stored there before
    // the call.
    HostConfig::hostname = host;
    QCOMPARE(StoreServer::address(function, suffix, route).toEncoded(), expected);
}

void TestStoreServer::authorizationHeader()
{
    // There must be exactly one header: authorization, with Basic credentials.
    const auto headers = StoreServer::headers();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.front().first, QByteArray("authorization"));
    QCOMPARE(headers.front().second, QByteArray("Basic Z2Fza3J1bW86dmVscGludHU="));
    // The simulator, started with the default credentials, takes it.
    QCOMPARE(headers.front().second, m_sim.authorization());
}

void TestStoreServer::credentialsSetting_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("expected");
    // With neither source set, the built-in default is used. A stored preference replaces the
    // default, and the environment variable wins over the preference.
    QTest::newRow("factory default") << QByteArray() << QString() << "gaskrumo:velpintu";
    QTest::newRow("preference") << QByteArray() << "loja:segredo" << "loja:segredo";
    QTest::newRow("environment wins") << QByteArray("env:senha") << "loja:segredo" << "env:senha";
}

void TestStoreServer::credentialsSetting()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, preference);
    QFETCH(QString, expected);
    const QString key = QStringLiteral("store_server_credentials");
    // An empty column means that source is absent, so the variable and the preference are removed
    // rather than set to empty values.
    if (environment.isEmpty())
        qunsetenv("QUILLO_STORE_CREDENTIALS");
    else
        qputenv("QUILLO_STORE_CREDENTIALS", environment);
    if (preference.isEmpty())
        platform::Preferences::instance().remove(key);
    else
        platform::Preferences::instance().setString(key, preference);

    QCOMPARE(storeCredentials(), expected);

    // Both sources are cleared afterwards, so the next row and later tests start from the default
    // credentials.
    qunsetenv("QUILLO_STORE_CREDENTIALS");
    platform::Preferences::instance().remove(key);
}

// Fetching products must send one GET whose path carries the filter COD_TIPO_PROD in (0,4),
// percent-encoded, with credentials the simulator accepts. The reply must then fill
// ProdRepository::prods.
void TestStoreServer::filterOnTheWire()
{
    datatest::run(ProdRepository().retornaJson(nullptr, false));
    const auto log = m_sim.requests();
    QCOMPARE(int(log.size()), 1);
    const auto &entry = log.at(0);
    QCOMPARE(QString::fromStdString(entry.at("method").get<std::string>()), QStringLiteral("GET"));
    QCOMPARE(QString::fromStdString(entry.at("path").get<std::string>()),
             QStringLiteral("/datasnap/rest/tvesmar/func_GetProdutos/T/COD_TIPO_PROD%20in%20(0,4)"));
    QVERIFY(entry.at("authorized").get<bool>());
    QVERIFY(!ProdRepository::prods->empty());
}

// Each row pairs a suffix with the path exactly as the simulator logged it.
void TestStoreServer::reservedCharactersStayInTheirSegment_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("path"); // as the simulator received it

    QTest::newRow("? in a code") << "func_MostrarComandasItens" << "/12?x=1"
                                 << "/datasnap/rest/tvesmar/func_MostrarComandasItens/T/12%3Fx=1";
    QTest::newRow("# in a code") << "func_MostrarComandasItens" << "/12#3" << "/datasnap/rest/tvesmar/func_MostrarComandasItens/T/12%233";
    QTest::newRow("% in a code") << "func_MostrarComandasItens" << "/12%41" << "/datasnap/rest/tvesmar/func_MostrarComandasItens/T/12%2541";
    // An existing %20 in the text is escaped again to %2520, so the server receives the three
    // literal characters.
    QTest::newRow("all three in a filter") << "func_GetObservacoes" << "/OBSERVACAO = 'A?B#C%20D'"
                                           << "/datasnap/rest/tvesmar/func_GetObservacoes/T/OBSERVACAO%20=%20'A%3FB%23C%2520D'";
}

void TestStoreServer::reservedCharactersStayInTheirSegment()
{
    QFETCH(QString, function);
    QFETCH(QString, suffix);
    QFETCH(QString, path);
    // The simulator knows no such comanda or filter; only what reached it matters here.
    datatest::run(StoreServer::get(StoreServer::address(function, suffix)));
    const auto log = m_sim.requests();
    QCOMPARE(int(log.size()), 1);
    QCOMPARE(QString::fromStdString(log.at(0).at("path").get<std::string>()), path);
}

void TestStoreServer::replyCharset_data()
{
    // The simulator sends the name as UTF-8 bytes; read without a usable charset they must come
    // out as ISO-8859-1, one character per byte.
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");

    const QString name = QString::fromUtf8("PÃO FRANCÊS");
    // Reads each UTF-8 byte as one Latin-1 character, so Ã, two UTF-8 bytes, comes out as two
    // characters. This is the expected result whenever the charset is missing, unknown or names
    // ISO-8859-1.
    const QString asLatin1 = QString::fromLatin1(name.toUtf8());
    QTest::newRow("utf-8 named") << QByteArray("application/json; charset=utf-8") << name;
    // The charset name must match regardless of capitals and quotes.
    QTest::newRow("utf-8 named in capitals") << QByteArray("application/json; charset=\"UTF-8\"") << name;
    QTest::newRow("no charset") << QByteArray("application/json") << asLatin1;
    QTest::newRow("no content type") << QByteArray("") << asLatin1;
    QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-nao-existe") << asLatin1;
    QTest::newRow("latin-1 named") << QByteArray("text/plain; charset=ISO-8859-1") << asLatin1;
}

void TestStoreServer::replyCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    // A fault with status 200 makes the simulator answer func_GetCategorias with this UTF-8 body
    // and the row's content type.
    StoreSimFault fault;
    fault.status = 200;
    fault.body = QString::fromUtf8(R"([{"COD_CATEGORIA":"1","DESCRICAO":"PÃO FRANCÊS","ORDEM":"1","CHK_ATIVO":"T"}])").toUtf8();
    fault.contentType = contentType;
    QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), fault));

    // retornaCate decodes the body, and the single category's description shows which charset was
    // applied.
    const auto cats = datatest::run(CategoryRepository().retornaCate());
    QCOMPARE(int(cats->size()), 1);
    QCOMPARE(cats->front()->descricao, expected);
}

QTEST_GUILESS_MAIN(TestStoreServer)
#include "tst_store_server.moc"
