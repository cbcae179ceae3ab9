// Reading server rows into records: the four key rules (required, nullable, default, any value)
// with missing keys, nulls, wrong JSON kinds and numbers, each table run both through the small
// JSON tree and through the row reader that the big lists use; replies in other charsets; the
// lists that keep the rows read before a bad one; the comanda range; and the round trip of the
// records that are written back.

#include "core/services/config_service.h"
#include "core/services/store_server.h"
#include "data_test_support.h"
#include "mapClass/barras.h"
#include "mapClass/categorias.h"
#include "mapClass/cmd_prods.h"
#include "mapClass/comanda.h"
#include "mapClass/configs.h"
#include "mapClass/funcs.h"
#include "mapClass/item_imp.h"
#include "mapClass/login.h"
#include "mapClass/pre_config.h"
#include "mapClass/pre_obs.h"
#include "mapClass/prod_tara.h"
#include "mapClass/prods.h"
#include "mapClass/sub_depart.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QHash>
#include <QStringDecoder>
#include <QTest>

using platform::JsonValue;
using Fields = QHash<QString, QString>;
// Checks that server rows become records in the same way along both reading paths: the tree built
// by parseJson and read with fromJson, and rules::readAll or readRows working on the raw bytes,
// with each row wrapped as a one-element list. read turns a row into a Fields map of just the
// fields a case inspects. readsRow and failsRow loop over kPaths, so every table row runs twice,
// and the failure messages of the two paths must match word for word. Further tests cover reply
// charsets through StoreServer, the partial results of the row reader, the stored text fields of
// products and how they compare with UTF-16 text, the 64-bit comanda range in ConfigService, and
// the key order of Configs and Funcs when written back.
Q_DECLARE_METATYPE(Fields)

namespace {

// This marks a null nullable text inside Fields, so a null can be told apart from an empty string.
const QString kNull = QStringLiteral("<null>");

// The two ways a row reaches its record: the small tree (local files, small replies) and the row
// reader straight from the parser (the lists), given the row as the only element of a reply.
enum class Path { Tree, Rows };
// The two paths in enum order. failsRow also uses int(path) as an index into its two-slot array.
constexpr Path kPaths[] = {Path::Tree, Path::Rows};

const char *nameOf(Path path)
{
    return path == Path::Tree ? "tree" : "rows";
}

// On the Rows path the bytes are wrapped in brackets and read as a list. Anything other than
// exactly one record stops the run with qFatal, since the wrapper supplies one row. A row that
// cannot be read throws from either path.
template<typename Record>
Record parse(Path path, const QByteArray &row)
{
    if (path == Path::Tree)
        return Record::fromJson(platform::parseJson(row));
    const RecordList<Record> list = rules::readAll<Record>(platform::JsonBytes('[' + row + ']'));
    if (list.size() != 1)
        qFatal("one row read as %d", int(list.size()));
    return *list.front();
}

// A NullableText that tests false is shown as kNull; otherwise its text is shown.
QString shown(const NullableText &text)
{
    return text ? *text : kNull;
}

// The fields each case looks at, by record kind.
Fields read(const QString &kind, Path path, const QByteArray &row)
{
    if (kind == u"Categorias") {
        const auto r = parse<Categorias>(path, row);
        return {{"codCategoria", r.codCategoria}, {"descricao", r.descricao}, {"imagemBase64", shown(r.imagemBase64)}};
    }
    if (kind == u"CmdProds") {
        const auto r = parse<CmdProds>(path, row);
        return {{"codProd", r.codProd}, {"acrescimo", r.acrescimo}, {"vlrTotal", r.vlrTotal}};
    }
    if (kind == u"Comanda") {
        const auto r = parse<Comanda>(path, row);
        return {{"documento", r.documento}, {"numComanda", r.numComanda}, {"vlrTotal", r.vlrTotal},
                {"mesa", r.mesa}, {"contato", r.contato}, {"qtdeItens", r.qtdeItens}};
    }
    if (kind == u"ProdTara") {
        const auto r = parse<ProdTara>(path, row);
        return {{"codProd", r.codProd}, {"vlrTara", r.vlrTara}};
    }
    if (kind == u"Prods") {
        const auto r = parse<Prods>(path, row);
        return {{"codProd", r.codProd}, {"descricao", r.descricao}, {"vlrPrecoReal", r.vlrPrecoReal}, {"catDescricao", r.catDescricao}};
    }
    if (kind == u"Barras") {
        const auto r = parse<Barras>(path, row);
        return {{"codigoBarras", r.codigoBarras}, {"codProd", r.codProd}};
    }
    if (kind == u"Pre_obs") {
        const auto r = parse<Pre_obs>(path, row);
        return {{"codObs", r.codObs}, {"chkAtivo", shown(r.chkAtivo)}};
    }
    if (kind == u"Login") {
        const auto r = parse<Login>(path, row);
        return {{"codFunc", r.codFunc}, {"codigo", r.codigo}, {"chkSangrias", r.chkSangrias}, {"codAutorizacao", r.codAutorizacao}};
    }
    if (kind == u"PreConfig") {
        const auto r = parse<PreConfig>(path, row);
        return {{"faixaInicial", r.faixaInicial}, {"faixaFinal", r.faixaFinal}};
    }
    if (kind == u"SubDepart") {
        const auto r = parse<SubDepart>(path, row);
        return {{"codDepart", r.codDepart}, {"dscSubdepart", r.dscSubdepart}};
    }
    if (kind == u"ItemImp") {
        const auto r = parse<ItemImp>(path, row);
        return {{"codImp", r.codImp}};
    }
    if (kind == u"Funcs") {
        const auto r = parse<Funcs>(path, row);
        return {{"codFunc", shown(r.codFunc)}, {"nome", shown(r.nome)}, {"senha", shown(r.senha)}};
    }
    if (kind == u"Configs") {
        const auto r = parse<Configs>(path, row);
        return {{"codBal", shown(r.codBal)}, {"codConf", shown(r.codConf)}};
    }
    qFatal("unknown record kind");
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void readsRow_data();
    void readsRow();
    void failsRow_data();
    void failsRow();
    void readsReplyInItsCharset_data();
    void readsReplyInItsCharset();
    void rowReaderKeepsRowsBeforeABadRow();
    void productTextsOutliveTheirList_data();
    void productTextsOutliveTheirList();
    void productTextsCompareAcrossEncodings_data();
    void productTextsCompareAcrossEncodings();
    void comandaRangeIsSixtyFourBit_data();
    void comandaRangeIsSixtyFourBit();
    void writesBackInOrder_data();
    void writesBackInOrder();
    void emptyConfigsIsAllNull();
};

void TestRecords::readsRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<Fields>("expected");

