// The simulator speaks the store server's protocol: addresses, authorization, the shape of
// every read, the filters and the employee login.
#include "simtestjson.h"
#include "storesimfixture.h"

#include <QDateTime>
#include <QtTest>

using storesim::Json;

namespace {

// Drives a running store simulator over HTTP and checks that it answers as the store server does.
// The paths and segments it resolves get fixed statuses, and wrong Basic authorization gets 401
// while the request log keeps only a flag. Each read returns an array of records with keys in a
// fixed order and string or allowed-null values, and only a known set of filters is accepted. The
// employee login returns one row or an empty array. One fixture is started once and reset before
// each test function, and tests needing other command-line options start their own fixture.
const QString base = QStringLiteral("/datasnap/rest/tvesmar/");

// Expected keys of an employee record in the order they are sent; the check in
// readsHaveTheRecordKeysAndTypes compares whole lists, so a key added, dropped or moved fails it.
QStringList funcsKeys()
{
    return QStringLiteral("COD_FUNC COD_LOJA COD_CLI NOME CODIGO_BARRAS FLG_TIPO_PAGAMENTO CHK_ATIVO DATA_NASCIMENTO "
                          "DATA_AFASTAMENTO VLR_SALARIO_CARTEIRA VLR_SALARIO_REAL PERC_COMISSAO FOTO SEXO COD_CIDADE "
                          "ID_SENHA COD_LOJA_1 CODIGO COD_AUTORIZACAO SENHA FLG_ORIGEM CHK_EXCLUIR_ITEM "
                          "CHK_EXCLUIR_NOTA CHK_CAIXA CHK_LIMITE_CLIENTE CHK_PRECO_PRODUTO CHK_EXCLUIR_REGISTROS "
                          "CHK_SANGRIAS CHK_ROT_FISCAIS CHK_DESCONTOS CHK_FISCAL CHK_VENDAS ACESSOVESM CHK_RESTRICAO")
        .split(QLatin1Char(' '));
}

// Configuration record keys in sent order, with mixed-case names such as NFE_ModFrete kept exactly
// as they appear.
QStringList configsKeys()
{
    return QStringLiteral("COD_CONF COD_LOJA COD_BAL DECIMAIS MOSTRA_SALDO OFFLINE FICHA TICKETS CHEQUE CARTAO "
                          "VENDEDOR VALE CHK_TICKET CALCULADORA EXCLUSAO EXC_ITEM EXC_DELIV EXC_IT_DLV ID_CARTAO "
                          "ID_TICKET DESCONTO_TOT DESCONTO_ITEM ACRESCIMO_TOT ACRESCIMO_ITEM SEM_F10 VALE_VALOR "
                          "DESCONTO_PZO MENSAGEM_CXA RECEBE_PRAZO LIMITE_QTDE SANGRIA PERC_VALE CXA_24 CXA_24_DELIV "
                          "PERC_PIS PERC_COFINS CMD_MIN CMD_MAX CMD_MIN1 CMD_MAX1 MULTIPLA SISTEMA MD5_M "
                          "NFE_SERIE_B07 NFE_MOD_B06 NOTA_FIS NFE_ModFrete NFE_LOTE NFE_Versao_A02 CRT_C21 PIS "
                          "CONFIS PRODUTO_UPD CHK_NAO_DESMEMBRAR_KIT COD_VERSAO_ESTRUTURA")
        .split(QLatin1Char(' '));
}

// The login row differs from the employee listing: lowercase cod_func and nome lead, followed by
// the password and permission fields; used only by login().
QStringList loginKeys()
{
    return QStringLiteral("cod_func nome ID_SENHA COD_LOJA CODIGO COD_AUTORIZACAO SENHA FLG_ORIGEM CHK_EXCLUIR_ITEM "
                          "CHK_EXCLUIR_NOTA CHK_CAIXA CHK_LIMITE_CLIENTE CHK_PRECO_PRODUTO CHK_EXCLUIR_REGISTROS "
                          "CHK_SANGRIAS CHK_ROT_FISCAIS CHK_DESCONTOS CHK_FISCAL CHK_VENDAS ACESSOVESM CHK_RESTRICAO")
        .split(QLatin1Char(' '));
}

// Collects one field from every row as text, in row order, so callers can check both membership
// and sequence; value() with a default means a row lacking the key gives the text of a null Json
// instead of throwing.
QStringList descricoes(const Json &rows, const char *key)
{
    QStringList list;
    for (const Json &row : rows)
        list << text(row.value(key, Json()));
    return list;
}

} // namespace

