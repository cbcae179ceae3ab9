// Scale preferences over the preferences store.

#include "../support/scale_reading_support.h"
#include "ball/ball_prefs.h"
#include "platform/async.h"
#include "platform/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each row writes its own preferences file into a temporary folder and loads it through the real
// store.
class TstBallPrefs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the preferences file and makes the store read it afresh.
    void store(const QByteArray &json)
    {
        QFile file(m_dir.path() + QStringLiteral("/preferences.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        // Without reload the store would keep serving the previous file's values.
        platform::Preferences::instance().reload();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the app-support folder at the temporary folder, where store() writes
        // preferences.json.
        qputenv("QUILLO_APP_SUPPORT_DIR", m_dir.path().toUtf8());
    }

    // Resets the in-memory reading values before every test and data row.
    void init() { scaletest::readingDefaults(); }

    void loadClamps_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("esperado"); // intervalo, leituras, tolerancia, histerese
        QTest::newRow("absent keys give defaults") << QByteArray("{}") << QList<int>{500, 3, 5, 20};
        // Each key is raised to its minimum: 100 to 300, 0 to 1, and -3 and -1 to 0.
        QTest::newRow("below range") << QByteArray(R"({"ballIntervaloMs":100,"ballLeiturasEstaveis":0,"ballToleranciaG":-3,"ballHistereseG":-1})")
                                     << QList<int>{300, 1, 0, 0};
        // Each key is lowered to its maximum: 9000 to 3000, 25 to 10, 51 to 50, 500 to 200.
        QTest::newRow("above range") << QByteArray(R"({"ballIntervaloMs":9000,"ballLeiturasEstaveis":25,"ballToleranciaG":51,"ballHistereseG":500})")
                                     << QList<int>{3000, 10, 50, 200};
        QTest::newRow("in range") << QByteArray(R"({"ballIntervaloMs":800,"ballLeiturasEstaveis":4,"ballToleranciaG":2,"ballHistereseG":35})")
                                  << QList<int>{800, 4, 2, 35};
        // A value of another type stops the load there: the first stays read, the rest untouched.
        QTest::newRow("wrong-typed second key") << QByteArray(R"({"ballIntervaloMs":700,"ballLeiturasEstaveis":"4","ballToleranciaG":9,"ballHistereseG":40})")
                                                << QList<int>{700, 7, 7, 7};
        // A number that is not a whole one is of another type too, not a 0 clamped up to 300.
        QTest::newRow("wrong-typed fraction") << QByteArray(R"({"ballIntervaloMs":500.5,"ballLeiturasEstaveis":4})")
                                              << QList<int>{500, 7, 7, 7};
        // 1e12 is refused as another type rather than clamped to 10. The interval before it is
        // read as 800, and leituras keeps its marker 7.
        QTest::newRow("wrong-typed exponent") << QByteArray(R"({"ballIntervaloMs":800,"ballLeiturasEstaveis":1e12})")
                                              << QList<int>{800, 7, 7, 7};
    }

    void loadClamps()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, esperado);
        store(json);
        // Puts a marker of 7 in three fields. Rows not named "wrong" reset them to the defaults
        // again, so only wrong-typed rows keep a 7 in each field the load never reached.
        // intervaloMs keeps what init's readingDefaults left.
        BallLeituraPrefs::leituras = BallLeituraPrefs::toleranciaG = BallLeituraPrefs::histereseG = 7;
        if (!QByteArray(QTest::currentDataTag()).startsWith("wrong"))
            scaletest::readingDefaults();
        // Blocks until the asynchronous load has finished.
        platform::waitFor(BallLeituraPrefs::load());
        QCOMPARE((QList<int>{BallLeituraPrefs::intervaloMs, BallLeituraPrefs::leituras, BallLeituraPrefs::toleranciaG,
                             BallLeituraPrefs::histereseG}),
                 esperado);
    }

    // Out-of-range values are clamped on save: histerese 500 to 200, interval 100 to 300,
    // tolerancia 60 to 50, while leituras 4 stays.
    void saveClampsAndStores()
    {
        store("{}");
        const BallLeituraParams params{.histereseG = 500, .intervaloMs = 100, .leituras = 4, .toleranciaG = 60};
        platform::waitFor(BallLeituraPrefs::save(params));
        QCOMPARE(BallLeituraPrefs::histereseG, 200);
        QCOMPARE(BallLeituraPrefs::intervaloMs, 300);
        QCOMPARE(BallLeituraPrefs::toleranciaG, 50);
        // Rereading the file shows what was written to disk, not only the in-memory values.
        platform::Preferences::instance().reload();
        auto &prefs = platform::Preferences::instance();
        QCOMPARE(prefs.getInt(QStringLiteral("ballHistereseG")), std::optional<qint64>(200));
        QCOMPARE(prefs.getInt(QStringLiteral("ballIntervaloMs")), std::optional<qint64>(300));
        QCOMPARE(prefs.getInt(QStringLiteral("ballLeiturasEstaveis")), std::optional<qint64>(4));
        QCOMPARE(prefs.getInt(QStringLiteral("ballToleranciaG")), std::optional<qint64>(50));
    }

    // Both an absent key and a wrong-typed value load as false. The field is set to true first so
    // the load is seen to overwrite it.
    void ballOn()
    {
        store("{}");
        BallPrefs::ballOn = true;
        platform::waitFor(BallPrefs::load());
        QCOMPARE(BallPrefs::ballOn, false); // absent

        store(R"({"ballOn":"yes"})");
        BallPrefs::ballOn = true;
        platform::waitFor(BallPrefs::load());
        QCOMPARE(BallPrefs::ballOn, false); // wrong type

        // Saves, rereads the file and loads over a false value, which proves true reached the
        // disk.
        platform::waitFor(BallPrefs::save(true));
        QCOMPARE(BallPrefs::ballOn, true);
        platform::Preferences::instance().reload();
        BallPrefs::ballOn = false;
        platform::waitFor(BallPrefs::load());
        QCOMPARE(BallPrefs::ballOn, true);
    }

    // getInt fails on text, yet contains still sees the key, so a wrong type is told apart from an
    // absent key.
    void containsTellsWrongTypeFromAbsent()
    {
        store(R"({"n":"text"})");
        auto &prefs = platform::Preferences::instance();
        QVERIFY(!prefs.getInt(QStringLiteral("n")));
        QVERIFY(prefs.contains(QStringLiteral("n")));
        QVERIFY(!prefs.contains(QStringLiteral("absent")));
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(TstBallPrefs)
#include "tst_ball_prefs.moc"