    // IMAGEM_BASE64 is nullable: a null and a missing key both read as null, which is shown as
    // kNull.
    QTest::newRow("categoria with picture") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T","IMAGEM_BASE64":"iVBO"})")
        << Fields{{"codCategoria", "1"}, {"descricao", "PADARIA"}, {"imagemBase64", "iVBO"}};
    QTest::newRow("categoria null picture") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T","IMAGEM_BASE64":null})")
        << Fields{{"imagemBase64", kNull}};
    QTest::newRow("categoria without picture key") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T"})")
        << Fields{{"imagemBase64", kNull}};

    // CmdProds uses the default rule here: a missing key and a null both become empty text.
    QTest::newRow("item missing and null give empty") << "CmdProds"
        << QByteArray(R"({"COD_PROD":"101","ACRESCIMO":null})")
        << Fields{{"codProd", "101"}, {"acrescimo", ""}, {"vlrTotal", ""}};

    // Comanda takes any JSON value. Numbers keep their source text exactly: 12.50 stays 12.50, and
    // the 14-digit document is not rounded.
    QTest::newRow("comanda numbers keep their text") << "Comanda"
        << QByteArray(R"({"DOCUMENTO":20240115000123,"NUM_COMANDA":12,"QtdeItens":3,"VLR_TOTAL":12.50,"MESA":"4","CONTATO":"Ana"})")
        << Fields{{"documento", "20240115000123"}, {"numComanda", "12"}, {"qtdeItens", "3"}, {"vlrTotal", "12.50"},
                  {"mesa", "4"}, {"contato", "Ana"}};
    // Missing Comanda keys read as the text "null", except mesa and vlrTotal, which fall back to
    // "0".
    QTest::newRow("comanda missing keys read null") << "Comanda" << QByteArray(R"({"DOCUMENTO":null})")
        << Fields{{"documento", "null"}, {"numComanda", "null"}, {"contato", "null"}, {"mesa", "0"}, {"vlrTotal", "0"}};
    // vlrTotal takes VLR_TOTAL, then vlr_preco_total, then Total, passing over a null. Here 7.00
    // is chosen over 9.00.
    QTest::newRow("comanda total from vlr_preco_total") << "Comanda"
        << QByteArray(R"({"VLR_TOTAL":null,"vlr_preco_total":"7.00","Total":"9.00"})") << Fields{{"vlrTotal", "7.00"}};
    QTest::newRow("comanda total from Total") << "Comanda" << QByteArray(R"({"Total":"9.00"})") << Fields{{"vlrTotal", "9.00"}};
    QTest::newRow("comanda null MESA") << "Comanda" << QByteArray(R"({"MESA":null})") << Fields{{"mesa", "0"}};
    // true reads as "true" and 1e2 keeps its exponent text. The list loses the space after its
    // first comma, because it is written back as compact JSON.
    QTest::newRow("comanda other kinds as text") << "Comanda"
        << QByteArray(R"({"DOCUMENTO":true,"NUM_COMANDA":-7,"CONTATO":["Ana", 1,{"x":null}],"QtdeItens":1e2})")
        << Fields{{"documento", "true"}, {"numComanda", "-7"}, {"contato", R"(["Ana",1,{"x":null}])"}, {"qtdeItens", "1e2"}};
    // With a repeated key, the first occurrence is taken on both paths.
    QTest::newRow("comanda first of a repeated key") << "Comanda" << QByteArray(R"({"NUM_COMANDA":"1","NUM_COMANDA":"2"})")
        << Fields{{"numComanda", "1"}};

    // 0.150 keeps its trailing zero, because the number's source text is kept, not a parsed
    // double.
    QTest::newRow("tara number keeps decimal text") << "ProdTara" << QByteArray(R"({"cod_prod":"12","vlr_tara":0.150})")
        << Fields{{"codProd", "12"}, {"vlrTara", "0.150"}};
    QTest::newRow("tara missing and null give empty") << "ProdTara" << QByteArray(R"({"vlr_tara":null})")
        << Fields{{"codProd", ""}, {"vlrTara", ""}};

    QTest::newRow("product all text") << "Prods"
        << QByteArray(R"({"cod_prod":"101","descricao":"PÃO FRANCÊS","vlr_preco_real":"43.72","cat_descricao":null})")
        << Fields{{"codProd", "101"}, {"descricao", "PÃO FRANCÊS"}, {"vlrPrecoReal", "43.72"}, {"catDescricao", ""}};
    QTest::newRow("product escapes in keys and values") << "Prods"
        << QByteArray(R"({"descr\u0069cao":"P\u00c3O \"FRANC\u00caS\"\n","cod_prod":"7"})")
        << Fields{{"codProd", "7"}, {"descricao", QString::fromUtf8("PÃO \"FRANCÊS\"\n")}};
    // Key order and unknown keys, even nested ones, make no difference.
    QTest::newRow("product keys in another order") << "Prods"
        << QByteArray(R"({"cat_descricao":"PAES","vlr_preco_real":"1.00","descricao":"X","cod_prod":"9","extra":{"a":[1]}})")
        << Fields{{"codProd", "9"}, {"descricao", "X"}, {"vlrPrecoReal", "1.00"}, {"catDescricao", "PAES"}};
    // Prods keys are lower-case and matched exactly, so COD_PROD is an unknown key and codProd
    // reads empty.
    QTest::newRow("product upper-case keys are not its keys") << "Prods" << QByteArray(R"({"COD_PROD":"101"})")
        << Fields{{"codProd", ""}};

    QTest::newRow("barras missing keys") << "Barras" << QByteArray("{}") << Fields{{"codigoBarras", ""}, {"codProd", ""}};

    QTest::newRow("observation null active flag") << "Pre_obs"
        << QByteArray(R"({"COD_OBS":"1","OBSERVACAO":"SEM CEBOLA","ID_DEPARTAMENTO":"2","CHK_ATIVO":null})")
        << Fields{{"codObs", "1"}, {"chkAtivo", kNull}};
    QTest::newRow("observation missing active flag") << "Pre_obs"
        << QByteArray(R"({"COD_OBS":"1","OBSERVACAO":"SEM CEBOLA","ID_DEPARTAMENTO":"2"})") << Fields{{"chkAtivo", kNull}};

    // Login's defaults are not empty: codFunc is "0", codigo "-1", chkSangrias "F" and
    // codAutorizacao "11".
    QTest::newRow("login defaults") << "Login" << QByteArray(R"({"nome":"ANA"})")
        << Fields{{"codFunc", "0"}, {"codigo", "-1"}, {"chkSangrias", "F"}, {"codAutorizacao", "11"}};
    QTest::newRow("login given flag") << "Login" << QByteArray(R"({"cod_func":"7","CHK_SANGRIAS":"T"})")
        << Fields{{"codFunc", "7"}, {"chkSangrias", "T"}};

    QTest::newRow("preconfig range") << "PreConfig" << QByteArray(R"({"FAIXA_INICIAL":"100","FAIXA_FINAL":"199"})")
        << Fields{{"faixaInicial", "100"}, {"faixaFinal", "199"}};

    QTest::newRow("subdepart lower-case keys") << "SubDepart"
        << QByteArray(R"({"cod_depart":"1","cod_subdepart":"13","dsc_subdepart":"PAES","id_subdepartamento":"5"})")
        << Fields{{"codDepart", "1"}, {"dscSubdepart", "PAES"}};

    // Funcs texts are nullable, so a null and a missing key both stay null.
    QTest::newRow("employee nulls and missing") << "Funcs" << QByteArray(R"({"COD_FUNC":"3","NOME":null})")
        << Fields{{"codFunc", "3"}, {"nome", kNull}, {"senha", kNull}};
    QTest::newRow("configs scale layout") << "Configs" << QByteArray(R"({"COD_CONF":"1","COD_BAL":"2"})")
        << Fields{{"codBal", "2"}, {"codConf", "1"}};
}

