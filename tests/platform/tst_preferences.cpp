// The preferences store over its file: what a damaged file leaves behind, and numbers that are
// not whole ones.

#include "platform/console.h"
#include "platform/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using platform::Preferences;

// Each test writes the preferences file itself and reloads the shared Preferences instance over
// it, inside a temporary directory.
class TestPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path() const { return m_dir.path() + QStringLiteral("/preferences.json"); }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void store(const QByteArray &content)
    {
        // Removes any .bad copy left by an earlier test, so each check sees only the copy its own
        // content made.
        QFile::remove(path() + QStringLiteral(".bad"));
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Preferences::instance() is shared by every test and still holds the previous file's
        // content until it reloads.
        Preferences::instance().reload();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before any test touches Preferences, so the store reads and writes path() inside the
        // temporary directory.
        qputenv("QUILLO_APP_SUPPORT_DIR", m_dir.path().toUtf8());
    }

    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << QByteArray("{\"nfc_comanda_mappings\":\"{\\\"04A1\\\":\\\"12\\\"}\",\"selectedPrinter");
        QTest::newRow("not an object") << QByteArray(R"(["ballOn",true])");
        // An empty file counts as damaged too.
        QTest::newRow("empty") << QByteArray();
    }

    // The store starts empty, and the first write after it must not take the damaged file's
    // contents with it.
    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        store(content);
        platform::ConsoleCapture console;
        auto &prefs = Preferences::instance();
        QVERIFY(!prefs.contains(QStringLiteral("ballOn")));
        QVERIFY(console.anyContains(QStringLiteral("[Preferences] arquivo de preferências ilegível, guardado em ") + path()
                                    + QStringLiteral(".bad")));
        QVERIFY(prefs.setBool(QStringLiteral("ballOn"), true));
        // The first write keeps the damaged bytes unchanged in .bad and writes only the new key to
        // the file.
        QCOMPARE(read(path() + QStringLiteral(".bad")), content);
        QCOMPARE(read(path()), QByteArray(R"({"ballOn":true})"));
        prefs.reload();
        QCOMPARE(prefs.getBool(QStringLiteral("ballOn")), std::optional<bool>(true));
    }

    void readableFileLeavesNoCopy()
    {
        store(R"({"ballOn":false})");
        QVERIFY(Preferences::instance().setBool(QStringLiteral("ballOn"), true));
        QVERIFY(!QFile::exists(path() + QStringLiteral(".bad")));
    }

    // A number that is not a whole one is no integer (an integer reader sees another type) and
    // comes back from a write as the same number.
    void numbersKeepTheirKind()
    {
        // a is a fraction, b has a whole value but is written with an exponent, c is a whole
        // number too large for 32 bits, and d is negative.
        store(R"({"a":500.5,"b":1e12,"c":20240115000123,"d":-3})");
        auto &prefs = Preferences::instance();
        QVERIFY(prefs.contains(QStringLiteral("a")));
        QCOMPARE(prefs.getInt(QStringLiteral("a")), std::nullopt);
        // 1e12 reads as a float, so getInt refuses it even though its value is whole.
        QCOMPARE(prefs.getInt(QStringLiteral("b")), std::nullopt);
        QCOMPARE(prefs.getInt(QStringLiteral("c")), std::optional<qint64>(20240115000123));
        QCOMPARE(prefs.getInt(QStringLiteral("d")), std::optional<qint64>(-3));
        // Writing another key rewrites the whole file; nlohmann then parses it to check the kind
        // of each number.
        QVERIFY(prefs.setString(QStringLiteral("e"), QStringLiteral("x")));
        const auto written = nlohmann::json::parse(read(path()).toStdString());
        QVERIFY(written["a"].is_number_float());
        QCOMPARE(written["a"].get<double>(), 500.5);
        QVERIFY(written["b"].is_number_float());
        QCOMPARE(written["b"].get<double>(), 1e12);
        QCOMPARE(written["c"].get<qint64>(), qint64(20240115000123));
        prefs.reload();
        QCOMPARE(prefs.getInt(QStringLiteral("b")), std::nullopt);
        QVERIFY(prefs.contains(QStringLiteral("b")));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