// initTestCase starts the shared simulator once and init resets it before every test function, so
// each function starts from a reset simulator and requests() returns only that function's traffic.
class TestSimProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }
    void init() { QVERIFY(m_sim.reset()); }

    void addressForms_data();
    void addressForms();
    void refusesWrongAuthorization_data();
    void refusesWrongAuthorization();
    void acceptsConfiguredCredentials();
    void readsHaveTheRecordKeysAndTypes_data();
    void readsHaveTheRecordKeysAndTypes();
    void filtersSelectRows();
    void unknownFiltersGetAnErrorPage_data();
    void unknownFiltersGetAnErrorPage();
    void serverTimeFollowsTheOffset();
    void login_data();
    void login();
    void infoRegPointsAtTheSimulator();

private:
    // Shared fixture; tests that need different command-line options build a local StoreSimFixture
    // instead.
    StoreSimFixture m_sim;
};

// Categories answer only under tvesmar and employees only under vesmar, each needing the T
// segment; getservertime takes no segment, and a segment there gives 500, as does an extra
// argument to a read; a missing or other segment, an unknown function or a path outside datasnap
// gives 404.
void TestSimProtocol::addressForms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    QTest::newRow("tvesmar with segment") << base + "func_GetCategorias/T" << 200;
    QTest::newRow("employees under vesmar") << "/datasnap/rest/vesmar/func_GetFuncionarios/T" << 200;
    QTest::newRow("employees under tvesmar") << base + "func_GetFuncionarios/T" << 404;
    QTest::newRow("categories under vesmar") << "/datasnap/rest/vesmar/func_GetCategorias/T" << 404;
    QTest::newRow("server time without segment") << base + "getservertime" << 200;
    QTest::newRow("server time with segment") << base + "getservertime/T" << 500;
    QTest::newRow("missing segment") << base + "func_GetCategorias" << 404;
    QTest::newRow("other segment") << base + "func_GetCategorias/X" << 404;
    QTest::newRow("unknown function") << base + "func_Nada/T" << 404;
    QTest::newRow("read given an argument") << base + "func_GetCategorias/T/1" << 500;
    QTest::newRow("outside datasnap") << "/rest/tvesmar/func_GetCategorias/T" << 404;
}

void TestSimProtocol::addressForms()
{
    QFETCH(QString, path);
    QFETCH(int, status);

    // The fixture's own get is what earns 200 here, so it must send accepted credentials;
    // acceptsConfiguredCredentials shows it follows the configured ones.
    const StoreSimReply reply = m_sim.get(path);
    QCOMPARE(reply.status, status);
    // A store answer is JSON; everything else is the server's HTML error page.
    QCOMPARE(isJson(reply.body), status == 200);
    // Error pages need only an HTML content type, but successes must match exactly, charset
    // parameter included.
    if (status != 200)
        QVERIFY(reply.contentType.startsWith("text/html"));
    else
        QCOMPARE(reply.contentType, QByteArray("application/json; charset=utf-8"));
}

// Each row is a wrong or malformed Authorization value, and every path tried below must answer 401
// to it.
void TestSimProtocol::refusesWrongAuthorization_data()
{
    QTest::addColumn<QByteArray>("header"); // empty: no header at all

    QTest::newRow("no header") << QByteArray();
    QTest::newRow("wrong password") << "Basic " + QByteArray("gaskrumo:errada").toBase64();
    QTest::newRow("no scheme") << QByteArray("gaskrumo:velpintu").toBase64();
    // The scheme is present but the pair is not Base64-encoded, so it must be refused like a wrong
    // password.
    QTest::newRow("credentials not encoded") << QByteArray("Basic gaskrumo:velpintu");
}

