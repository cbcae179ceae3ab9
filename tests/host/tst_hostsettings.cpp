// The host's settings store: how stored values of each type read, what a write leaves in the
// file, and a damaged or unwritable settings file.

#include "hosttest.h"
#include "labelprinting.h"
#include "settings.h"
#include "win32/registry.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// Writes the settings file as raw bytes, so rows can hold JSON that is damaged or edited by hand.
void writeRegistryFile(const QByteArray &contents)
{
    QFile file(win32::RegistryFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Reads the settings file back as a JSON object. A missing file, or text that is not a JSON
// object, gives an empty object.
QJsonObject registryFile()
{
    QFile file(win32::RegistryFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestHostSettings : public QObject
{
    Q_OBJECT

private slots:
    void storedValues_data();
    void storedValues();
    void writesKeepTypeAndOtherValues();
    void writeKeepsTheStoredSpelling();
    void damagedFileReadsAsDefaultsAndIsMovedAside();
    void unwritableFolderFailsTheWrite();
};

void TestHostSettings::storedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("bizerba");
    QTest::addColumn<qint32>("secondScreen");
    QTest::addColumn<QString>("layout");

    QTest::newRow("no file") << QByteArray() << false << 0 << QString();
    // Each stored value is an object holding type and data. Any nonzero REG_DWORD turns Bizerba
    // mode on.
    QTest::newRow("DWORD 1") << QByteArray(R"({"Bizerba":{"type":"REG_DWORD","data":1}})") << true << 0 << QString();
    QTest::newRow("DWORD 0") << QByteArray(R"({"Bizerba":{"type":"REG_DWORD","data":0}})") << false << 0 << QString();
    QTest::newRow("DWORD 2") << QByteArray(R"({"Bizerba":{"type":"REG_DWORD","data":2}})") << true << 0 << QString();
    // 0xFFFFFFFF, read as a signed 32-bit DWORD, comes back as -1.
    QTest::newRow("DWORD 0xFFFFFFFF")
        << QByteArray(R"({"Bizerba":{"type":"REG_DWORD","data":4294967295},"SecondScreen":{"type":"REG_DWORD","data":4294967295}})")
        << true << -1 << QString();
    // The type must match what is read: REG_SZ text, and a DWORD whose data is text, both read as
    // missing.
    QTest::newRow("Bizerba as REG_SZ") << QByteArray(R"({"Bizerba":{"type":"REG_SZ","data":"1"}})") << false << 0 << QString();
    QTest::newRow("DWORD with text data") << QByteArray(R"({"Bizerba":{"type":"REG_DWORD","data":"1"}})") << false << 0 << QString();
    // REG_SZ text ends at its first NUL, which is written here as the JSON escape for NUL.
    QTest::newRow("text up to its NUL")
        << QByteArray(R"({"LabelLayout":{"type":"REG_SZ","data":"C:\\l\\a.xml\u0000tail"}})") << false << 0
        << QStringLiteral("C:\\l\\a.xml");
    QTest::newRow("accents survive")
        << QByteArray(R"({"LabelLayout":{"type":"REG_SZ","data":"/etiquetas/pão.bld"}})") << false << 0
        << QStringLiteral("/etiquetas/pão.bld");
    // Only REG_SZ reads as text; REG_EXPAND_SZ is neither expanded nor read.
    QTest::newRow("REG_EXPAND_SZ reads as missing")
        << QByteArray(R"({"LabelLayout":{"type":"REG_EXPAND_SZ","data":"%HOME%\\a.xml"}})") << false << 0 << QString();
    // Entries that are not objects read as missing.
    QTest::newRow("entry not an object") << QByteArray(R"({"Bizerba":1,"LabelLayout":"x"})") << false << 0 << QString();
    // Names match whatever their case, as in the registry.
    QTest::newRow("names edited by hand")
        << QByteArray(R"({"bizerba":{"type":"REG_DWORD","data":1},"SECONDSCREEN":{"type":"REG_DWORD","data":1},)"
                      R"("labellayout":{"type":"REG_SZ","data":"/l/a.xml"}})")
        << true << 1 << QStringLiteral("/l/a.xml");
    // When two spellings exist, the exact one is read, so Bizerba 1 wins over BIZERBA 0.
    QTest::newRow("the exact spelling wins")
        << QByteArray(R"({"BIZERBA":{"type":"REG_DWORD","data":0},"Bizerba":{"type":"REG_DWORD","data":1}})") << true << 0
        << QString();
}

void TestHostSettings::storedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, bizerba);
    QFETCH(qint32, secondScreen);
    QFETCH(QString, layout);

    SupportFolder folder;
    if (!file.isEmpty())
        writeRegistryFile(file);
    QCOMPARE(ReadBizerbaMode(), bizerba);
    QCOMPARE(ReadSettingDword(QStringLiteral("SecondScreen"), 0), secondScreen);
    QCOMPARE(ReadSettingDword(QStringLiteral("LabelLayout"), 7), 7); // never a DWORD here
    QCOMPARE(ReadSettingString(QStringLiteral("LabelLayout")), layout);
    // With no layout text, the layout path falls back to 002-Etiqueta-Limpa.xml in the default
    // layout folder.
    const QString expectedPath = layout.isEmpty() ? DefaultLayoutFolder() + QStringLiteral("/002-Etiqueta-Limpa.xml") : layout;
    QCOMPARE(LabelLayoutPath(), expectedPath);
}

void TestHostSettings::writesKeepTypeAndOtherValues()
{
    SupportFolder folder;
    QVERIFY(WriteBizerbaMode(true));
    QVERIFY(WriteSettingString(QStringLiteral("LabelLayout"), QStringLiteral("/l/ção.xml")));
    QVERIFY(WriteSettingString(QStringLiteral("SecondScreenVideo"), QString()));
    QVERIFY(ReadBizerbaMode());
    QCOMPARE(ReadSettingString(QStringLiteral("LabelLayout")), QStringLiteral("/l/ção.xml"));
    // An empty text is stored, and reads as missing.
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenVideo")), QString());

    // For each write the file holds exactly type and data: Bizerba as REG_DWORD 1, and texts as
    // REG_SZ.
    const QJsonObject stored = registryFile();
    QCOMPARE(stored.value("Bizerba").toObject(), (QJsonObject{{"type", "REG_DWORD"}, {"data", 1}}));
    QCOMPARE(stored.value("LabelLayout").toObject(), (QJsonObject{{"type", "REG_SZ"}, {"data", "/l/ção.xml"}}));
    QCOMPARE(stored.value("SecondScreenVideo").toObject(), (QJsonObject{{"type", "REG_SZ"}, {"data", ""}}));

    // Rewriting one value leaves the others in place.
    QVERIFY(WriteBizerbaMode(false));
    QVERIFY(!ReadBizerbaMode());
    QCOMPARE(ReadSettingString(QStringLiteral("LabelLayout")), QStringLiteral("/l/ção.xml"));
    // Readable and writable by the user only.
    const QFileDevice::Permissions permissions = QFile::permissions(win32::RegistryFilePath());
    QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // 0x0077 covers every group and other permission bit of QFileDevice::Permissions, so none of
    // them may be set.
    QCOMPARE(int(permissions & 0x0077), 0);
}

// A value written under another case is the stored value: it keeps its spelling, and no second
// entry appears beside it.
void TestHostSettings::writeKeepsTheStoredSpelling()
{
    SupportFolder folder;
    writeRegistryFile(R"({"bizerba":{"type":"REG_DWORD","data":1},"secondScreenVideo":{"type":"REG_SZ","data":"/v/a.mp4"}})");
    QVERIFY(WriteBizerbaMode(false));
    QVERIFY(WriteSettingString(QStringLiteral("SecondScreenVideo"), QStringLiteral("/v/b.mp4")));
    QVERIFY(!ReadBizerbaMode());
    QCOMPARE(ReadSettingString(QStringLiteral("SecondScreenVideo")), QStringLiteral("/v/b.mp4"));
    // Comparing the whole file proves that the lower-case names were rewritten in place and that
    // no correctly spelled copy was added.
    QCOMPARE(registryFile(), (QJsonObject{{"bizerba", QJsonObject{{"type", "REG_DWORD"}, {"data", 0}}},
                                          {"secondScreenVideo", QJsonObject{{"type", "REG_SZ"}, {"data", "/v/b.mp4"}}}}));
}

void TestHostSettings::damagedFileReadsAsDefaultsAndIsMovedAside()
{
    SupportFolder folder;
    // Text that is not valid JSON reads as defaults. The next write moves it to a .bad file and
    // starts a new file holding only what was written.
    writeRegistryFile(R"({"Bizerba":{"type":"REG_DWORD","data":1}, broken)");
    QVERIFY(!ReadBizerbaMode());
    QVERIFY(WriteSettingString(QStringLiteral("LabelLayout"), QStringLiteral("/a.xml")));

    QFile aside(win32::RegistryFilePath() + QStringLiteral(".bad"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QVERIFY(aside.readAll().contains("broken"));
    QCOMPARE(registryFile().keys(), QStringList{"LabelLayout"});
    QCOMPARE(ReadSettingString(QStringLiteral("LabelLayout")), QStringLiteral("/a.xml"));
}

void TestHostSettings::unwritableFolderFailsTheWrite()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder below a plain file cannot exist, whoever runs the test.
    qputenv("QUILLO_APP_SUPPORT_DIR", dir.filePath(QStringLiteral("file/support")).toUtf8());
    // Both writes report failure, and the read still gives the default.
    QVERIFY(!WriteBizerbaMode(true));
    QVERIFY(!WriteSettingString(QStringLiteral("LabelLayout"), QStringLiteral("/a.xml")));
    QVERIFY(!ReadBizerbaMode());
    qunsetenv("QUILLO_APP_SUPPORT_DIR");
}

QTEST_GUILESS_MAIN(TestHostSettings)
#include "tst_hostsettings.moc"