void TestRecords::readsRow()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, row);
    QFETCH(Fields, expected);
    for (const Path path : kPaths) {
        const Fields got = read(kind, path, row);
        // A key that read did not return shows as "<absent>", so a typo in an expected field name
        // fails instead of matching an empty value.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(got.value(it.key(), QStringLiteral("<absent>")) == it.value(),
                     qPrintable(QStringLiteral("%1 by %2: \"%3\"").arg(it.key(), nameOf(path), got.value(it.key()))));
    }
}

void TestRecords::failsRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("key"); // the key the message must name; "" for a row that is no object

    // Each rule fails on a wrong kind. Required fails on a null or a missing key; the default and
    // nullable rules fail on a number, bool, object or list. A row that is not an object fails
    // without naming any key.
    QTest::newRow("required null") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":null,"ORDEM":"1","CHK_ATIVO":"T"})") << "DESCRICAO";
    QTest::newRow("required missing") << "Pre_obs" << QByteArray(R"({"COD_OBS":"1","OBSERVACAO":"X"})") << "ID_DEPARTAMENTO";
    QTest::newRow("required number") << "ItemImp"
        << QByteArray(R"({"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"1","COD_IMP":3})") << "COD_IMP";
    QTest::newRow("required lower-case missing") << "SubDepart" << QByteArray(R"({"cod_depart":"1"})") << "cod_subdepart";
    QTest::newRow("default number") << "Prods" << QByteArray(R"({"cod_prod":"1","vlr_preco_real":43.72})") << "vlr_preco_real";
    QTest::newRow("default bool") << "Login" << QByteArray(R"({"CHK_SANGRIAS":true})") << "CHK_SANGRIAS";
    QTest::newRow("default object") << "CmdProds" << QByteArray(R"({"OBS":{"a":1}})") << "OBS";
    // MESA reads a null as "0", but a number fails, unlike the Comanda keys that take any value.
    QTest::newRow("comanda table number") << "Comanda" << QByteArray(R"({"MESA":4})") << "MESA";
    QTest::newRow("nullable number") << "Funcs" << QByteArray(R"({"COD_FUNC":3})") << "COD_FUNC";
    QTest::newRow("nullable list") << "Configs" << QByteArray(R"({"COD_BAL":["2"]})") << "COD_BAL";
    QTest::newRow("row is a list") << "Prods" << QByteArray(R"(["101"])") << "";
    QTest::newRow("row is text") << "Comanda" << QByteArray(R"("12")") << "";
    QTest::newRow("row is null") << "ProdTara" << QByteArray("null") << "";
}

