// quillo as a whole program: it loads data/libapp.so beside itself, passes the command line on
// unchanged, opens the main window centred (or, in Bizerba mode, borderless over the monitor),
// answers the "bizerba" channel, and exits 0 after a normal run or 1 when the application cannot
// be started.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folder of prepared cases; each case folder holds its own quillo program and its data folder.
const QString CasesDir = QStringLiteral(HOSTCASES_DIR);

// Runs Qt's offscreen platform with the screens described in a JSON file of the test source
// folder. For example, screenConfig("screen-1920x1080.json") gives
// offscreen:configfile=<source>/screen-1920x1080.json.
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
    void channel_data();
    void channel();
    void customerWindowPlaysAndExitsCleanly();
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

    // The assets line the application prints points into the case's own data folder, beside the
    // program.
    const QString assets = QStringLiteral("assets %1/hostcase-app/data/assets").arg(CasesDir);

    // Qt's own options (-reverse, -style) reach the application too.
    QTest::newRow("arguments pass unchanged")
        << "hostcase-app" << "offscreen"
        << QStringList{"-reverse", "b c", "", "ção", "-style", "fusion"} << false << 0
        << QStringList{"arguments 6", "argument [-reverse]", "argument [b c]", "argument []",
                       "argument [ção]", "argument [-style]", "argument [fusion]", assets,
                       "messenger yes"}
        << QString();
    // The shell adds one byte 0xFF after "a", so the application sees two arguments, the second of
    // them empty.
    QTest::newRow("invalid UTF-8 becomes empty")
        << "hostcase-app" << "offscreen" << QStringList{"a"} << true << 0
        << QStringList{"arguments 2", "argument [a]", "argument []"} << QString();
    QTest::newRow("no arguments") << "hostcase-app" << "offscreen" << QStringList{} << false << 0
                                  << QStringList{"arguments 0", assets} << QString();
    // Centring a 1280x799 window on 1920x1080: (1920 − 1280)/2 = 320, and (1080 − 799)/2 = 140.5
    // is shown as 140.
    QTest::newRow("centred on 1920x1080")
        << "hostcase-app" << screenConfig("screen-1920x1080.json") << QStringList{} << false << 0
        << QStringList{"window [Quillo] 320,140 1280x799 view 1280x799 inside yes"} << QString();
    // A screen smaller than the window puts it at 0,0 at its full size rather than at negative
    // coordinates.
    QTest::newRow("screen smaller than the window")
        << "hostcase-app" << screenConfig("screen-1024x600.json") << QStringList{} << false << 0
        << QStringList{"window [Quillo] 0,0 1280x799 view 1280x799 inside yes"} << QString();
    // --close ends the run through the window closing, and the program must still exit with 0.
    QTest::newRow("closing the window ends the program")
        << "hostcase-app" << "offscreen" << QStringList{"--close"} << false << 0
        << QStringList{"argument [--close]", "window [Quillo]"} << QString();
    // The window paints nothing while the application holds its first frame.
    QTest::newRow("first paint after the first frame")
        << "hostcase-app" << "offscreen" << QStringList{"--hold-frame"} << false << 0
        << QStringList{"painted held=no"} << QString();
    // Without data/libapp.so the program exits with 1, names the missing path on standard error
    // and opens no window.
    QTest::newRow("no application library")
        << "hostcase-nolib" << "offscreen" << QStringList{} << false << 1 << QStringList{}
        << QStringLiteral("não encontrada: %1/hostcase-nolib/data/libapp.so").arg(CasesDir);
    // A library lacking the quillo_entry_main symbol is reported by that name.
    QTest::newRow("no entry point") << "hostcase-noentry" << "offscreen" << QStringList{} << false << 1
                                    << QStringList{} << QStringLiteral("quillo_entry_main");
    // With --fail-entry the application's entry point gives code 1, which is reported as "código
    // 1" with exit code 1.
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
    // The case folders are built beforehand, so a missing program fails here rather than as a
    // start error.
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
    // After 30 seconds the program is killed and waited for, so no process outlives the test.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("quillo did not end");
    }

    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // NormalExit rules out a crash, which could otherwise hide behind the exit code check.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(output + errors));
    const QStringList lines = output.split(QLatin1Char('\n'));
    // Each expected text must begin some output line; the order does not matter here.
    for (const QString &expected : expectedOutput) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const QString &line) { return line.startsWith(expected); });
        QVERIFY2(found, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(expected, output)));
    }
    // A failed start must not have opened a window.
    if (exitCode != 0)
        QVERIFY2(!output.contains(QLatin1String("window [")), qPrintable(output));
    if (!expectedError.isEmpty())
        QVERIFY2(errors.contains(expectedError), qPrintable(errors));
}

