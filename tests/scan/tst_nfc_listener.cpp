// The background NFC listener on a manual clock with a scripted reader: when it polls, what a
// tag opens, what it drops, and how it shares the reader with the linking station.

#include "scan_test_support.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/nfc_listener_service.h"
#include "core/services/nfc_service.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "platform/nfc_reader/fake_nfc_reader.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QtTest>

using platform::nfc::FakeNfcReader;

// The tests drive the listener only through the manual clock, so its timers fire only inside
// advance(). The scripted reader counts every availability check, poll and release it receives.
class TestNfcListener : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim;
    QTemporaryDir m_support;
    platform::ManualClock m_clock;
    std::shared_ptr<FakeNfcReader> m_reader;
    std::shared_ptr<scantest::RecordingRoutes> m_routes;
    FreshOrder m_order;

    // After the clock moves, the spin lets the timers that are now due, and the work they start,
    // run to completion.
    void advance(qint64 millis)
    {
        m_clock.advance(millis);
        scantest::spin();
    }

private slots:
    // The simulated store starts once for the whole test case. init resets it before each test.
    void initTestCase()
    {
        QVERIFY(datatest::startStore(m_support, m_sim));
    }
    void init()
    {
        QVERIFY(m_sim.reset());
        platform::Clock::setInstance(&m_clock);
        // A new fake reader for each test, so all of its counters start at zero.
        m_reader = FakeNfcReader::install();
        m_routes = std::make_shared<scantest::RecordingRoutes>();
        m_routes->root = std::make_shared<scantest::RecordingContext>();
        OrderRoutes::install(m_routes);
        // The stored links are removed first, so exactly two tags are linked: 04AA to 12 and 04BB
        // to 57.
        platform::Preferences::instance().remove(NfcService::kPreference);
        NfcService::saveMapping("04AA", "12");
        NfcService::saveMapping("04BB", "57");
        Comanda open;
        open.numComanda = "12";
        open.documento = "DOC12";
        open.qtdeItens = "3";
        open.mesa = "4";
        // Only comanda 12 is open, with 3 items at table 4. The second row of
        // linkedTagOpensItsComanda relies on 57 not being open.
        CmdRepository::comandasList.replace(RecordList<Comanda>{std::make_shared<const Comanda>(open)});
        m_order.renew();
        platform::PushGuard::reset();
        HostConfig::nfcAtivo = true;
        HostConfig::identificaVendedor = false;
        NfcListenerService::configAberta = false;
    }
    void cleanup()
    {
        NfcListenerService::stopForTests();
        // Let the stopped loop see it is over.
        advance(20000);
        // The reader, routes and clock are removed only after the 20000 ms step. That step is
        // longer than the 15000 ms poll and the 10000 ms wait used here, so no timer is still
        // pending.
        platform::nfc::NfcReader::install(nullptr);
        OrderRoutes::install(nullptr);
        platform::Clock::setInstance(nullptr);
        HostConfig::nfcAtivo = false;
        NfcListenerService::configAberta = false;
    }

    void offMakesNoReaderCall()
    {
        // While nfcAtivo is false, ten 2000 ms steps make no reader call of any kind.
        HostConfig::nfcAtivo = false;
        NfcListenerService::start();
        for (int i = 0; i < 10; ++i)
            advance(2000);
        QCOMPARE(m_reader->availableCalls + m_reader->pollCalls + m_reader->releaseCalls, 0);
        HostConfig::nfcAtivo = true;
        advance(2000);
        // After nfcAtivo is set again, one 2000 ms step gives exactly one poll, with a 15000 ms
        // timeout.
        QCOMPARE(m_reader->pollCalls, 1);
        QCOMPARE(m_reader->pollTimeouts, QList<qint64>{15000});
    }

    void linkedTagOpensItsComanda_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<qint64>("numero");
        QTest::addColumn<int>("mesa");
        QTest::addColumn<qint64>("itens");
        QTest::addColumn<QString>("documento");
        QTest::newRow("open comanda") << "04AA" << qint64(12) << 4 << qint64(3) << "DOC12";
        // 57 is linked but not open, so a new comanda 57 starts with table 0, no items and an
        // empty documento.
        QTest::newRow("57 not open: a new one") << "04BB" << qint64(57) << 0 << qint64(0) << "";
    }
    void linkedTagOpensItsComanda()
    {
        QFETCH(QString, tag);
        QFETCH(qint64, numero);
        QFETCH(int, mesa);
        QFETCH(qint64, itens);
        QFETCH(QString, documento);
        NfcListenerService::start();
        scantest::spin();
        QVERIFY(m_reader->tap(tag));
        scantest::spin();
        // The tag opens only the product screen.
        QCOMPARE(m_routes->calls, QStringList{"prods"});
        QCOMPARE(LocalCmd::numComanda, numero);
        QCOMPARE(LocalCmd::mesa, mesa);
        QCOMPARE(LocalCmd::qtdeItens, itens);
        QCOMPARE(LocalCmd::documento.get(), documento);
        QVERIFY(LocalCmd::cmdAberta);
        // The kitchen print follows once the product screen is left.
        QTRY_COMPARE(m_sim.kitchenPrints().size(), size_t(1));
    }

    void debounceKeepsTwoSecondsBetweenTags()
    {
        NfcListenerService::start();
        scantest::spin();
        // The time of the tag is recorded, to check the gap before the next poll.
        const qint64 tapped = m_clock.monotonicMillis();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        QCOMPARE(m_reader->pollCalls, 1);
        // 1999 ms after the tag there is still only the first poll.
        advance(1999);
        QCOMPARE(m_reader->pollCalls, 1);
        // Two seconds after the tag, the release and the 300 ms pause: the next poll.
        advance(1);
        // At 2000 ms the reader is released. 300 ms later, 2300 ms after the tag, the second poll
        // starts.
        advance(300);
        QCOMPARE(m_reader->pollCalls, 2);
        QVERIFY(m_clock.monotonicMillis() - tapped >= 2000);
        QVERIFY(m_reader->releaseCalls >= 1);
    }

    void unlinkedTagGetsTheNotice()
    {
        NfcListenerService::start();
        scantest::spin();
        QVERIFY(m_reader->tap("04ff"));
        scantest::spin();
        // The tag 04ff has no link, so the notice is shown and no comanda is opened.
        QCOMPARE(m_routes->calls, QStringList{"info:Tag não vinculada|Esta comanda NFC ainda não foi associada a um número no sistema.|FECHAR"});
        QCOMPARE(LocalCmd::numComanda, qint64(0));
    }

    void tagReadWhileSettingsOpenIsDropped_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("settings opened mid-poll") << true;
        QTest::newRow("a scan dialog opened mid-poll") << false;
    }
    void tagReadWhileSettingsOpenIsDropped()
    {
        QFETCH(bool, settings);
        NfcListenerService::start();
        scantest::spin();
        // The flag is set while the poll is already waiting, so the tag it returns has to be
        // dropped after the read.
        if (settings)
            NfcListenerService::configAberta = true;
        else
            m_order.state().setScanBusy(true);
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        QCOMPARE(m_routes->calls, QStringList());
        QCOMPARE(LocalCmd::numComanda, qint64(0));
        // No new poll while it stays set.
        const int polls = m_reader->pollCalls;
        // Ten seconds pass with the flag set.
        for (int i = 0; i < 5; ++i)
            advance(2000);
        QCOMPARE(m_reader->pollCalls, polls);
        // Both flags are cleared, since the test does not track which of the two it set.
        NfcListenerService::configAberta = false;
        m_order.state().setScanBusy(false);
    }

    void noReaderWaitsTenSeconds()
    {
        // An empty QVariant is not a true boolean, so the reader counts as absent.
        m_reader->available = QVariant(); // not even a boolean: not available
        NfcListenerService::start();
        scantest::spin();
        QCOMPARE(m_reader->availableCalls, 1);
        // Availability is not checked again before 10000 ms, and no poll is ever made without a
        // reader.
        advance(9999);
        QCOMPARE(m_reader->availableCalls, 1);
        advance(1);
        advance(1);
        QCOMPARE(m_reader->availableCalls, 2);
        QCOMPARE(m_reader->pollCalls, 0);
    }

    void oddAnswersAndFailures()
    {
        platform::ConsoleCapture console;
        NfcListenerService::start();
        scantest::spin();
        // An answer that is not a map is logged and then handled like an unlinked tag, so the same
        // notice is shown.
        QVERIFY(m_reader->answer(QVariant(QStringLiteral("não é mapa"))));
        scantest::spin();
        QVERIFY(console.anyContains("[NFC] resposta do leitor não é um mapa"));
        QCOMPARE(m_routes->calls, QStringList{"info:Tag não vinculada|Esta comanda NFC ainda não foi associada a um número no sistema.|FECHAR"});
        // The 2000 ms debounce and the 300 ms pause bring the next poll. That poll is left
        // unanswered until its 15000 ms timeout.
        advance(2000);
        advance(300);
        // A poll that times out is logged and the loop goes on.
        advance(15000);
        QVERIFY(console.anyContains("[NfcListenerService] erro no ciclo de leitura: "));
        // After the logged error there is one more 300 ms pause, and then a new poll is waiting.
        advance(300);
        QVERIFY(m_reader->pending());
    }

    void stationPollSupersedesTheListener()
    {
        platform::ConsoleCapture console;
        NfcListenerService::start();
        scantest::spin();
        // The handle of the listener's waiting poll, which the station's poll will replace.
        const int listener = m_reader->pendingHandle();
        QVERIFY(listener != 0);
        platform::nfc::NfcHandle station;
        // The station polls on its own handle. Its poll takes the reader, and the listener's poll
        // ends with the logged error.
        auto poll = station.poll(30000);
        scantest::spin();
        QVERIFY(console.anyContains("[NfcListenerService] erro no ciclo de leitura: "));
        QCOMPARE(m_reader->pendingHandle() == listener, false);
        // The listener's release frees only its own poll: the station's stays.
        QVERIFY(m_reader->releaseHandles.contains(listener));
        QVERIFY(m_reader->pending());
        // The tag is given in lowercase and the station receives 04AA. Because the station took
        // the tag, the listener opens no screen.
        QVERIFY(m_reader->tap("04aa"));
        scantest::spin();
        QVERIFY(poll.isReady());
        QCOMPARE(datatest::run(std::move(poll)).id, QStringLiteral("04AA"));
        QCOMPARE(m_routes->calls, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestNfcListener)
#include "tst_nfc_listener.moc"