void TestRecords::failsRow()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, row);
    QFETCH(QString, key);
    QString messages[2];
    for (const Path path : kPaths) {
        try {
            // Returning from read counts as a failure. Only TypeError is caught here, so any other
            // exception also ends the test.
            read(kind, path, row);
            QFAIL(qPrintable(QStringLiteral("the row was read by ") + nameOf(path)));
        } catch (const platform::TypeError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("is not a subtype of type")), qPrintable(error.message()));
            if (!key.isEmpty())
                QVERIFY2(error.message().contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(error.message()));
            messages[int(path)] = error.message();
        }
    }
    // Word for word the same message, whichever way the row came.
    QCOMPARE(messages[int(Path::Rows)], messages[int(Path::Tree)]);
}

void TestRecords::readsReplyInItsCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("name"); // the bytes of the product's name as the server sent them
    QTest::addColumn<QString>("expected");

    // Every character of pao has a Latin-1 form, so toLatin1 gives bytes that decode back to the
    // same text.
    const QString pao = QString::fromUtf8("PÃO FRANCÊS ç");
    const QByteArray latin1 = pao.toLatin1();
    QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8") << pao.toUtf8() << pao;
    QTest::newRow("utf-8 with a byte-order mark") << QByteArray("application/json; charset=UTF-8") << pao.toUtf8() << pao;
    // The broken sequence is replaced, not rejected: the reply still reads, with the characters
    // given in expected.
    QTest::newRow("utf-8 named, broken byte") << QByteArray("application/json; charset=utf-8") << QByteArray("P\xC3O")
        << QString::fromUtf8("P\xEF\xBF\xBDO");
    QTest::newRow("iso-8859-1") << QByteArray("application/json; charset=ISO-8859-1") << latin1 << pao;
    // A missing or unknown charset falls back to ISO-8859-1. UTF-8 bytes sent without a charset
    // therefore come out as their Latin-1 reading.
    QTest::newRow("no charset is iso-8859-1") << QByteArray("application/json") << latin1 << pao;
    QTest::newRow("unknown charset is iso-8859-1") << QByteArray("text/plain; charset=x-nao-existe") << latin1 << pao;
    QTest::newRow("utf-8 bytes without a charset") << QByteArray("application/json") << pao.toUtf8() << QString::fromLatin1(pao.toUtf8());
    // The windows-1252 row exists only when the Qt build provides that codec.
    if (QStringDecoder("windows-1252").isValid())
        QTest::newRow("windows-1252") << QByteArray("application/json; charset=windows-1252") << QByteArray("\x80 5") << QString::fromUtf8("€ 5");
}

