// The fingerprint service against the host's fake readers (host/pos_printer), through the real
// codec: the fallback from the iDBio to the Nitgen, a Nitgen that only knows what was loaded into
// it, a late answer, the control socket the demo drives, and what never reaches any log.

#include "scan_test_support.h"

#include "core/repositories/func_repository.h"
#include "core/services/bio_service.h"
#include "core/services/pos_printer_channel.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/manual_clock.h"

#include <fake_devices/device_control.h>
#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>
#include <pos_printer_standin.h>

#include <QProcess>
#include <QtTest>

namespace {

std::shared_ptr<const Funcs> employee(QString code, QString senha)
{
    Funcs f;
    f.codFunc = code;
    f.nome = QStringLiteral("Func ") + code;
    f.senha = senha;
    return std::make_shared<const Funcs>(f);
}

QCoro::Task<> enroll(qint64 code, QString fingerprint)
{
    BioService bio;
    co_await bio.addDigitalAvailableReader(code, std::move(fingerprint));
}

QCoro::Task<> identify(platform::ScreenContext *context, std::shared_ptr<bool> done)
{
    BioService bio;
    co_await bio.getUser(*context);
    *done = true;
}

// Every Qt log line (the host's stand-in logs there) while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static inline QStringList s_lines;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestFingerprintFakes : public QObject
{
    Q_OBJECT

    platform::ManualClock m_clock;
    std::shared_ptr<scantest::RecordingRoutes> m_routes;
    std::unique_ptr<engine::InProcessMessenger> m_messenger;
    std::shared_ptr<pos_printer::FingerprintFakes> m_readers;

    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // Starts getUser and moves the clock past its one-second wait, up to the reader's capture.
    std::shared_ptr<bool> startIdentification(scantest::RecordingContext &context)
    {
        auto done = std::make_shared<bool>(false);
        platform::spawnEffect([&] { return identify(&context, done); });
        m_clock.advance(1000);
        for (int i = 0; i < 200 && m_readers->waitingCaptures() + m_readers->hungCaptures() == 0 && !*done; ++i)
            QCoreApplication::processEvents();
        return done;
    }

    // One identification with `finger` (and the template it matches, if given) on the reader.
    bool identifyWith(const QString &finger, const std::optional<QString> &fingerprintTemplate = std::nullopt)
    {
        scantest::RecordingContext context;
        const auto done = startIdentification(context);
        if (m_readers->presentFinger(finger, fingerprintTemplate) != 1)
            return false;
        for (int i = 0; i < 200 && !*done; ++i)
            QCoreApplication::processEvents();
        return *done;
    }

private slots:
    void init()
    {
        platform::Clock::setInstance(&m_clock);
        BioService::reset();
        m_routes = std::make_shared<scantest::RecordingRoutes>();
        OrderRoutes::install(m_routes);
        m_messenger = std::make_unique<engine::InProcessMessenger>();
        m_readers = std::make_shared<pos_printer::FingerprintFakes>();
        pos_printer::StandIn::install(m_messenger->hostEnd(), QString(), m_readers);
        PosPrinterChannel::install(std::make_shared<PosPrinterChannel>(
            std::make_shared<engine::MethodChannel>(m_messenger->appEnd(), PosPrinterChannel::kName)));
        FuncRepository::funcsList.replace(RecordList<Funcs>{employee("1", "senha-um"), employee("2", "senha-dois")});
    }
    void cleanup()
    {
        // Captures a test left waiting or hung end now, while their channel still exists: a
        // coroutine resumed after its messenger is gone would call through a dead channel.
        m_readers->captureMode = pos_printer::FingerprintFakes::CaptureMode::Fail;
        m_readers->presentFinger(QStringLiteral("unknown"));
        m_readers->setIdbioPresent(false);
        settle();
        PosPrinterChannel::install(nullptr);
        m_messenger.reset();
        m_readers.reset();
        OrderRoutes::install(nullptr);
        platform::Clock::setInstance(nullptr);
        BioService::reset();
    }

    void readerInUse_data()
    {
        QTest::addColumn<bool>("idbio");
        QTest::addColumn<QString>("finger");
        QTest::addColumn<QString>("codFun");
        QTest::addColumn<QString>("capture");
        QTest::newRow("iDBio, enrolled") << true << "1" << "1" << "idbioCapture";
        QTest::newRow("iDBio, unknown finger") << true << "unknown" << "-1" << "idbioCapture";
        QTest::newRow("no iDBio: Nitgen, enrolled") << false << "2" << "2" << "biometriaCapture";
        QTest::newRow("no iDBio: Nitgen, never enrolled") << false << "7" << "-1" << "biometriaCapture";
    }
    void readerInUse()
    {
        QFETCH(bool, idbio);
        QFETCH(QString, finger);
        QFETCH(QString, codFun);
        QFETCH(QString, capture);
        m_readers->setIdbioPresent(idbio);
        datatest::run(enroll(1, QStringLiteral("TPL-1")));
        datatest::run(enroll(2, QStringLiteral("TPL-2")));
        // Templates go to the reader that is there, and only to it.
        QCOMPARE(m_readers->idbioMemory().size(), size_t(idbio ? 2 : 0));
        QCOMPARE(m_readers->nitgenMemory().size(), size_t(idbio ? 0 : 2));
        m_readers->calls.clear();
        QVERIFY(identifyWith(finger));
        QCOMPARE(BioService::codFun, codFun);
        QVERIFY(m_readers->calls.contains(capture));
        QCOMPARE(m_routes->lastDialog->closes, 1);
    }

    // The iDBio unplugged after enrolment: presence says no, the capture goes to the Nitgen, which
    // must be loaded from the cache first.
    void unpluggedIdbioFallsBackToNitgen()
    {
        datatest::run(enroll(1, QStringLiteral("TPL-1")));
        QCOMPARE(m_readers->nitgenMemory().size(), size_t(0));
        m_readers->setIdbioPresent(false);
        m_readers->calls.clear();
        platform::ConsoleCapture console;
        QVERIFY(identifyWith(QStringLiteral("1")));
        QCOMPARE(BioService::codFun, QStringLiteral("1"));
        QCOMPARE(m_readers->calls, (QStringList{"idbioIsConnected", "biometriaInsertBio", "biometriaCapture"}));
        QVERIFY(console.contains("[Biometria] Leitor ativo: Nitgen"));
    }

    // A re-enrolled finger presents its new template. Enrolled while the iDBio was plugged in, the
    // new template reached only the iDBio; with the iDBio gone the Nitgen must be loaded again, so a
    // reload skipped after the replacement really fails.
    void replacedTemplateIsReloaded()
    {
        m_readers->setIdbioPresent(false);
        datatest::run(enroll(1, QStringLiteral("OLD")));
        QVERIFY(identifyWith(QStringLiteral("1"), QStringLiteral("OLD")));
        QCOMPARE(BioService::codFun, QStringLiteral("1"));
        QVERIFY(BioService::templatesLoaded);

        m_readers->setIdbioPresent(true);
        datatest::run(enroll(1, QStringLiteral("NEW")));
        QVERIFY(!BioService::templatesLoaded);
        QCOMPARE(m_readers->idbioMemory().at(1), QStringLiteral("NEW"));
        QCOMPARE(m_readers->nitgenMemory().at(1), QStringLiteral("OLD"));
        m_readers->setIdbioPresent(false);
        m_readers->calls.clear();
        QVERIFY(identifyWith(QStringLiteral("1"), QStringLiteral("NEW")));
        QCOMPARE(BioService::codFun, QStringLiteral("1"));
        QCOMPARE(m_readers->calls.count("biometriaInsertBio"), 1);
        QCOMPARE(m_readers->nitgenMemory().at(1), QStringLiteral("NEW"));

        // The same with the reload skipped: the reader still holds NEW and does not know NEWER.
        m_readers->setIdbioPresent(true);
        datatest::run(enroll(1, QStringLiteral("NEWER")));
        m_readers->setIdbioPresent(false);
        BioService::templatesLoaded = true;
        QVERIFY(identifyWith(QStringLiteral("1"), QStringLiteral("NEWER")));
        QCOMPARE(BioService::codFun, QStringLiteral("-1"));
    }

    void lateAnswerClosesNothing()
    {
        datatest::run(enroll(1, QStringLiteral("TPL-1")));
        scantest::RecordingContext context;
        const auto done = startIdentification(context);
        QCOMPARE(m_readers->waitingCaptures(), 1);
        // The user gives up; getUser ends without a result.
        m_routes->lastDialog->close();
        settle();
        QVERIFY(*done);
        QCOMPARE(m_readers->presentFinger(QStringLiteral("1")), 1);
        settle();
        QCOMPARE(BioService::codFun, QString());
        QCOMPARE(BioService::senha, QString());
        QCOMPARE(m_routes->lastDialog->closes, 1);
        QVERIFY(context.titles.isEmpty());
    }

    void failingAndHungCapturesLeaveTheDialogOpen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("fails") << int(pos_printer::FingerprintFakes::CaptureMode::Fail);
        QTest::newRow("hangs") << int(pos_printer::FingerprintFakes::CaptureMode::Hang);
    }
    void failingAndHungCapturesLeaveTheDialogOpen()
    {
        QFETCH(int, mode);
        m_readers->captureMode = pos_printer::FingerprintFakes::CaptureMode(mode);
        scantest::RecordingContext context;
        const auto done = startIdentification(context);
        m_readers->presentFinger(QStringLiteral("1"));
        settle();
        QVERIFY(!*done);
        QVERIFY(m_routes->lastDialog->isOpen());
        QCOMPARE(BioService::codFun, QString());
        m_routes->lastDialog->close();
        settle();
        QVERIFY(*done);
    }