void TestSimProtocol::refusesWrongAuthorization()
{
    QFETCH(QByteArray, header);

    // One real read and one unknown function: the unknown one would give 404 if routing came
    // first, so a 401 here shows authorization is checked before the path is resolved.
    for (const QString &path : {base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4)", base + "func_Nada/T"}) {
        // Bypasses the fixture's get so that the test alone decides which Authorization header is
        // sent.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_sim.baseUrl().toString() + path));
        // The empty row sends no header at all rather than an empty header.
        if (!header.isEmpty())
            request.setRawHeader("authorization", header);
        QNetworkReply *reply = network.get(request);
        // The spy is connected before the event loop runs, so the queued finished signal cannot be
        // missed; wait() spins the loop until it fires or times out.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        QVERIFY(!isJson(reply->readAll()));
        // The reply is owned by the caller and is deleted each round before its manager goes out
        // of scope.
        delete reply;
    }

    // The log keeps whether the header was right, never the header itself.
    const Json log = m_sim.requests();
    // Exactly one entry per request above, which holds only because init reset the log before this
    // function.
    QCOMPARE(log.size(), size_t(2));
    for (const Json &entry : log) {
        QCOMPARE(entry["authorized"], Json(false));
        QCOMPARE(entry["status"], Json(401));
        // Each logged header is a [name, value] pair; no value may equal what was sent, and the
        // empty row is exempt because nothing was sent.
        for (const Json &pair : entry["headers"])
            QVERIFY(QByteArray::fromStdString(pair[1].get<std::string>()) != header || header.isEmpty());
    }
}

void TestSimProtocol::acceptsConfiguredCredentials()
{
    // A second simulator with its own credentials; its fixture's get uses them and so gets 200.
    StoreSimFixture sim({QStringLiteral("--credentials"), QStringLiteral("loja:s3gr3d0")});
    QVERIFY(sim.start());
    QCOMPARE(sim.get(base + "func_GetCategorias/T").status, 200);

    // Credentials built the same valid way as Basic expects, but not the configured ones, so they
    // must now be refused with 401.
    const QByteArray defaults = "Basic " + QByteArray("gaskrumo:velpintu").toBase64();
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(sim.baseUrl().toString() + base + "func_GetCategorias/T"));
    request.setRawHeader("authorization", defaults);
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    delete reply;

    // The log holds the fixture's authorized get first, then the refused raw request.
    const Json log = sim.requests();
    QCOMPARE(log.size(), size_t(2));
    QCOMPARE(log[0]["authorized"], Json(true));
    // Header names are matched case-insensitively; the logged authorization value must not contain
    // "Basic", so the credentials are not kept as sent.
    for (const Json &pair : log[0]["headers"]) {
        if (QString::fromStdString(pair[0].get<std::string>()).compare("authorization", Qt::CaseInsensitive) == 0)
            QVERIFY(!QString::fromStdString(pair[1].get<std::string>()).contains(QLatin1String("Basic")));
    }
}