// The channel probe of tools/host-demo as the application: its arguments become calls on the
// "bizerba" channel and each reply a line.
void TestHostStartup::channel_data()
{
    QTest::addColumn<bool>("bizerba");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("script"); // the OPOS stand-in's, none when empty
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // in this order, each the start of a line

    const QString screen = screenConfig("screen-1920x1080.json");
    // In Bizerba mode the window starts frameless at 0,0 1920x1079. Turning the mode off restores
    // the centred 1280x799 frame, and turning it on again returns to the frameless one.
    QTest::newRow("Bizerba mode: borderless over the monitor, both ways")
        << true << screen << QByteArray()
        << QStringList{"--call", "getBizerbaMode", "--call", "applyWindowMode", R"({"enabled":false})",
                       "--call", "applyWindowMode", R"({"enabled":true})"}
        << QStringList{"reply getBizerbaMode ok true", "window frameless=1 0,0 1920x1079",
                       "reply applyWindowMode ok null", "window frameless=0 320,140 1280x799",
                       "reply applyWindowMode ok null", "window frameless=1 0,0 1920x1079", "done"};
    QTest::newRow("ordinary window") << false << screen << QByteArray() << QStringList{"--call", "getBizerbaMode"}
                                     << QStringList{"reply getBizerbaMode ok false", "window frameless=0 320,140 1280x799"};
    // The results fit a 1920x1080 screen at scale 1.5, which is 2880x1620 physical pixels: (2880 −
    // 1280)/2 = 800, and (1620 − 799)/2 = 410.5 becomes 410.
    QTest::newRow("dpr 1.5: centred by physical pixels")
        << false << screenConfig("screen-1920x1080-dpr1.5.json") << QByteArray() << QStringList{}
        << QStringList{"window frameless=0 800,410 1280x799"};
    // A script that does not parse registers no controls, so scaleConnect fails just as it does
    // with none.
    QTest::newRow("broken script registers nothing")
        << true << screen << QByteArray("broken {") << QStringList{"--call", "scaleConnect"}
        << QStringList{"reply scaleConnect error scale Falha ao criar objeto da balanca Bizerba: 0x80040154"};
    QTest::newRow("no OPOS controls")
        << true << screen << QByteArray() << QStringList{"--call", "scaleConnect", "--call", "printLabel", "{}"}
        << QStringList{"reply scaleConnect error scale Falha ao criar objeto da balanca Bizerba: 0x80040154",
                       "reply printLabel error printer Falha ao criar objeto da impressora Bizerba: 0x80040154 "
                       "(BizerbaOPOSPrinter64.ocx registrado?)"};
    QTest::newRow("stand-in controls: weight, label, id")
        << true << screen << QByteArray(R"({"weights":["0.750"]})")
        << QStringList{"--call", "scaleConnect", "--call", "scaleReadWeight", "--call", "getHardwareId",
                       "--call", "printLabel", R"({"fields":{"73":"Pão"},"qrField":31,"qrContent":"42"})",
                       "--call", "Disconnect", "--call", "setBizerbaMode", R"({"enabled":false})", "--close"}
        << QStringList{"reply scaleConnect ok null", "reply scaleReadWeight ok 750",
                       "reply getHardwareId ok \"44454C4C-5A00-1035-804C-B2C04F543132\"", "reply printLabel ok null",
                       "reply Disconnect notimplemented", "reply setBizerbaMode ok null", "done"};
}

