// The terminal's files in the documents folder: the configuration record "infoReg", the local
// options "configs" (read and written) and LocalFiles itself.

#include "BaseConfigs/host_config.h"
#include "core/services/config_dp.h"
#include "core/services/local_options.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "utils/local_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the terminal's files in the documents folder, with QUILLO_DOCUMENTS_DIR aimed at a
// temporary folder that is emptied of files before each test. put writes name.json with the given
// bytes, or no file at all when handed this kNoFile marker, which the data tables use for a
// missing file. The configuration record is read by ConfigDp into the HostConfig statics and
// ballBlue, and each read is judged by its return value, those statics and a console line. The
// local options are read by lerConfigsLocais and written by salvarConfigsLocais, then compared
// through options() as eleven strings. LocalFiles is checked for how its writer creates and
// replaces files and for readData2's "erro" fallback.
const QByteArray kNoFile = QByteArrayLiteral("<no file>");

// The eleven options in file order; booleans as T/F.
QStringList options()
{
    const auto b = [](bool v) { return v ? QStringLiteral("T") : QStringLiteral("F"); };
    // options() reads the statics after a call. The comparison therefore shows which options were
    // overwritten and which kept the values setNonDefaultOptions gave them.
    return {b(HostConfig::taxa), b(HostConfig::usaTaxaServico), b(HostConfig::identificaVendedor), b(HostConfig::vendedorSempre),
            HostConfig::lista, b(HostConfig::sBio), b(HostConfig::impAtiva), b(HostConfig::bloqueDigit),
            b(HostConfig::notShowKds), b(HostConfig::loginCodBarras), b(HostConfig::nfcAtivo)};
}

// Every option away from its default, so that a default that is applied shows.
void setNonDefaultOptions()
{
    // The chained assignment sets the first four options to true. impAtiva is the only option set
    // to false here, because its default, per kDefaults, is true.
    HostConfig::taxa = HostConfig::usaTaxaServico = HostConfig::identificaVendedor = HostConfig::vendedorSempre = true;
    HostConfig::lista = QStringLiteral("9");
    HostConfig::sBio = true;
    HostConfig::impAtiva = false;
    HostConfig::bloqueDigit = HostConfig::notShowKds = HostConfig::loginCodBarras = HostConfig::nfcAtivo = true;
}

// kNonDefault is what options() prints after setNonDefaultOptions, and kDefaults is what reading
// {} produces. Each splits on single spaces into eleven entries.
const QStringList kNonDefault = QString("T T T T 9 T F T T T T").split(' ');
const QStringList kDefaults = QString("F F F F 1 F T F F F F").split(' ');

} // namespace

class TestLocalFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void readsConfigurationRecord_data();
    void readsConfigurationRecord();
    void readsLocalOptions_data();
    void readsLocalOptions();
    void writesLocalOptions();
    void writerCreatesFolderAndReplacesWhole();
    void writeFailureReachesCaller();
    void readData2FailsSoftly_data();
    void readData2FailsSoftly();

private:
    void put(const QString &name, const QByteArray &content);
    QTemporaryDir m_dir;
};

void TestLocalFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The variable is set here and again in init, because writerCreatesFolderAndReplacesWhole
    // points it at a subfolder and the tests after it must see the temporary folder again.
    qputenv("QUILLO_DOCUMENTS_DIR", m_dir.path().toUtf8());
}