void TestRecords::readsReplyInItsCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    platform::HttpResponse response;
    response.status = 200;
    response.contentType = contentType;
    // The byte-order-mark row is picked by its data tag, and three bytes are put in front of the
    // JSON.
    if (QByteArray(QTest::currentDataTag()).contains("byte-order mark"))
        response.body = "\xEF\xBB\xBF";
    // A document id as a number keeps its text in any charset.
    response.body += R"([{"cod_prod":"1","descricao":")" + name + R"(","DOCUMENTO":20240115000123}])";

    // Three readers of one reply must agree: readAll on replyJson, the tree built from the decoded
    // text(), and parseReply.
    const RecordList<Prods> prods = rules::readAll<Prods>(StoreServer::replyJson(response));
    QCOMPARE(int(prods.size()), 1);
    QCOMPARE(prods.front()->descricao, expected);
    // The same as the reply's decoded text read through the tree.
    QCOMPARE(Prods::fromJson(platform::parseJson(response.text()).items().front()).descricao, expected);
    QCOMPARE(Prods::fromJson(StoreServer::parseReply(response).items().front()).descricao, expected);

    // The same body is read as Comanda, which ignores the product keys. DOCUMENTO, a bare number,
    // must keep all its digits whatever the charset.
    const RecordList<Comanda> comandas = rules::readAll<Comanda>(StoreServer::replyJson(response));
    QCOMPARE(comandas.front()->documento, QStringLiteral("20240115000123"));
}

