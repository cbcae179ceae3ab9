// Reading server rows into records: the four key rules (required, nullable, default, any value)
// with missing keys, nulls, wrong JSON kinds and numbers, and the round trip of the records that
// are written back.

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
#include "platform/json.h"

#include <QHash>
#include <QTest>

using platform::JsonValue;
using Fields = QHash<QString, QString>;
Q_DECLARE_METATYPE(Fields)

namespace {

const QString kNull = QStringLiteral("<null>");

QString shown(const NullableText &text)
{
    return text ? *text : kNull;
}

// The fields each case looks at, by record kind.
Fields read(const QString &kind, const JsonValue &row)
{
    if (kind == u"Categorias") {
        const auto r = Categorias::fromJson(row);
        return {{"codCategoria", r.codCategoria}, {"descricao", r.descricao}, {"imagemBase64", shown(r.imagemBase64)}};
    }
    if (kind == u"CmdProds") {
        const auto r = CmdProds::fromJson(row);
        return {{"codProd", r.codProd}, {"acrescimo", r.acrescimo}, {"vlrTotal", r.vlrTotal}};
    }
    if (kind == u"Comanda") {
        const auto r = Comanda::fromJson(row);
        return {{"documento", r.documento}, {"numComanda", r.numComanda}, {"vlrTotal", r.vlrTotal},
                {"mesa", r.mesa}, {"contato", r.contato}, {"qtdeItens", r.qtdeItens}};
    }
    if (kind == u"ProdTara") {
        const auto r = ProdTara::fromJson(row);
        return {{"codProd", r.codProd}, {"vlrTara", r.vlrTara}};
    }
    if (kind == u"Prods") {
        const auto r = Prods::fromJson(row);
        return {{"codProd", r.codProd}, {"descricao", r.descricao}, {"vlrPrecoReal", r.vlrPrecoReal}, {"catDescricao", r.catDescricao}};
    }
    if (kind == u"Barras") {
        const auto r = Barras::fromJson(row);
        return {{"codigoBarras", r.codigoBarras}, {"codProd", r.codProd}};
    }
    if (kind == u"Pre_obs") {
        const auto r = Pre_obs::fromJson(row);
        return {{"codObs", r.codObs}, {"chkAtivo", shown(r.chkAtivo)}};
    }
    if (kind == u"Login") {
        const auto r = Login::fromJson(row);
        return {{"codFunc", r.codFunc}, {"codigo", r.codigo}, {"chkSangrias", r.chkSangrias}, {"codAutorizacao", r.codAutorizacao}};
    }
    if (kind == u"PreConfig") {
        const auto r = PreConfig::fromJson(row);
        return {{"faixaInicial", r.faixaInicial}, {"faixaFinal", r.faixaFinal}};
    }
    if (kind == u"SubDepart") {
        const auto r = SubDepart::fromJson(row);
        return {{"codDepart", r.codDepart}, {"dscSubdepart", r.dscSubdepart}};
    }
    if (kind == u"ItemImp") {
        const auto r = ItemImp::fromJson(row);
        return {{"codImp", r.codImp}};
    }
    if (kind == u"Funcs") {
        const auto r = Funcs::fromJson(row);
        return {{"codFunc", shown(r.codFunc)}, {"nome", shown(r.nome)}, {"senha", shown(r.senha)}};
    }
    if (kind == u"Configs") {
        const auto r = Configs::fromJson(row);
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
    void writesBackInOrder_data();
    void writesBackInOrder();
    void emptyConfigsIsAllNull();
};

void TestRecords::readsRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<Fields>("expected");

    QTest::newRow("categoria with picture") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T","IMAGEM_BASE64":"iVBO"})")
        << Fields{{"codCategoria", "1"}, {"descricao", "PADARIA"}, {"imagemBase64", "iVBO"}};
    QTest::newRow("categoria null picture") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T","IMAGEM_BASE64":null})")
        << Fields{{"imagemBase64", kNull}};
    QTest::newRow("categoria without picture key") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":"PADARIA","ORDEM":"1","CHK_ATIVO":"T"})")
        << Fields{{"imagemBase64", kNull}};

    QTest::newRow("item missing and null give empty") << "CmdProds"
        << QByteArray(R"({"COD_PROD":"101","ACRESCIMO":null})")
        << Fields{{"codProd", "101"}, {"acrescimo", ""}, {"vlrTotal", ""}};

    QTest::newRow("comanda numbers keep their text") << "Comanda"
        << QByteArray(R"({"DOCUMENTO":20240115000123,"NUM_COMANDA":12,"QtdeItens":3,"VLR_TOTAL":12.50,"MESA":"4","CONTATO":"Ana"})")
        << Fields{{"documento", "20240115000123"}, {"numComanda", "12"}, {"qtdeItens", "3"}, {"vlrTotal", "12.50"},
                  {"mesa", "4"}, {"contato", "Ana"}};
    QTest::newRow("comanda missing keys read null") << "Comanda" << QByteArray(R"({"DOCUMENTO":null})")
        << Fields{{"documento", "null"}, {"numComanda", "null"}, {"contato", "null"}, {"mesa", "0"}, {"vlrTotal", "0"}};
    QTest::newRow("comanda total from vlr_preco_total") << "Comanda"
        << QByteArray(R"({"VLR_TOTAL":null,"vlr_preco_total":"7.00","Total":"9.00"})") << Fields{{"vlrTotal", "7.00"}};
    QTest::newRow("comanda total from Total") << "Comanda" << QByteArray(R"({"Total":"9.00"})") << Fields{{"vlrTotal", "9.00"}};
    QTest::newRow("comanda null MESA") << "Comanda" << QByteArray(R"({"MESA":null})") << Fields{{"mesa", "0"}};

    QTest::newRow("tara number keeps decimal text") << "ProdTara" << QByteArray(R"({"cod_prod":"12","vlr_tara":0.150})")
        << Fields{{"codProd", "12"}, {"vlrTara", "0.150"}};
    QTest::newRow("tara missing and null give empty") << "ProdTara" << QByteArray(R"({"vlr_tara":null})")
        << Fields{{"codProd", ""}, {"vlrTara", ""}};

    QTest::newRow("product all text") << "Prods"
        << QByteArray(R"({"cod_prod":"101","descricao":"PÃO FRANCÊS","vlr_preco_real":"43.72","cat_descricao":null})")
        << Fields{{"codProd", "101"}, {"descricao", "PÃO FRANCÊS"}, {"vlrPrecoReal", "43.72"}, {"catDescricao", ""}};
    QTest::newRow("product upper-case keys are not its keys") << "Prods" << QByteArray(R"({"COD_PROD":"101"})")
        << Fields{{"codProd", ""}};

    QTest::newRow("barras missing keys") << "Barras" << QByteArray("{}") << Fields{{"codigoBarras", ""}, {"codProd", ""}};

    QTest::newRow("observation null active flag") << "Pre_obs"
        << QByteArray(R"({"COD_OBS":"1","OBSERVACAO":"SEM CEBOLA","ID_DEPARTAMENTO":"2","CHK_ATIVO":null})")
        << Fields{{"codObs", "1"}, {"chkAtivo", kNull}};
    QTest::newRow("observation missing active flag") << "Pre_obs"
        << QByteArray(R"({"COD_OBS":"1","OBSERVACAO":"SEM CEBOLA","ID_DEPARTAMENTO":"2"})") << Fields{{"chkAtivo", kNull}};

    QTest::newRow("login defaults") << "Login" << QByteArray(R"({"nome":"ANA"})")
        << Fields{{"codFunc", "0"}, {"codigo", "-1"}, {"chkSangrias", "F"}, {"codAutorizacao", "11"}};
    QTest::newRow("login given flag") << "Login" << QByteArray(R"({"cod_func":"7","CHK_SANGRIAS":"T"})")
        << Fields{{"codFunc", "7"}, {"chkSangrias", "T"}};

    QTest::newRow("preconfig range") << "PreConfig" << QByteArray(R"({"FAIXA_INICIAL":"100","FAIXA_FINAL":"199"})")
        << Fields{{"faixaInicial", "100"}, {"faixaFinal", "199"}};

    QTest::newRow("subdepart lower-case keys") << "SubDepart"
        << QByteArray(R"({"cod_depart":"1","cod_subdepart":"13","dsc_subdepart":"PAES","id_subdepartamento":"5"})")
        << Fields{{"codDepart", "1"}, {"dscSubdepart", "PAES"}};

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
    const Fields got = read(kind, platform::parseJson(row));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(got.value(it.key(), QStringLiteral("<absent>")), it.value());
}