void TestLocalFiles::init()
{
    qputenv("QUILLO_DOCUMENTS_DIR", m_dir.path().toUtf8());
    // Only files are removed and a directory would stay, which is why writeFailureReachesCaller
    // deletes its own configs.json folder.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

void TestLocalFiles::put(const QString &name, const QByteArray &content)
{
    // kNoFile writes nothing, so the reader finds no file at all. An empty QByteArray, by
    // contrast, creates an empty file.
    if (content == kNoFile)
        return;
    QFile file(m_dir.filePath(name + QStringLiteral(".json")));
    // A failing QVERIFY here records the failure and returns from put only; the test itself goes
    // on and fails on the missing content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestLocalFiles::readsConfigurationRecord_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    // CNPJ, hostname, banco, ballBlue, balancaMac after the read; statics start as
    // "oldcnpj", "old:1", "OLD", true, "oldmac".
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("line");

    // old lists the values readsConfigurationRecord gives the statics before the read. The rows
    // whose read fails expect them unchanged.
    const QStringList old{"oldcnpj", "old:1", "OLD", "T", "oldmac"};
    QTest::newRow("no file") << kNoFile << false << old << "Cache de configuração não encontrado ou inválido: ";
    // An empty file and an unreadable one both return false. They are told apart only by the
    // console line.
    QTest::newRow("empty file") << QByteArray() << false << old << "Inicialização de serviços cancelada. Nenhuma configuração disponível.";
    QTest::newRow("the text erro") << QByteArray("erro") << false << old << "Cache de configuração não encontrado ou inválido: ";
    QTest::newRow("not an object") << QByteArray("[1,2]") << false << old << "Cache de configuração não encontrado ou inválido: ";
    QTest::newRow("damaged") << QByteArray("{\"banco\":") << false << old << "Cache de configuração não encontrado ou inválido: ";
    QTest::newRow("full record")
        << QByteArray(R"({"cnpjPrincipal":"111","cnpj":"222","enderecoServer":"10.0.0.5:8080","banco":"LJ2","balancaTipo":"B","balancaMac":"AA:BB"})")
        << true << QStringList{"111", "10.0.0.5:8080", "LJ2", "T", "AA:BB"} << "Configuração carregada com sucesso do cache local.";
    // {} counts as a good read and sets every field to the reader's default: banco becomes "T" and
    // ballBlue false. Missing keys are not kept as they were.
    QTest::newRow("empty object gives reader defaults") << QByteArray("{}") << true << QStringList{"", "", "T", "F", ""}
        << "[ConfigDp] HostConfig.banco definido: T";
    // A null cnpjPrincipal makes CNPJ fall back to cnpj.
    QTest::newRow("null principal uses cnpj") << QByteArray(R"({"cnpjPrincipal":null,"cnpj":"222"})") << true
        << QStringList{"222", "", "T", "F", ""} << "[ConfigDp] HostConfig.CNPJ definido: 222";
    // A number given for the server address is taken as its text.
    QTest::newRow("server as a number") << QByteArray(R"({"enderecoServer":192})") << true << QStringList{"", "192", "T", "F", ""}
        << "[ConfigDp] HostConfig.hostname definido: 192";
    // Only an upper-case B sets ballBlue, as the full record shows. A lower-case b leaves it
    // false, the same as a missing balancaTipo.
    QTest::newRow("lower-case b is serial") << QByteArray(R"({"balancaTipo":"b"})") << true << QStringList{"", "", "T", "F", ""}
        << "Configuração carregada. Inicializando serviços do app.";
    // A key of the wrong type stops the read there, yet the read still returns true. cnpj and
    // enderecoServer, which come before banco, are already taken; banco, ballBlue and balancaMac
    // keep their old values, and the logged error names the key.
    QTest::newRow("wrong type keeps what came before")
        << QByteArray(R"({"cnpj":"333","enderecoServer":"h:2","banco":5,"balancaTipo":"S","balancaMac":"CC"})") << true
        << QStringList{"333", "h:2", "OLD", "T", "oldmac"} << "O seguinte erro ocorreu ao popular o mapa: type 'int' is not a subtype of type 'String?' (chave \"banco\")";
}

void TestLocalFiles::readsConfigurationRecord()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QFETCH(QStringList, expected);
    QFETCH(QString, line);

    // These are set before every row, so a field the read leaves alone shows up as its old value.
    HostConfig::CNPJ = "oldcnpj";
    HostConfig::hostname = "old:1";
    HostConfig::banco = "OLD";
    ballBlue = true;
    HostConfig::balancaMac = "oldmac";
    put(QStringLiteral("infoReg"), content);

    platform::ConsoleCapture console;
    QCOMPARE(ConfigDp().initializeConfigurations(), read);
    QCOMPARE((QStringList{HostConfig::CNPJ, HostConfig::hostname, HostConfig::banco, ballBlue ? "T" : "F", HostConfig::balancaMac}), expected);
    // The whole console output goes into the failure message, so a mismatched line can be seen.
    QVERIFY2(console.anyContains(line), qPrintable(console.lines().join('\n')));
}

void TestLocalFiles::readsLocalOptions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("expected");

    // A missing file and a file holding just the text erro both keep every option and raise
    // nothing.
    QTest::newRow("no file keeps everything") << kNoFile << "" << kNonDefault;
    QTest::newRow("the text erro is no file") << QByteArray("erro") << "" << kNonDefault;
    // Both {} and a row of nulls apply the defaults to all eleven options, not only to the keys
    // given.
    QTest::newRow("empty object gives defaults") << QByteArray("{}") << "" << kDefaults;
    QTest::newRow("nulls give defaults") << QByteArray(R"({"lista":null,"impAtiva":null,"taxa":null})") << "" << kDefaults;
    QTest::newRow("every key")
        << QByteArray(R"({"taxa":true,"usaTaxaServico":true,"identificaVendedor":false,"vendedorSempre":false,"lista":"3","sBio":false,"impAtiva":false,"bloqueDigit":true,"notShowKds":false,"loginCodBarras":true,"nfcAtivo":true})")
        << "" << QString("T T F F 3 F F T F T T").split(' ');
    // An empty file is a FormatError, unlike a missing one. A parse failure changes no option.
    QTest::newRow("empty file") << QByteArray() << "FormatError" << kNonDefault;
    QTest::newRow("not json") << QByteArray("{taxa:true") << "FormatError" << kNonDefault;
    QTest::newRow("not an object") << QByteArray("[true]") << "TypeError" << kNonDefault;
    // Keys are applied in file order until a bad one. Here taxa false is taken, usaTaxaServico
    // "sim" throws TypeError, and every later option keeps its non-default value.
    QTest::newRow("wrong type after a good key") << QByteArray(R"({"taxa":false,"usaTaxaServico":"sim"})") << "TypeError"
        << QString("F T T T 9 T F T T T T").split(' ');
    // The four options before lista in file order are missing, so they have already taken their
    // defaults (F F F F). lista 2 then throws because it must be text, and lista and everything
    // after it keep their values.
    QTest::newRow("lista as a number") << QByteArray(R"({"lista":2})") << "TypeError" << QString("F F F F 9 T F T T T T").split(' ');
}

