// Fingerprint identification through the real codec against fake readers: which reader answers,
// what the capture dialog does, when the Nitgen reader is loaded, and what never reaches the
// console.

#include "scan_test_support.h"

#include "core/repositories/func_repository.h"
#include "core/services/bio_service.h"
#include "data_test_support.h"
#include "fake_fingerprint.h"
#include "platform/console.h"
#include "platform/manual_clock.h"

#include <QtTest>

namespace {

// Builds an immutable employee named "Func" plus its code, carrying the password that
// identification is expected to hand out.
std::shared_ptr<const Funcs> employee(QString code, QString senha)
{
    Funcs f;
    f.codFunc = code;
    f.nome = QStringLiteral("Func ") + code;
    f.senha = senha;
    return std::make_shared<const Funcs>(f);
}

// Runs getUser on a fresh BioService. codFun, senha and the template cache are read through the
// class, not through this object, so they remain for the test after it is gone.
QCoro::Task<> identify(platform::ScreenContext *context)
{
    BioService bio;
    co_await bio.getUser(*context);
}

// Stores a fingerprint template for an employee code through a fresh BioService. The tests use it
// to fill the readers and the cache.
QCoro::Task<> enroll(qint64 code, QString fingerprint)
{
    BioService bio;
    co_await bio.addDigitalAvailableReader(code, std::move(fingerprint));
}

} // namespace

class TestBioService : public QObject
{
    Q_OBJECT

    platform::ManualClock m_clock;
    std::shared_ptr<scantest::RecordingRoutes> m_routes;
    // The fake readers. Resetting the pointer, as noDeviceServicesLeavesTheDialogOpen does, leaves
    // no device services at all.
    std::unique_ptr<FakeFingerprintReaders> m_readers;

    // Runs getUser until its capture dialog closes, moving the clock past the one-second wait.
    bool runIdentification(scantest::RecordingContext &context)
    {
        auto done = std::make_shared<bool>(false);
        // A lambda without captures, whose context pointer and flag are coroutine parameters.
        // Parameters are copied into the coroutine frame, so they stay valid after this expression
        // ends. The shared flag can still be read here whether or not the task finished.
        auto task = [](platform::ScreenContext *c, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await identify(c);
            *flag = true;
        }(&context, done);
        m_clock.advance(1000);
        // Runs at most 50 turns of the event loop. The result is true only if getUser finished, so
        // a failed or hanging capture returns false.
        for (int i = 0; i < 50 && !*done; ++i)
            QCoreApplication::processEvents();
        return *done;
    }

    // An identification that fails identifies nobody and leaves the fingerprint dialog open
    // (closed here, for the next case).
    void identificationFailsWithTheDialogOpen()
    {
        scantest::RecordingContext context;
        QVERIFY(!runIdentification(context));
        QVERIFY(m_routes->lastDialog->isOpen());
        QCOMPARE(BioService::codFun, QString());
        m_routes->lastDialog->close();
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        // The manual clock is installed before any BioService work, and the class state is
        // cleared, so each case starts with no identified employee and an empty cache.
        platform::Clock::setInstance(&m_clock);
        BioService::reset();
        m_routes = std::make_shared<scantest::RecordingRoutes>();
        OrderRoutes::install(m_routes);
        m_readers = std::make_unique<FakeFingerprintReaders>();
        // Employees 1 and 2 exist. Code 9, which the identification rows enrol, has no employee.
        FuncRepository::funcsList.replace(RecordList<Funcs>{employee("1", "senha-um"), employee("2", "senha-dois")});
    }
    void cleanup()
    {
        m_readers.reset();
        OrderRoutes::install(nullptr);
        platform::Clock::setInstance(nullptr);
        BioService::reset();
    }