void TestRecords::rowReaderKeepsRowsBeforeABadRow()
{
    const QByteArray good = R"({"cod_prod":"1","descricao":"A"})";
    const QByteArray bad = R"({"cod_prod":"2","descricao":43.72})";

    // A bad row: the rows before it are read, the rest only checked, the failure handed back.
    auto read = rules::readRows<Prods>(platform::JsonBytes('[' + good + ',' + bad + ',' + good + ']'));
    QVERIFY(read.isArray);
    QCOMPARE(read.count, std::size_t(3));
    QCOMPARE(int(read.rows.size()), 1);
    QCOMPARE(read.rows.front()->descricao, QStringLiteral("A"));
    QVERIFY_THROWS_EXCEPTION(platform::TypeError, read.rethrowFailure());
    QVERIFY_THROWS_EXCEPTION(platform::TypeError, rules::readAll<Prods>(platform::JsonBytes('[' + good + ',' + bad + ']')));

    // Text that is not JSON is an invalid answer wherever its fault lies, a bad row before it or not.
    QVERIFY_THROWS_EXCEPTION(platform::FormatError, rules::readRows<Prods>(platform::JsonBytes('[' + good + ',' + bad + ",tru]")));
    QVERIFY_THROWS_EXCEPTION(platform::FormatError, rules::readRows<Prods>(platform::JsonBytes('[' + good + ",{\"a\":1.2.3}]")));
    QVERIFY_THROWS_EXCEPTION(platform::FormatError, rules::readRows<Prods>(platform::JsonBytes('[' + good + "] x")));
    QVERIFY_THROWS_EXCEPTION(platform::FormatError, rules::readRows<Prods>(platform::JsonBytes("<html>Erro</html>")));
    QVERIFY_THROWS_EXCEPTION(platform::FormatError, rules::readRows<Prods>(platform::JsonBytes("{\"a\":[1,}")));

    // JSON that is no list: nothing read, the list's type error.
    read = rules::readRows<Prods>(platform::JsonBytes(R"({"result":["777"]})"));
    QVERIFY(!read.isArray);
    QVERIFY(read.rows.empty());
    try {
        read.rethrowFailure();
        QFAIL("no failure");
    } catch (const platform::TypeError &error) {
        QCOMPARE(error.message(), QStringLiteral("type 'Map' is not a subtype of type 'List<dynamic>'"));
    }

    // An empty list with whitespace around it is an array with no rows and no failure.
    read = rules::readRows<Prods>(platform::JsonBytes(" [ ] "));
    QVERIFY(read.isArray && read.rows.empty() && !read.failure);
}

// Products keep their texts in their list's blocks; a product copied out of the list (the
// add-product screen keeps one) must still read after the list is gone.
void TestRecords::productTextsOutliveTheirList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // The cases cover escapes, a surrogate pair, an empty string and a null (both read as an empty
    // QString), and a 70000-byte text.
    QTest::newRow("ascii") << QByteArray(R"("Pao")") << QStringLiteral("Pao");
    QTest::newRow("accents") << QStringLiteral("\"Pão de açúcar\"").toUtf8() << QStringLiteral("Pão de açúcar");
    QTest::newRow("escapes") << QByteArray(R"("\"Bolo\" \u00e7 \\ fim")") << QString::fromUtf8("\"Bolo\" ç \\ fim");
    QTest::newRow("outside the BMP") << QByteArray(R"("\ud83c\udf70 torta")") << QString::fromUtf8("\xF0\x9F\x8D\xB0 torta");
    QTest::newRow("empty") << QByteArray(R"("")") << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
    const QByteArray longText(70000, 'x');
    QTest::newRow("longer than a stored text") << ('"' + longText + '"') << QString::fromLatin1(longText);
}