void TestLocalFiles::readsLocalOptions()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, failure);
    QFETCH(QStringList, expected);

    setNonDefaultOptions();
    put(QStringLiteral("configs"), content);
    // failureOf gives the name of the exception thrown, or an empty string when lerConfigsLocais
    // returns normally.
    QCOMPARE(datatest::failureOf([] { lerConfigsLocais(); }), failure);
    QCOMPARE(options(), expected);
}

void TestLocalFiles::writesLocalOptions()
{
    HostConfig::taxa = true;
    HostConfig::usaTaxaServico = false;      // no service fee: no fee on new items either
    HostConfig::identificaVendedor = false;  // no identification: no asking every time
    HostConfig::vendedorSempre = true;
    HostConfig::lista = QStringLiteral("4");
    HostConfig::sBio = true;                 // fingerprint only: no badges
    HostConfig::loginCodBarras = true;
    HostConfig::impAtiva = true;
    HostConfig::bloqueDigit = false;
    HostConfig::notShowKds = true;
    HostConfig::nfcAtivo = false;

    // The writer reconciles dependent options before saving. taxa and vendedorSempre follow
    // usaTaxaServico and identificaVendedor being false, and loginCodBarras follows sBio, so three
    // of the values set true above are written as false.
    salvarConfigsLocais();
    QFile file(m_dir.filePath(QStringLiteral("configs.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected bytes fix both the key order and the compact form, with lista written as text.
    QCOMPARE(file.readAll(),
             QByteArray(R"({"taxa":false,"usaTaxaServico":false,"identificaVendedor":false,"vendedorSempre":false,"lista":"4","sBio":true,"impAtiva":true,"bloqueDigit":false,"notShowKds":true,"loginCodBarras":false,"nfcAtivo":false})"));

    // What was written reads back to the same options.
    const QStringList written = options();
    // For this comparison to pass, salvarConfigsLocais must also leave the statics as it wrote
    // them: the file says taxa false, while taxa was set true above.
    setNonDefaultOptions();
    lerConfigsLocais();
    QCOMPARE(options(), written);
}

void TestLocalFiles::writerCreatesFolderAndReplacesWhole()
{
    // The folder is two levels below the temporary one and absent at the start, so saveTempFile
    // has to create the whole path.
    const QString folder = m_dir.filePath(QStringLiteral("novo/Documentos"));
    qputenv("QUILLO_DOCUMENTS_DIR", folder.toUtf8());

    LocalFiles files;
    // The long value is written first and the short one second. readData2 must return exactly the
    // short record, which shows the second save replaced the whole file.
    files.saveTempFile({{"ballSerial", "COM3-com-um-nome-bem-comprido"}}, QStringLiteral("ball"));
    const QString path = files.saveTempFile({{"ballSerial", ""}}, QStringLiteral("ball"));
    // saveTempFile returns the full path: the folder, then the name with .json added.
    QCOMPARE(path, folder + QStringLiteral("/ball.json"));
    QCOMPARE(files.readData2(QStringLiteral("ball")), QStringLiteral(R"({"ballSerial":""})"));
    // Nothing but the file itself is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ball.json")});
}

void TestLocalFiles::writeFailureReachesCaller()
{
    // A folder where the file should be: the write cannot happen and says so.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("configs.json")));
    // salvarConfigsLocais reports the failed write to its caller as AppError.
    QCOMPARE(datatest::failureOf([] { salvarConfigsLocais(); }), QStringLiteral("AppError"));
    // The folder is removed here because init deletes only files.
    QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("configs.json")));
}

void TestLocalFiles::readData2FailsSoftly_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // readData2 does not raise in these cases. A missing file and bytes that are not valid UTF-8
    // both give the text "erro", and only then is something containing erro printed.
    QTest::newRow("missing") << kNoFile << "erro";
    QTest::newRow("not utf-8") << QByteArray("{\"a\":\"\xe3o\"}") << "erro";
    QTest::newRow("utf-8") << QByteArray("{\"a\":\"p\xc3\xa3o\"}") << QString::fromUtf8("{\"a\":\"p\xc3\xa3o\"}");
}

void TestLocalFiles::readData2FailsSoftly()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    put(QStringLiteral("ball"), content);
    platform::ConsoleCapture console;
    QCOMPARE(LocalFiles().readData2(QStringLiteral("ball")), expected);
    QCOMPARE(console.contains(QStringLiteral("erro")), expected == u"erro");
}

QTEST_GUILESS_MAIN(TestLocalFiles)
#include "tst_local_files.moc"