// Each row gives a read path, the exact key list and the keys allowed to be null; every other
// value must be a JSON string, numbers included.
void TestSimProtocol::readsHaveTheRecordKeysAndTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("nullable"); // "*" for every key

    QTest::newRow("Funcs") << "/datasnap/rest/vesmar/func_GetFuncionarios/T" << funcsKeys() << QStringList{"*"};
    QTest::newRow("Categorias") << base + "func_GetCategorias/T"
                                << QStringList{"COD_CATEGORIA", "DESCRICAO", "ORDEM", "CHK_ATIVO", "IMAGEM_BASE64"}
                                << QStringList{"IMAGEM_BASE64"};
    // The filter travels in the path as plain text with blanks; Funcs above is the only row under
    // the vesmar prefix.
    QTest::newRow("Prods") << base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4)"
                           << QStringList{"cod_prod", "descricao", "flg_unidade_venda", "vlr_preco_real", "codigo_barras",
                                          "cod_categoria", "cod_depart", "cod_subdepart", "cat_descricao"}
                           << QStringList{};
    QTest::newRow("Barras") << base + "func_GetBarrasVinculadas/T" << QStringList{"CODIGO_BARRAS", "COD_PROD"}
                            << QStringList{};
    QTest::newRow("ProdTara") << base + "func_GetProdutoTara/T" << QStringList{"cod_prod", "vlr_tara"} << QStringList{};
    QTest::newRow("enroll") << base + "func_GetEnroll/T" << QStringList{"COD_FUN", "TEMPLATE"} << QStringList{};
    QTest::newRow("Pre_obs") << base + "func_GetObservacoes/T/ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)"
                             << QStringList{"COD_OBS", "OBSERVACAO", "ID_DEPARTAMENTO", "CHK_ATIVO"}
                             << QStringList{"CHK_ATIVO"};
    // The configuration read is given "*" as its argument; the table below marks every
    // configuration key as nullable.
    QTest::newRow("Configs") << base + "func_GetConfiguracao/T/*" << configsKeys() << QStringList{"*"};
    QTest::newRow("PreConfig") << base + "func_GetConfigMobile/T"
                               << QStringList{"ID", "CARTAO_MESA", "FAIXA_INICIAL", "FAIXA_FINAL",
                                              "IMPRIMIR_APOS_INSERIR", "IMPRIMIR_AUTO", "CONFIG_JSON", "IMPRESSAO"}
                               << QStringList{};
    QTest::newRow("Comanda") << base + "func_MostrarComandasAbertas/T"
                             << QStringList{"DOCUMENTO", "NUM_COMANDA", "DATA", "HORA", "QtdeItens", "VLR_TOTAL", "MESA", "CONTATO"}
                             << QStringList{};
    QTest::newRow("CmdProds") << base + "func_MostrarComandasItens/T/12"
                              << QStringList{"COD_PROD", "DESCRICAO", "FLG_UNIDADE_VENDA", "VLR_PRECO", "AUTONUM",
                                             "VLR_QTDE", "DOCUMENTO", "NUM_COMANDA", "DATA", "HORA", "VLR_PRECO_CMD",
                                             "ACRESCIMO", "MESA", "CRE", "OBS", "STS_IMP_ITENS", "VLR_TOTAL", "COD_VEND"}
                              << QStringList{};
}

void TestSimProtocol::readsHaveTheRecordKeysAndTypes()
{
    QFETCH(QString, path);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, nullable);

    const StoreSimReply reply = m_sim.get(path);
    QCOMPARE(reply.status, 200);
    const Json rows = parsed(reply.body);
    QVERIFY(rows.is_array());
    // An empty array would pass the per-row checks trivially, so at least one row is required.
    QVERIFY(!rows.empty());
    for (const Json &row : rows) {
        QCOMPARE(keysOf(row), keys);
        for (const auto &[key, value] : row.items()) {
            // For example, a null IMAGEM_BASE64 in Categorias passes, while a null DESCRICAO there
            // fails.
            const bool mayBeNull = nullable.contains("*") || nullable.contains(QString::fromStdString(key));
            // Numbers, booleans and nested values fail, with a message such as "ORDEM holds 3"
            // built from the key and the dumped value.
            if (!(value.is_string() || (mayBeNull && value.is_null())))
                QFAIL(qPrintable(QStringLiteral("%1 holds %2").arg(QString::fromStdString(key),
                                                                  QString::fromStdString(value.dump()))));
        }
    }
}