    void noTemplateOrPasswordInAnyLog()
    {
        LogCapture log;
        platform::ConsoleCapture console;
        datatest::run(enroll(1, QStringLiteral("TPL-secreto-1")));
        m_readers->setIdbioPresent(false);
        datatest::run(enroll(2, QStringLiteral("TPL-secreto-2")));
        QVERIFY(identifyWith(QStringLiteral("2")));
        QCOMPARE(BioService::codFun, QStringLiteral("2"));
        QVERIFY(!LogCapture::s_lines.isEmpty());
        const QStringList all = LogCapture::s_lines + console.lines();
        QCOMPARE(all.filter("secreto"), QStringList());
        QCOMPARE(all.filter("senha-"), QStringList());
    }

    void badArgumentsAreRefused()
    {
        // The channel as the app would never call it: a clear error, nothing stored.
        const auto app = std::make_shared<engine::MethodChannel>(m_messenger->appEnd(), PosPrinterChannel::kName);
        const engine::ValueMap noTemplate{{"args", engine::ValueMap{{"id", 1}}}};
        const engine::MethodResult result = datatest::run(app->invokeMethod(QStringLiteral("biometriaInsertBio"), noTemplate));
        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), QStringLiteral("argumento_invalido"));
        QVERIFY(m_readers->nitgenMemory().empty());
    }

    // The demo's path: quillo's stand-in from the environment, driven by the fake-devices tool.
    void controlSocketAnswersTheCapture()
    {
        const QString name = QStringLiteral("quillo-test-%1").arg(QCoreApplication::applicationPid());
        qputenv(fake_devices::kVariable, name.toUtf8());
        qunsetenv(pos_printer::kSpoolVariable);
        engine::InProcessMessenger messenger;
        const auto standIn = pos_printer::StandIn::installFromEnvironment(messenger.hostEnd());
        qunsetenv(fake_devices::kVariable);
        QVERIFY(standIn && standIn->fingerprints());
        PosPrinterChannel::install(std::make_shared<PosPrinterChannel>(
            std::make_shared<engine::MethodChannel>(messenger.appEnd(), PosPrinterChannel::kName)));
        m_readers = standIn->fingerprints();
        datatest::run(enroll(1, QStringLiteral("TPL-1")));

        auto tool = [&](QStringList args) {
            QProcess process;
            process.start(QStringLiteral(FAKE_DEVICES_TOOL), QStringList{"--name", name} + args);
            // The tool waits for the answer, which this loop gives: spin until it exits.
            for (int i = 0; i < 500 && !process.waitForFinished(10); ++i)
                QCoreApplication::processEvents();
            return QPair<int, QString>(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed());
        };
        scantest::RecordingContext context;
        const auto done = startIdentification(context);
        QCOMPARE(m_readers->waitingCaptures(), 1);
        const auto answer = tool({"finger", "1"});
        QCOMPARE(answer.first, 0);
        QVERIFY2(answer.second.startsWith("ok"), qPrintable(answer.second));
        for (int i = 0; i < 200 && !*done; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(BioService::codFun, QStringLiteral("1"));

        // Fakes without a spool folder: the printers stay off this machine.
        const auto app = std::make_shared<engine::MethodChannel>(messenger.appEnd(), PosPrinterChannel::kName);
        QVERIFY(datatest::run(app->invokeMethod(QStringLiteral("listarImpressorasDisponiveis"))).isNotImplemented());

        QCOMPARE(tool({"idbio", "off"}).first, 0);
        QVERIFY(!m_readers->idbioPresent());
        QCOMPARE(tool({"finger", "abc"}).first, 1);
        PosPrinterChannel::install(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestFingerprintFakes)
#include "tst_fingerprint_fakes.moc"
