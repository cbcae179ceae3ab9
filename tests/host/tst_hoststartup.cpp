// quillo as a whole program: it loads data/libapp.so beside itself, passes the command line on
// unchanged, opens the main window centred, and exits 0 after a normal run or 1 when the
// application cannot be started.

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

const QString CasesDir = QStringLiteral(HOSTCASES_DIR);

QString screenConfig(const char *name)
{
    return QStringLiteral("offscreen:configfile=%1/%2").arg(QStringLiteral(HOST_TEST_SOURCE_DIR), QLatin1String(name));
}

} // namespace

class TestHostStartup : public QObject
{
    Q_OBJECT

private slots:
    void startup_data();
    void startup();
};

void TestHostStartup::startup_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("invalidUtf8Argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expectedOutput");
    QTest::addColumn<QString>("expectedError");

    const QString assets = QStringLiteral("assets %1/hostcase-app/data/assets").arg(CasesDir);

    // Qt's own options (-reverse, -style) reach the application too.
    QTest::newRow("arguments pass unchanged")
        << "hostcase-app" << "offscreen"
        << QStringList{"-reverse", "b c", "", "ção", "-style", "fusion"} << false << 0
        << QStringList{"arguments 6", "argument [-reverse]", "argument [b c]", "argument []",
                       "argument [ção]", "argument [-style]", "argument [fusion]", assets,
                       "messenger yes"}
        << QString();
    QTest::newRow("invalid UTF-8 becomes empty")
        << "hostcase-app" << "offscreen" << QStringList{"a"} << true << 0
        << QStringList{"arguments 2", "argument [a]", "argument []"} << QString();
    QTest::newRow("no arguments") << "hostcase-app" << "offscreen" << QStringList{} << false << 0
                                  << QStringList{"arguments 0", assets} << QString();
    QTest::newRow("centred on 1920x1080")
        << "hostcase-app" << screenConfig("screen-1920x1080.json") << QStringList{} << false << 0
        << QStringList{"window [Quillo] 320,140 1280x799 view 1280x799 inside yes"} << QString();
    QTest::newRow("screen smaller than the window")
        << "hostcase-app" << screenConfig("screen-1024x600.json") << QStringList{} << false << 0
        << QStringList{"window [Quillo] 0,0 1280x799 view 1280x799 inside yes"} << QString();
    QTest::newRow("closing the window ends the program")
        << "hostcase-app" << "offscreen" << QStringList{"--close"} << false << 0
        << QStringList{"argument [--close]", "window [Quillo]"} << QString();
    QTest::newRow("no application library")
        << "hostcase-nolib" << "offscreen" << QStringList{} << false << 1 << QStringList{}
        << QStringLiteral("não encontrada: %1/hostcase-nolib/data/libapp.so").arg(CasesDir);
    QTest::newRow("no entry point") << "hostcase-noentry" << "offscreen" << QStringList{} << false << 1
                                    << QStringList{} << QStringLiteral("quillo_entry_main");
    QTest::newRow("entry point refuses") << "hostcase-app" << "offscreen" << QStringList{"--fail-entry"}
                                         << false << 1 << QStringList{} << QStringLiteral("código 1");
}

void TestHostStartup::startup()
{
    QFETCH(QString, folder);
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    QFETCH(bool, invalidUtf8Argument);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expectedOutput);
    QFETCH(QString, expectedError);

    const QString program = QDir(CasesDir).filePath(folder + QStringLiteral("/quillo"));
    QVERIFY(QFileInfo(program).isExecutable());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    process.setProcessEnvironment(environment);
    if (invalidUtf8Argument) {
        // QProcess only passes valid text; the shell appends the byte 0xFF as the last argument.
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{"-c", "exec \"$0\" \"$@\" \"$(printf '\\377')\"", program} + arguments);
    } else {
        process.start(program, arguments);
    }
    QVERIFY(process.waitForStarted());
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("quillo did not end");
    }

    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(output + errors));
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &expected : expectedOutput) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const QString &line) { return line.startsWith(expected); });
        QVERIFY2(found, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(expected, output)));
    }
    if (exitCode != 0)
        QVERIFY2(!output.contains(QLatin1String("window [")), qPrintable(output));
    if (!expectedError.isEmpty())
        QVERIFY2(errors.contains(expectedError), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestHostStartup)
#include "tst_hoststartup.moc"