// Each filtered read is compared with the same read unfiltered, so the check holds whatever the
// seed data contains beyond the named rows.
void TestSimProtocol::filtersSelectRows()
{
    // Products: types 0 and 4 only; the supplies (type 1) are left out.
    const Json filtered = parsed(m_sim.get(base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4)").body);
    const Json all = parsed(m_sim.get(base + "func_GetProdutos/T").body);
    QVERIFY(descricoes(all, "descricao").contains("EMBALAGEM ISOPOR"));
    QVERIFY(!descricoes(filtered, "descricao").contains("EMBALAGEM ISOPOR"));
    // Exactly two product rows drop out, one of them the "EMBALAGEM ISOPOR" row.
    QCOMPARE(filtered.size() + 2, all.size());

    // The filter reached the server with its blanks percent-encoded.
    const Json log = m_sim.requests();
    // log[0] is the filtered request; the path is logged as received, so blanks show as %20 while
    // the parentheses and comma stay as they are.
    QCOMPARE(text(log[0]["path"]), base + "func_GetProdutos/T/COD_TIPO_PROD%20in%20(0,4)");

    // Open comandas: the range includes both ends.
    const Json range = parsed(m_sim.get(base + "func_MostrarComandasAbertas/T/cmd_nota.NUM_COMANDA between 12 and 45").body);
    // Between 12 and 45 keeps 12 and 45 themselves and drops 318, in the same order as the
    // unfiltered list.
    QCOMPARE(descricoes(range, "NUM_COMANDA"), (QStringList{"12", "27", "45"}));
    const Json every = parsed(m_sim.get(base + "func_MostrarComandasAbertas/T").body);
    QCOMPARE(descricoes(every, "NUM_COMANDA"), (QStringList{"12", "27", "45", "318"}));

    // Observations: an inactive one and one without department are left out.
    const Json obs = parsed(m_sim.get(base + "func_GetObservacoes/T/ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)").body);
    const Json allObs = parsed(m_sim.get(base + "func_GetObservacoes/T").body);
    // Exactly two observations drop out, and every remaining row is checked against both
    // conditions of the filter.
    QCOMPARE(obs.size() + 2, allObs.size());
    for (const Json &row : obs) {
        QVERIFY(!row["ID_DEPARTAMENTO"].is_null());
        QVERIFY(row["CHK_ATIVO"].is_null() || row["CHK_ATIVO"] == "T");
    }

    // Items of one comanda by its number; an unknown number has none.
    QCOMPARE(parsed(m_sim.get(base + "func_MostrarComandasItens/T/12").body).size(), size_t(3));
    // An unknown comanda gives an empty JSON array, not an error page.
    QCOMPARE(parsed(m_sim.get(base + "func_MostrarComandasItens/T/999").body), Json::array());
}

// Filters outside the accepted set are refused with 500 rather than applied, whether the rows are
// other valid-looking conditions, appended clauses, a word where a number belongs or a missing
// argument.
void TestSimProtocol::unknownFiltersGetAnErrorPage_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("injected product filter") << base + "func_GetProdutos/T/COD_TIPO_PROD in (0,4) or 1=1";
    QTest::newRow("other product filter") << base + "func_GetProdutos/T/1=1";
    QTest::newRow("range with a word") << base + "func_MostrarComandasAbertas/T/cmd_nota.NUM_COMANDA between 1 and x";
    QTest::newRow("range with a statement") << base + "func_MostrarComandasAbertas/T/cmd_nota.NUM_COMANDA between 1 and 5; delete from cmd_nota";
    QTest::newRow("other observation filter") << base + "func_GetObservacoes/T/CHK_ATIVO='F'";
    QTest::newRow("items of a word") << base + "func_MostrarComandasItens/T/abc";
    QTest::newRow("items without number") << base + "func_MostrarComandasItens/T";
    QTest::newRow("configuration filter") << base + "func_GetConfiguracao/T/COD_CONF=1";
    QTest::newRow("kitchen print of a word") << base + "func_ImprimirCozinha/T/0/abc/1";
}

void TestSimProtocol::unknownFiltersGetAnErrorPage()
{
    QFETCH(QString, path);

    const StoreSimReply reply = m_sim.get(path);
    QCOMPARE(reply.status, 500);
    QVERIFY(!isJson(reply.body));
    // The error page is HTML starting with "<html>", like the server's own.
    QVERIFY(reply.body.startsWith("<html>"));
}