void TestHostStartup::channel()
{
    QFETCH(bool, bizerba);
    QFETCH(QString, platform);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    // Each row gets its own support folder, with a settings file holding only the Bizerba DWORD.
    QTemporaryDir support;
    QFile registry(support.filePath("host-registry.json"));
    QVERIFY(registry.open(QIODevice::WriteOnly));
    registry.write(QStringLiteral(R"({"Bizerba":{"type":"REG_DWORD","data":%1}})").arg(bizerba ? 1 : 0).toUtf8());
    registry.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("QUILLO_APP_SUPPORT_DIR", support.path());
    // getHardwareId reads the same demo SMBIOS fixture as the hardware id test, hence the same id.
    environment.insert("QUILLO_SMBIOS_DIR", QStringLiteral(HOST_DEMO_SMBIOS_DIR));
    environment.remove("QUILLO_OPOS_SIM");
    if (!script.isEmpty()) {
        QFile file(support.filePath("opos.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        environment.insert("QUILLO_OPOS_SIM", file.fileName());
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QDir(CasesDir).filePath("hostcase-demo/quillo"), arguments);
    QVERIFY(process.waitForStarted());
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("quillo did not end");
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(output + errors));
    // A broken script is reported on standard error and leaves no controls.
    if (script.startsWith("broken"))
        QVERIFY2(errors.contains("[opos-sim] script") && errors.contains("no controls registered"), qPrintable(errors));
    const QStringList lines = output.split('\n');
    // at moves past each match, so the expected lines must appear in this order, and each output
    // line satisfies at most one of them.
    qsizetype at = 0;
    for (const QString &line : expected) {
        while (at < lines.size() && !lines[at].startsWith(line))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(QStringLiteral("missing \"%1\" (in order) in:\n%2").arg(line, output)));
        ++at;
    }
    if (script.contains("weights")) {
        // The first printed label is spooled as an image and a data file under the support folder.
        QVERIFY(QFile::exists(support.filePath("label-spool/label-000001.png")));
        QVERIFY(QFile::exists(support.filePath("label-spool/label-000001.json")));
        // The setting written through the channel reached the settings file.
        QFile stored(support.filePath("host-registry.json"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The match expects the space after the colon that the written settings file holds.
        QVERIFY(stored.readAll().contains("\"data\": 0"));
    }
}

// Bizerba mode with the customer screen on two monitors: the second engine starts, the clip
// plays, the content switches, and closing the main window ends the program cleanly.
void TestHostStartup::customerWindowPlaysAndExitsCleanly()
{
    // The clip is made at build time; without it the test is skipped rather than failed.
    const QString clip = QDir(CasesDir).filePath("hostcase-demo/data/videos/quillo-demo.mp4");
    if (!QFile::exists(clip))
        QSKIP("no demo clip (ffmpeg missing at build time)");
    QTemporaryDir support;
    QFile registry(support.filePath("host-registry.json"));
    QVERIFY(registry.open(QIODevice::WriteOnly));
    // Turns on Bizerba mode and SecondScreen, with the clip as the SecondScreenVideo value.
    registry.write(QStringLiteral(R"({"Bizerba":{"type":"REG_DWORD","data":1},"SecondScreen":{"type":"REG_DWORD","data":1},)"
                                  R"("SecondScreenVideo":{"type":"REG_SZ","data":"%1"}})").arg(clip).toUtf8());
    registry.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The screen layout for this run has two screens.
    environment.insert("QT_QPA_PLATFORM", screenConfig("screens-two.json"));
    environment.remove("QT_MEDIA_BACKEND"); // quillo picks FFmpeg itself
    environment.insert("QUILLO_APP_SUPPORT_DIR", support.path());
    environment.remove("QUILLO_OPOS_SIM");

    QProcess process;
    process.setProcessEnvironment(environment);
    // Calls secondScreenApply, waits 1500 ms, calls secondScreenConsumidos for comanda 12, then
    // secondScreenVideo, and closes. The waits give each step time to take effect before the next.
    process.start(QDir(CasesDir).filePath("hostcase-demo/quillo"),
                  {"--call", "secondScreenApply", "--wait", "1500", "--call", "secondScreenConsumidos",
                   R"({"args":{"comanda":"12"}})", "--wait", "300", "--call", "secondScreenVideo", "--wait", "500",
                   "--close"});
    QVERIFY(process.waitForStarted());
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("quillo did not end");
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(output + errors));
    // Only presence is checked here, not order.
    for (const char *line : {"reply secondScreenApply ok null", "customer page", "reply secondScreenConsumidos ok null",
                             "reply secondScreenVideo ok null", "done"})
        QVERIFY2(output.contains(QLatin1String(line)), qPrintable(output + errors));
}

QTEST_GUILESS_MAIN(TestHostStartup)
#include "tst_hoststartup.moc"