void TestRecords::productTextsOutliveTheirList()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);

    const QByteArray body = R"([{"cod_prod":"7","descricao":)" + json + R"(},{"cod_prod":"8","descricao":"outro"}])";
    RecordList<Prods> list = rules::readAll<Prods>(platform::JsonBytes(body));
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(list.front()->descricao.toString(), expected);
    QVERIFY(list.front()->descricao == expected);
    QVERIFY(list.front()->descricao != QStringLiteral("outro"));
    QCOMPARE(list.front()->descricao.isEmpty(), expected.isEmpty());
    QCOMPARE(QString::fromStdString(list.front()->descricao.toStdString()), expected);

    // copied and assigned are taken before list.clear(), and reading them afterwards shows each
    // holds its own texts. assigned also checks that codProd assigned from another record keeps
    // its text.
    Prods copied = *list.front();
    Prods assigned;
    assigned = *list.back();
    assigned.codProd = list.front()->codProd;
    list.clear();
    QCOMPARE(copied.descricao.toString(), expected);
    QCOMPARE(copied.codProd.toString(), QStringLiteral("7"));
    QCOMPARE(assigned.descricao.toString(), QStringLiteral("outro"));
    QCOMPARE(assigned.codProd.toString(), QStringLiteral("7"));
    // A text of as many UTF-8 bytes as the other has UTF-16 units is compared unit by unit only
    // while it is ASCII: "Ã" is two bytes, and no two-unit text equals it.
    const RecordList<Prods> accented = rules::readAll<Prods>(platform::JsonBytes(QStringLiteral(R"([{"descricao":"Ã"}])").toUtf8()));
    QVERIFY(accented.front()->descricao == QStringLiteral("Ã"));
    QVERIFY(!(accented.front()->descricao == QString::fromUtf16(u"\u00C3\u0083")));
    // The same product read through the tree compares equal field by field.
    const Prods fromTree = Prods::fromJson(platform::parseJson(body).items().front());
    QVERIFY(fromTree.descricao == copied.descricao);
}

// A product's texts are kept as UTF-8 and compared with UTF-16 texts (a scanned code, a search):
// Qt's own mixed comparison finds "PÃO DE QUEIJO MINEIRO" unequal to itself, so every way a text
// is kept and compared is tried around the lengths its vector steps change at.
void TestRecords::productTextsCompareAcrossEncodings_data()
{
    QTest::addColumn<QString>("text");
    // The ascii tail is 43 characters long. Each letter, of two to four UTF-8 bytes, goes after 0
    // to 16 leading characters and before 0 to 40 trailing ones, giving 120 rows plus the two
    // named ones.
    const QString ascii = QStringLiteral("DE QUEIJO MINEIRO COM REQUEIJAO CREMOSO 1KG");
    for (const QString &letter : {QStringLiteral("Ã"), QStringLiteral("ç"), QStringLiteral("€"), QStringLiteral("🍰")}) {
        for (int before : {0, 1, 3, 15, 16}) {
            for (int after : {0, 15, 16, 17, 31, 40}) {
                const QString text = ascii.left(before) + letter + ascii.right(after);
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2, %3 after").arg(letter).arg(before).arg(after))) << text;
            }
        }
    }
    QTest::newRow("a whole name") << QStringLiteral("PÃO DE QUEIJO MINEIRO 500G");
    QTest::newRow("ascii") << QStringLiteral("PAO DE QUEIJO MINEIRO 500G");
}

void TestRecords::productTextsCompareAcrossEncodings()
{
    QFETCH(QString, text);
    // Another text: the last character changed while it is ASCII, else one more at the end.
    const QString other = text.back().unicode() < 0x80 ? text.left(text.size() - 1) + QLatin1Char(text.endsWith(QLatin1Char('x')) ? 'y' : 'x')
                                                       : text + QLatin1Char('x');
    const QByteArray utf8 = text.toUtf8();
    // other goes into codigo_barras so that both texts are stored in the same record.
    const QByteArray body = R"([{"descricao":")" + utf8 + R"(","codigo_barras":")" + other.toUtf8() + R"("}])";
    const RecordList<Prods> list = rules::readAll<Prods>(platform::JsonBytes(body));
    const TextField &stored = list.front()->descricao;
    const TextField &storedOther = list.front()->codigoBarras;
    const TextField owned(text);
    // isStored confirms that the row reader kept descricao in the stored form, which is the case
    // under test.
    QVERIFY(stored.isStored());

    QVERIFY(stored == text);
    QVERIFY(text == stored);
    QVERIFY(stored == QStringView(text));
    QVERIFY(stored == owned && owned == stored);
    // Comparing with a const char* treats the bytes as UTF-8, for both the stored text and the
    // owned one.
    QVERIFY(stored == utf8.constData() && owned == utf8.constData());
    QVERIFY(owned == text);
    QVERIFY(stored != other && storedOther != text && storedOther != stored && storedOther != owned);
    // A stored text must not equal the UTF-8 bytes of a different text.
    QVERIFY(storedOther == other && !(stored == other.toUtf8().constData()));
}