    // When iDBio is present it answers; otherwise Nitgen answers after loading the cache. finger
    // picks the template that matches. Finger 9 matches an enrolment that has no employee, so it
    // gives codFun "-1" and the title "Usuário não encontrado".
    void identification_data()
    {
        QTest::addColumn<bool>("idbio");
        QTest::addColumn<QString>("finger");
        QTest::addColumn<QString>("codFun");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("reader");
        QTest::newRow("iDBio knows the finger") << true << "1" << "1" << "senha-um" << QStringList() << "[Biometria] Leitor ativo: Control ID iDBio";
        QTest::newRow("Nitgen after loading the cache") << false << "2" << "2" << "senha-dois" << QStringList() << "[Biometria] Leitor ativo: Nitgen";
        QTest::newRow("unknown finger") << false << "unknown" << "-1" << "" << QStringList{"Usuário não encontrado"} << "[Biometria] Leitor ativo: Nitgen";
        QTest::newRow("enrolled but not an employee") << true << "9" << "-1" << "" << QStringList{"Usuário não encontrado"} << "[Biometria] Leitor ativo: Control ID iDBio";
    }
    void identification()
    {
        QFETCH(bool, idbio);
        QFETCH(QString, finger);
        QFETCH(QString, codFun);
        QFETCH(QString, senha);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, reader);
        m_readers->idbioPresent = idbio;
        platform::ConsoleCapture console;
        // Enrols codes 1, 2 and 9 with templates containing "secreto", so the console check below
        // catches any template text that leaks.
        for (qint64 code : {1, 2, 9})
            datatest::run(enroll(code, QStringLiteral("TPL-secreto-%1").arg(code)));
        m_readers->finger = finger;
        scantest::RecordingContext context;
        QVERIFY(runIdentification(context));
        QCOMPARE(BioService::codFun, codFun);
        // takeSenha hands out the password once and leaves senha empty afterwards.
        QCOMPARE(BioService::takeSenha(), senha);
        QCOMPARE(BioService::senha, QString());
        QCOMPARE(context.titles, dialogs);
        QCOMPARE(m_routes->calls, QStringList{"fingerprint:Aproxime o dedo cadastrado do leitor..."});
        // The capture dialog is closed exactly once, whether or not the employee was found.
        QCOMPARE(m_routes->lastDialog->closes, 1);
        QVERIFY(console.lines().contains(reader));
        QCOMPARE(console.lines().filter("secreto"), QStringList());
        QCOMPARE(console.lines().filter("senha-"), QStringList());
    }

    void failedIdbioFallsBackToNitgen()
    {
        // A failing presence check on iDBio logs the save failure and puts the template into
        // Nitgen's memory instead, so identification also falls back to Nitgen.
        m_readers->idbioPresenceFails = true;
        platform::ConsoleCapture console;
        datatest::run(enroll(1, QStringLiteral("T1")));
        QVERIFY(console.anyContains("[Biometria][iDBio] Falha ao salvar template: "));
        QCOMPARE(m_readers->nitgenMemory.size(), size_t(1));
        m_readers->finger = QStringLiteral("1");
        scantest::RecordingContext context;
        QVERIFY(runIdentification(context));
        QCOMPARE(BioService::codFun, QStringLiteral("1"));
        QVERIFY(console.anyContains("[Biometria][iDBio] Falha ao verificar leitor: "));
    }

    void nitgenIsReloadedAfterAReplacedTemplate()
    {
        datatest::run(enroll(1, QStringLiteral("A")));
        datatest::run(enroll(2, QStringLiteral("B")));
        // A reader that forgot what enrolment loaded (restarted): the capture must load it again.
        m_readers->nitgenMemory.clear();
        m_readers->calls.clear();
        m_readers->finger = QStringLiteral("2");
        scantest::RecordingContext context;
        QVERIFY(runIdentification(context));
        QCOMPARE(BioService::codFun, QStringLiteral("2"));
        // Two insertBio calls are expected, one for each cached template.
        QCOMPARE(m_readers->calls.count("biometriaInsertBio"), 2);
        QVERIFY(BioService::templatesLoaded);

        // Loaded already: the next capture loads nothing.
        m_readers->calls.clear();
        QVERIFY(runIdentification(context));
        QCOMPARE(m_readers->calls.count("biometriaInsertBio"), 0);

        // A replaced template: the cache keeps its place and the reader is loaded again.
        datatest::run(enroll(1, QStringLiteral("A2")));
        QVERIFY(!BioService::templatesLoaded);
        // Replacing template 1 keeps its entry first in the cache and the size at 2, but marks the
        // cache as not loaded.
        QCOMPARE(BioService::_digitalTemplates.front(), (std::pair<qint64, QString>(1, "A2")));
        QCOMPARE(BioService::_digitalTemplates.size(), size_t(2));
        m_readers->nitgenMemory.clear();
        m_readers->calls.clear();
        QVERIFY(runIdentification(context));
        QCOMPARE(m_readers->calls.count("biometriaInsertBio"), 2);
        QCOMPARE(m_readers->nitgenMemory[1], QStringLiteral("A2"));
    }

    void emptyCacheCapturesWithoutLoading()
    {
        platform::ConsoleCapture console;
        m_readers->finger = QStringLiteral("1");
        scantest::RecordingContext context;
        QVERIFY(runIdentification(context));
        // With an empty cache nothing is loaded: only the presence check and the capture run, and
        // the capture identifies nobody.
        QCOMPARE(m_readers->calls, (QStringList{"idbioIsConnected", "biometriaCapture"}));
        QVERIFY(console.lines().contains("[Biometria][Nitgen] Nenhum template em cache para carregar"));
        QCOMPARE(BioService::codFun, QStringLiteral("-1"));
    }

    void failedCaptureLeavesTheDialogOpen()
    {
        m_readers->capture = FakeFingerprintReaders::Capture::Fail;
        identificationFailsWithTheDialogOpen();
    }

    void noDeviceServicesLeavesTheDialogOpen()
    {
        m_readers.reset();
        identificationFailsWithTheDialogOpen();
    }

    void lateAnswerClosesNothing()
    {
        datatest::run(enroll(1, QStringLiteral("A")));
        m_readers->capture = FakeFingerprintReaders::Capture::Hang;
        m_readers->finger = QStringLiteral("1");
        scantest::RecordingContext context;
        QVERIFY(!runIdentification(context));
        // The fake holds the capture answer, so getUser is still waiting when the loop turns run
        // out.
        QCOMPARE(m_readers->heldCount(), 1);
        // The user dismisses the capture; getUser completes without a result.
        m_routes->lastDialog->close();
        QCoreApplication::processEvents();
        QCOMPARE(BioService::codFun, QString());
        // The held answer is released only after the dialog closed. It must set no employee or
        // password and must not close the dialog a second time.
        m_readers->releaseHeld();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(BioService::codFun, QString());
        QCOMPARE(BioService::senha, QString());
        QCOMPARE(m_routes->lastDialog->closes, 1);
        QVERIFY(context.titles.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBioService)
#include "tst_bio_service.moc"
