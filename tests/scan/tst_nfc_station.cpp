// The NFC linking station on the offscreen platform, with a scripted reader and a store
// simulator: reading, linking on the server and in the local map, transfers, bad numbers and
// server failures.

#include "scan_store.h"
#include "scan_test_support.h"

#include "Screens/nfe_comandas.h"
#include "core/services/nfc_service.h"
#include "data_test_support.h"
#include "platform/nfc_reader/fake_nfc_reader.h"
#include "platform/preferences.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"
#include "storesimfixture.h"
#include "ui_test_support.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using platform::nfc::FakeNfcReader;

namespace {

// The bodies of the POSTs to the tag table, oldest first.
QStringList postBodies(const storesim::Json &requests)
{
    return scantest::bodiesOf(requests, QStringLiteral("func_PostCmdRfid"));
}

} // namespace

// Every test builds a new window, message bar and fake reader, against a reset simulator and an
// empty local map. `open` then pushes the station.
class TestNfcStation : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim;
    QTemporaryDir m_support;
    std::unique_ptr<UiFixture> m_ui;
    platform::ui::MessageBarHost *m_bar = nullptr;
    std::shared_ptr<FakeNfcReader> m_reader;
    // A guarded pointer, so `discardAndClose` can see that the station was deleted.
    QPointer<Nfe_comandas> m_station;

    // Pushed as a page route. The spin lets the station reach its first poll.
    void open()
    {
        m_station = new Nfe_comandas;
        m_ui->navigator->push({QStringLiteral("Nfe_comandas"), m_station, platform::ui::RouteKind::Page, false});
        scantest::spin();
    }
    // The paths of the reads of the tag table, oldest first.
    QStringList rfidReads()
    {
        QStringList out;
        for (const auto &entry : m_sim.requests()) {
            const QString path = QString::fromStdString(entry["path"].get<std::string>());
            if (path.contains(QStringLiteral("func_GetCmdRfid")))
                out << QUrl::fromPercentEncoding(path.toUtf8());
        }
        return out;
    }
    QString status() const { return m_station->findChild<QLabel *>("nfcStatus")->text(); }
    bool formShown() const { return m_station->findChild<QWidget *>("nfcForm")->isVisible(); }
    bool waiting() const
    {
        const auto *indicator = m_station->findChild<QWidget *>("nfcWaiting");
        // A missing indicator counts as not waiting.
        return indicator && indicator->isVisible();
    }
    void confirm() { m_station->findChild<QPushButton *>("nfcConfirm")->click(); }
    void shot(const QString &name)
    {
        QDir().mkpath(SCAN_SHOT_DIR);
        m_ui->window->grab().save(QStringLiteral(SCAN_SHOT_DIR "/%1.png").arg(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(datatest::startStore(m_support, m_sim));
    }
    void init()
    {
        QVERIFY(m_sim.reset());
        platform::Preferences::instance().remove(NfcService::kPreference);
        // `install` returns the reader it installed. Tests tap tags and inspect the reader's calls
        // through it.
        m_reader = FakeNfcReader::install();
        m_ui = std::make_unique<UiFixture>();
        m_bar = new platform::ui::MessageBarHost(m_ui->window.get());
        // Attaching the bar and the navigator to the root keys lets the station show messages and
        // routes without holding pointers to them.
        rootScaffoldMessengerKey.attach(m_bar);
        navigatorKey.attach(m_ui->navigator);
    }
    void cleanup()
    {
        m_sim.clearFaults();
        // The UI is torn down while the fake reader is still installed. Processing events lets
        // deferred deletions run before the reader is uninstalled.
        m_ui.reset();
        QCoreApplication::processEvents();
        platform::nfc::NfcReader::install(nullptr);
    }

    void noReader()
    {
        // This replaces the fake reader from `init`, so the station opens with no reader at all.
        platform::nfc::NfcReader::install(nullptr);
        open();
        QCOMPARE(status(), QStringLiteral("NFC não disponível"));
        QVERIFY(!formShown());
        // No tag is read: the busy indicator says so here too.
        QVERIFY(waiting());
        shot("nfc-station-no-reader");
    }

    // "ENCERRAR CADASTRO" floats over the content at the bottom right corner: the halves reach
    // under it, at every size.
    void closeButtonFloats_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x799") << QSize(1280, 799);
        QTest::newRow("800x480") << QSize(800, 480);
    }
    void closeButtonFloats()
    {
        QFETCH(QSize, size);
        m_ui->window->resize(size);
        open();
        QVERIFY(m_reader->tap("04aa"));
        scantest::spin();
        auto *close = m_station->findChild<QPushButton *>("nfcClose");
        auto *form = m_station->findChild<QWidget *>("nfcForm");
        QVERIFY(close && form && close->isVisible());
        const QRect button = close->geometry();
        // The button sits 16 px from the right and bottom edges. At 800x480 its right edge is x
        // 783, and 800 − 783 − 1 = 16.
        QCOMPARE(m_station->width() - button.right() - 1, 16);
        QCOMPARE(m_station->height() - button.bottom() - 1, 16);
        // The rectangle of the form's container, in the station's coordinates. It must overlap the
        // button, meaning the content runs under it.
        const QRect right(form->parentWidget()->mapTo(m_station, QPoint(0, 0)), form->parentWidget()->size());
        QVERIFY2(right.intersects(button), qPrintable(QStringLiteral("content %1,%2 %3x%4, button at %5,%6")
                                                          .arg(right.x()).arg(right.y()).arg(right.width()).arg(right.height())
                                                          .arg(button.x()).arg(button.y())));
        QVERIFY(!waiting());
        shot(QStringLiteral("nfc-station-form-%1x%2").arg(size.width()).arg(size.height()));
    }

    void newTagIsLinked()
    {
        open();
        QCOMPARE(status(), QStringLiteral("Aguardando leitura..."));
        QVERIFY(waiting());
        shot("nfc-station-waiting");
        // The station has made exactly one poll so far, with a timeout of 30000.
        QCOMPARE(m_reader->pollTimeouts, QList<qint64>{30000});
        QVERIFY(m_reader->tap("04aa"));
        scantest::spin();
        // The tag is shown in upper case, whatever case it was tapped in.
        QCOMPARE(status(), QStringLiteral("ID Lido: 04AA"));
        QVERIFY(formShown());
        // For a tag with no link, the comanda field starts empty.
        QCOMPARE(m_station->comandaController.text(), QString());
        m_station->comandaController.setText("57");
        shot("nfc-station-form");
        confirm();
        // Linking runs asynchronously against the simulator, so the check retries until the
        // message appears.
        QTRY_COMPARE(m_bar->currentText(), QStringLiteral("Tag vinculada com sucesso!"));
        QCOMPARE(NfcService::getComandaForId("04AA").value_or("<none>"), QStringLiteral("57"));
        // The demo store holds id 1: the new row gets 2.
        QCOMPARE(postBodies(m_sim.requests()),
                 QStringList{R"([{"id":2,"serial_rfid":null,"serial_nfc":"04AA","num_comanda":"57","chk_ativo":"T"}])"});
        QVERIFY(!formShown());
        // The loop moves on to the next tag.
        m_ui->clock.advance(500);
        scantest::spin();
        QCOMPARE(status(), QStringLiteral("Aguardando leitura..."));
        QVERIFY(m_reader->pending());
    }

    void knownTagUpdatesItsRow()
    {
        // The tag is already linked locally to "12", so the form opens with "12" filled in.
        NfcService::saveMapping("04AA", "12");
        open();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        QCOMPARE(status(), QStringLiteral("Tag já cadastrada na Comanda 12"));
        QCOMPARE(m_station->findChild<QLineEdit *>("nfcComandaField")->text(), QStringLiteral("12"));
        confirm();
        QTRY_COMPARE(m_bar->currentText(), QStringLiteral("Tag vinculada com sucesso!"));
        // No question asked; the row of comanda 12 (id 1) is updated.
        QCOMPARE(postBodies(m_sim.requests()), QStringList{R"([{"id":1,"serial_nfc":"04AA"}])"});
    }

    void comandaInUse_data()
    {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("CANCELAR") << false;
        QTest::newRow("CONFIRMAR") << true;
    }
    void comandaInUse()
    {
        QFETCH(bool, transfer);
        // "57" already belongs locally to 04BB, so linking 04AA to "57" must ask about a transfer
        // first.
        NfcService::saveMapping("04BB", "57");
        open();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        m_station->comandaController.setText("57");
        confirm();
        scantest::spin();
        // The question is a route above the station, so it is looked up from the window.
        auto *text = m_ui->window->findChild<QLabel *>("comandaEmUsoText");
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("A comanda 57 já está vinculada a outra tag (ID: 04BB). Deseja transferir o vínculo para esta nova tag?"));
        if (!transfer)
            shot("nfc-station-comanda-em-uso");
        m_ui->window->findChild<QPushButton *>(transfer ? "confirmarTransferencia" : "cancelarTransferencia")->click();
        scantest::spin();
        if (!transfer) {
            // Cancelling changes nothing. The form stays open and no request reaches the server.
            QCOMPARE(NfcService::getComandaForId("04BB").value_or("<none>"), QStringLiteral("57"));
            QCOMPARE(NfcService::getComandaForId("04AA"), std::nullopt);
            QVERIFY(formShown());
            QCOMPARE(m_sim.requests().size(), size_t(0));
            return;
        }
        QTRY_COMPARE(m_bar->currentText(), QStringLiteral("Tag vinculada com sucesso!"));
        // Confirming moves the link: 04BB loses "57" and 04AA gains it.
        QCOMPARE(NfcService::getComandaForId("04BB"), std::nullopt);
        QCOMPARE(NfcService::getComandaForId("04AA").value_or("<none>"), QStringLiteral("57"));
    }

    void badNumbers_data()
    {
        // Each value must be refused before anything is sent.
        QTest::addColumn<QString>("typed");
        QTest::newRow("12a") << "12a";
        QTest::newRow("leading zero") << "012";
        QTest::newRow("zero") << "0";
        QTest::newRow("ten digits") << "1234567890";
        QTest::newRow("full-width") << QString::fromUtf8("１２");
        QTest::newRow("line break inside") << "1\n2";
    }
    void badNumbers()
    {
        QFETCH(QString, typed);
        open();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        m_station->comandaController.setText(typed);
        confirm();
        scantest::spin();
        // The refusal is checked without retrying, because it happens immediately. Nothing is
        // posted and no local link is saved.
        QCOMPARE(m_bar->currentText(), QStringLiteral("Número de comanda inválido."));
        QVERIFY(formShown());
        QCOMPARE(m_sim.requests().size(), size_t(0));
        QCOMPARE(NfcService::getMappings().size(), size_t(0));
    }

    void serverFailures_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("comanda");
        QTest::addColumn<int>("posts");
        // When the look-up fails, no POST is made. When the POST gets a 500, exactly one is made.
        // In both cases no local link is saved and the form closes.
        QTest::newRow("look-up fails: nothing posted") << "func_GetCmdRfid" << "57" << 0;
        QTest::newRow("POST answers 500") << "func_PostCmdRfid" << "57" << 1;
    }
    void serverFailures()
    {
        QFETCH(QString, function);
        QFETCH(QString, comanda);
        QFETCH(int, posts);
        StoreSimFault fault;
        fault.status = 500;
        fault.body = QByteArray("<html>erro</html>");
        QVERIFY(m_sim.setFault(function, fault));
        open();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        m_station->comandaController.setText(comanda);
        confirm();
        QTRY_COMPARE(m_bar->currentText(), QStringLiteral("Erro ao salvar no servidor. Verifique a conexão."));
        QCOMPARE(postBodies(m_sim.requests()).size(), posts);
        QCOMPARE(NfcService::getComandaForId("04AA"), std::nullopt);
        QVERIFY(!formShown());
    }

    void maxIdFailurePostsNothing()
    {
        // The comanda has no row, and the table cannot be read for its highest id. Both reads go
        // to the same function: the first is answered late with the store's own answer, and the
        // failure is put in place while it is on its way, so it meets the second read alone.
        StoreSimFault late;
        // This fault has no status or body, only a delay, so the store still gives its own answer,
        // 1500 late.
        late.delayMs = 1500;
        StoreSimFault fault;
        fault.status = 500;
        fault.body = QByteArray("<html>erro</html>");
        open();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        m_station->comandaController.setText("77");
        // The delay is put in place just before confirming, so it applies to the first read.
        QVERIFY(m_sim.setFault("func_GetCmdRfid", late));
        confirm();
        // Waiting until exactly one read is recorded makes sure the look-up is on its way before
        // the failure replaces the delay.
        QTRY_COMPARE(rfidReads().size(), 1);
        QVERIFY2(rfidReads().front().contains(QStringLiteral("num_comanda")), qPrintable(rfidReads().front()));
        QVERIFY(m_sim.setFault("func_GetCmdRfid", fault));
        QTRY_COMPARE(m_bar->currentText(), QStringLiteral("Erro ao salvar no servidor. Verifique a conexão."));
        // The highest id was asked for, and its failure posted nothing (an id of 1 would
        // overwrite that row).
        QCOMPARE(rfidReads().size(), 2);
        // The second read carries no comanda, so it is the read of the highest id.
        QVERIFY2(!rfidReads().back().contains(QStringLiteral("num_comanda")), qPrintable(rfidReads().back()));
        QCOMPARE(postBodies(m_sim.requests()).size(), 0);
    }

    void discardAndClose()
    {
        open();
        QVERIFY(m_reader->tap("04AA"));
        scantest::spin();
        m_station->findChild<QPushButton *>("nfcDiscard")->click();
        QVERIFY(!formShown());
        m_ui->clock.advance(500);
        scantest::spin();
        QCOMPARE(status(), QStringLiteral("Aguardando leitura..."));
        QCOMPARE(NfcService::getMappings().size(), size_t(0));
        // The handle of the waiting poll is recorded before closing, to check afterwards that it
        // was released.
        const int handle = m_reader->pendingHandle();
        m_station->findChild<QPushButton *>("nfcClose")->click();
        scantest::spin();
        // Deferred deletions are flushed, so the popped station is destroyed and the guarded
        // pointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scantest::spin();
        QCOMPARE(m_ui->navigator->depth(), 1);
        QVERIFY(!m_station);
        QVERIFY(m_reader->releaseHandles.contains(handle));
        QVERIFY(!m_reader->pending());
    }

    void failingReaderWaitsBetweenPasses()
    {
        // With every poll failing at once, the station waits 300 on the clock between passes: 299
        // is not enough, and 1 more starts the second poll.
        m_reader->pollFailsAtOnce = true;
        open();
        QCOMPARE(m_reader->pollCalls, 1);
        m_ui->clock.advance(299);
        scantest::spin();
        QCOMPARE(m_reader->pollCalls, 1);
        m_ui->clock.advance(1);
        scantest::spin();
        QCOMPARE(m_reader->pollCalls, 2);
    }
};

QTEST_MAIN(TestNfcStation)
#include "tst_nfc_station.moc"