void TestRecords::comandaRangeIsSixtyFourBit_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<bool>("fails");
    QTest::newRow("past 32 bits") << QByteArray(R"({"FAIXA_INICIAL":"2147483648","FAIXA_FINAL":"3000000000"})")
                                  << qint64(2147483648LL) << qint64(3000000000LL) << false;
    QTest::newRow("small") << QByteArray(R"({"FAIXA_INICIAL":"100","FAIXA_FINAL":"199"})") << qint64(100) << qint64(199) << false;
    // "3e9" is not an integer text, and a missing bound fails as well. Both throw FormatError and
    // leave the range at 5 and 6.
    QTest::newRow("not an integer") << QByteArray(R"({"FAIXA_INICIAL":"1","FAIXA_FINAL":"3e9"})") << qint64(5) << qint64(6) << true;
    QTest::newRow("missing bound") << QByteArray(R"({"FAIXA_INICIAL":"1"})") << qint64(5) << qint64(6) << true;
}

void TestRecords::comandaRangeIsSixtyFourBit()
{
    QFETCH(QByteArray, row);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(bool, fails);
    // 5 and 6 are set first, so a failed setFaixa shows as a range left unchanged.
    ConfigService::faixaInicial = 5;
    ConfigService::faixaFinal = 6;
    const PreConfig config = *rules::readAll<PreConfig>(platform::JsonBytes('[' + row + ']')).front();
    if (fails)
        QVERIFY_THROWS_EXCEPTION(platform::FormatError, ConfigService::setFaixa(config));
    else
        ConfigService::setFaixa(config);
    // A bad bound leaves the whole range as it was.
    QCOMPARE(ConfigService::faixaInicial, first);
    QCOMPARE(ConfigService::faixaFinal, last);
}

void TestRecords::writesBackInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("lastKey");
    // Configs writes back 55 keys and Funcs 34, each running from its first key to its last in the
    // record's own order.
    QTest::newRow("configs") << "Configs" << 55 << "COD_CONF" << "COD_VERSAO_ESTRUTURA";
    QTest::newRow("funcs") << "Funcs" << 34 << "COD_FUNC" << "CHK_RESTRICAO";
}

void TestRecords::writesBackInOrder()
{
    QFETCH(QString, kind);
    QFETCH(int, fieldCount);
    QFETCH(QString, firstKey);
    QFETCH(QString, lastKey);

    // A row in reverse key order, with one null: what comes back follows the record's own order.
    const nlohmann::ordered_json empty = kind == u"Configs" ? Configs{}.toJson() : Funcs{}.toJson();
    QCOMPARE(int(empty.size()), fieldCount);
    QCOMPARE(QString::fromStdString(empty.begin().key()), firstKey);
    QCOMPARE(QString::fromStdString((--empty.end()).key()), lastKey);

    nlohmann::ordered_json reversed = nlohmann::ordered_json::object();
    std::vector<std::string> keys;
    for (auto it = empty.begin(); it != empty.end(); ++it)
        keys.push_back(it.key());
    int n = 0;
    // The keys are put back last first with the values v0, v1 and so on, except n == 1, the second
    // key from the end, which gets null. ordered_json keeps this reversed order.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it, ++n)
        reversed[*it] = n == 1 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json("v" + std::to_string(n));
    // The row goes through text, so fromJson reads a parsed JsonValue as it would from a server.
    const JsonValue row = platform::parseJson(platform::toCompactJson(reversed));
    const nlohmann::ordered_json back = kind == u"Configs" ? Configs::fromJson(row).toJson() : Funcs::fromJson(row).toJson();

    std::vector<std::string> backKeys;
    for (auto it = back.begin(); it != back.end(); ++it) {
        backKeys.push_back(it.key());
        // Each value must come back unchanged: a string stays the same string, and the null stays
        // null.
        QCOMPARE(QString::fromStdString(it.value().dump()), QString::fromStdString(reversed[it.key()].dump()));
    }
    QCOMPARE(backKeys, keys);
}

void TestRecords::emptyConfigsIsAllNull()
{
    // An empty Configs writes every field as null, not as an empty string.
    const auto json = Configs{}.toJson();
    for (const auto &item : json.items())
        QVERIFY2(item.value().is_null(), item.key().c_str());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