void TestRecords::failsRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("key"); // the key the message must name; "" for a row that is no object

    QTest::newRow("required null") << "Categorias"
        << QByteArray(R"({"COD_CATEGORIA":"1","DESCRICAO":null,"ORDEM":"1","CHK_ATIVO":"T"})") << "DESCRICAO";
    QTest::newRow("required missing") << "Pre_obs" << QByteArray(R"({"COD_OBS":"1","OBSERVACAO":"X"})") << "ID_DEPARTAMENTO";
    QTest::newRow("required number") << "ItemImp"
        << QByteArray(R"({"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"1","COD_IMP":3})") << "COD_IMP";
    QTest::newRow("required lower-case missing") << "SubDepart" << QByteArray(R"({"cod_depart":"1"})") << "cod_subdepart";
    QTest::newRow("default number") << "Prods" << QByteArray(R"({"cod_prod":"1","vlr_preco_real":43.72})") << "vlr_preco_real";
    QTest::newRow("default bool") << "Login" << QByteArray(R"({"CHK_SANGRIAS":true})") << "CHK_SANGRIAS";
    QTest::newRow("default object") << "CmdProds" << QByteArray(R"({"OBS":{"a":1}})") << "OBS";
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
    const JsonValue value = platform::parseJson(row);
    try {
        read(kind, value);
        QFAIL("the row was read");
    } catch (const platform::TypeError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("is not a subtype of type")), qPrintable(error.message()));
        if (!key.isEmpty())
            QVERIFY2(error.message().contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(error.message()));
    }
}

void TestRecords::writesBackInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("lastKey");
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
    for (auto it = keys.rbegin(); it != keys.rend(); ++it, ++n)
        reversed[*it] = n == 1 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json("v" + std::to_string(n));
    const JsonValue row = platform::parseJson(platform::toCompactJson(reversed));
    const nlohmann::ordered_json back = kind == u"Configs" ? Configs::fromJson(row).toJson() : Funcs::fromJson(row).toJson();

    std::vector<std::string> backKeys;
    for (auto it = back.begin(); it != back.end(); ++it) {
        backKeys.push_back(it.key());
        QCOMPARE(QString::fromStdString(it.value().dump()), QString::fromStdString(reversed[it.key()].dump()));
    }
    QCOMPARE(backKeys, keys);
}

void TestRecords::emptyConfigsIsAllNull()
{
    const auto json = Configs{}.toJson();
    for (const auto &item : json.items())
        QVERIFY2(item.value().is_null(), item.key().c_str());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