void TestSimProtocol::serverTimeFollowsTheOffset()
{
    // Five hours in milliseconds: 5 × 3600 × 1000 = 18,000,000.
    const qint64 offset = 5 * 3600 * 1000;
    StoreSimFixture sim({QStringLiteral("--clock-offset-ms"), QString::number(offset)});
    QVERIFY(sim.start());
    const StoreSimReply reply = sim.get(base + "getservertime");
    QCOMPARE(reply.status, 200);
    const Json body = parsed(reply.body);
    QCOMPARE(keysOf(body), QStringList{"result"});
    // The time comes back as the single string inside the "result" array, in day/month/year order.
    const QDateTime served = QDateTime::fromString(text(body["result"][0]), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QVERIFY(served.isValid());
    // Far wider than any test run: it only tells an applied offset from a forgotten one.
    const qint64 drift = QDateTime::currentDateTime().msecsTo(served) - offset;
    QVERIFY2(qAbs(drift) < 60 * 1000, qPrintable(QString::number(drift)));
}

// Employees log in by badge (codigo_barras) or by code and password; each row gives the expected
// cod_func and CHK_SANGRIAS, or empty strings when no row should come back.
void TestSimProtocol::login_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("codFunc"); // "" when no row comes back
    QTest::addColumn<QString>("sangrias");

    QTest::newRow("badge") << QByteArray(R"({"codigo_barras":"0002"})") << "2" << "F";
    QTest::newRow("badge of a supervisor") << QByteArray(R"({"codigo_barras":"0001"})") << "1" << "T";
    QTest::newRow("unknown badge") << QByteArray(R"({"codigo_barras":"9999"})") << "" << "";
    // An inactive employee's badge gets no row even though the badge exists.
    QTest::newRow("badge of an inactive employee") << QByteArray(R"({"codigo_barras":"0015"})") << "" << "";
    QTest::newRow("code and password") << QByteArray(R"({"cod_func":"1","senha":"4321"})") << "1" << "T";
    // "005" finds employee 5 and the row answers "5", so leading zeros in the code do not matter.
    QTest::newRow("code with zeros") << QByteArray(R"({"cod_func":"005","senha":"5555"})") << "5" << "T";
    QTest::newRow("not a supervisor") << QByteArray(R"({"cod_func":"2","senha":"1111"})") << "2" << "F";
    QTest::newRow("wrong password") << QByteArray(R"({"cod_func":"1","senha":"1111"})") << "" << "";
    // An employee with an empty password cannot log in with an empty password.
    QTest::newRow("employee without password") << QByteArray(R"({"cod_func":"7","senha":""})") << "" << "";
}

void TestSimProtocol::login()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, codFunc);
    QFETCH(QString, sangrias);

    // Login is a POST with a JSON body and answers 200 even on refusal; a refusal is an empty
    // array.
    const StoreSimReply reply = m_sim.post(base + "func_LoginFunc/T", body);
    QCOMPARE(reply.status, 200);
    const Json rows = parsed(reply.body);
    QVERIFY(rows.is_array());
    if (codFunc.isEmpty()) {
        // The refusal must be exactly "[]", with no whitespace.
        QCOMPARE(reply.body, QByteArray("[]"));
        return;
    }
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(keysOf(rows[0]), loginKeys());
    QCOMPARE(text(rows[0]["cod_func"]), codFunc);
    QCOMPARE(text(rows[0]["CHK_SANGRIAS"]), sangrias);
    // The terminal takes a shorter answer for a refusal.
    QVERIFY(reply.body.size() >= 210);
}

// writeInfoReg writes infoReg.json into the given folder; its content is compared byte for byte,
// so key order and the absence of spaces matter.
void TestSimProtocol::infoRegPointsAtTheSimulator()
{
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    QVERIFY(m_sim.writeInfoReg(documents.path()));
    QFile file(documents.filePath(QStringLiteral("infoReg.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QStringLiteral(R"({"enderecoServer":"%1","banco":"T","cnpj":"12345678000190"})")
                                 .arg(m_sim.address()).toUtf8());
    QCOMPARE(m_sim.address(), QStringLiteral("127.0.0.1:%1").arg(m_sim.port()));
}

// Runs without a GUI application; the QCoreApplication still gives the event loop that the network
// waits above need.
QTEST_GUILESS_MAIN(TestSimProtocol)
#include "tst_simprotocol.moc"
