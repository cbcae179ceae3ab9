// The "Balança" card: the reading parameters and their bounds, the port kept in "ball" for the next
// start-up, connecting over scale-sim on a pty (and a failed try that must not drop the working
// scale), the live weight panel settling on the manual clock, the Bluetooth scale's requests, and
// the Bizerba block with its error log.

#include "ui_test_support.h"
#include "../support/scale_reading_support.h"
#include "../support/text_by_finger.h"
#include "../support/touchscreen.h"

#include "BaseConfigs/host_config.h"
#include "Screens/Config/balanca_card.h"
#include "Screens/Config/config_layout.h"
#include "Screens/Config/peso_ao_vivo_view.h"
#include "Screens/app_configs_screen.h"
#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "ball/blue_ball.h"
#include "ball/peso_ao_vivo.h"
#include "ball/portas_balanca.h"
#include "ball/scales.h"
#include "ball/serial_ball.h"
#include "core/services/bizerba_prefs.h"
#include "data_test_support.h"
#include "fake_bluetooth.h"
#include "platform/async.h"
#include "platform/preferences.h"
#include "platform/ui/widget_context.h"
#include "scalesim.h"
#include "storesimfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Counts the style changes of the widgets it watches.
struct StyleChanges : QObject
{
    // Each StyleChange event seen on any watched object adds one, so one filter shared by the view
    // and all its labels gives a single total for the whole panel.
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // Returning false passes the event on, so the watched widgets still restyle; the filter
        // only counts.
        return false;
    }
};

// The status expected once three readings of the sequence 1.000, 1.002, 1.001 settle; the last
// reading, 1.001, is the one shown.
const QString kEstavel = QStringLiteral("Estável: 1.001 kg (libera o Confirmar)");
const QString kAguardando = QStringLiteral("Conectada, aguardando peso...");
const QString kOscilando = QStringLiteral("Balança respondendo (oscilando)");
const QString kNenhuma = QStringLiteral("Nenhuma balança conectada");

// Returns the visible stepper row whose accessible name is the label, or nullptr when the card
// draws no steppers, as with the scale switched off or in Bizerba mode.
QWidget *stepper(BalancaCard *card, const QString &label)
{
    // A redraw's new rows are shown from the event loop.
    QCoreApplication::processEvents();
    for (QWidget *row : card->findChildren<QWidget *>(QStringLiteral("stepperRow"))) {
        // Rows from an earlier redraw keep the same object and accessible names until deleted;
        // only the one visible now counts.
        if (row->accessibleName() == label && row->isVisibleTo(card))
            return row;
    }
    return nullptr;
}

QString stepValue(BalancaCard *card, const QString &label)
{
    QWidget *row = stepper(card, label);
    // An absent row gives an empty string, so a QCOMPARE against the expected text fails with both
    // values instead of dereferencing null.
    return row ? row->findChild<QLabel *>(QStringLiteral("stepValue"))->text() : QString();
}

// A widget of the card as drawn now (a redraw leaves the old ones to be deleted later).
template<typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    QCoreApplication::processEvents();
    // findChildren<T *> filters by type as well as name; with the default T any widget with that
    // name matches.
    for (T *found : root->findChildren<T *>(name)) {
        if (found->isVisibleTo(root))
            return found;
    }
    return nullptr;
}

} // namespace

// Each test gets a fresh ScaleSim on a pseudo-terminal from init(); m_support holds the isolated
// preferences and m_documents the folder where the card keeps ball.json.
class TestBalancaCard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_support;
    // Exported as QUILLO_DOCUMENTS_DIR in initTestCase, so the card writes its ball.json here and
    // ballPath() reads that same file.
    QTemporaryDir m_documents;
    std::unique_ptr<ScaleSim> m_sim;
    // Filled by ScaleSim::open with the reason when no pseudo-terminal can be opened; init puts it
    // in the skip message.
    QString m_semPty;

    QString ballPath() const { return m_documents.filePath(QStringLiteral("ball.json")); }

    QByteArray ballFile() const
    {
        QFile file(ballPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // The card alone on a page of its own, over the home page.
    BalancaCard *open(UiFixture &ui)
    {
        // The page is pushed as a Page route over the home page; tests later wait for depth 2 once
        // a dialog over it has closed.
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("BalancaPage"));
        auto *column = new QVBoxLayout(page);
        auto *card = new BalancaCard;
        column->addWidget(card);
        // The stretch keeps the card at its natural height at the top of the page.
        column->addStretch(1);
        ui.navigator->push({QStringLiteral("BalancaPage"), page, platform::ui::RouteKind::Page, false});
        // Lets the push and the first layout run before a test looks up the card's widgets.
        QCoreApplication::processEvents();
        return card;
    }

    // One step of the application clock, letting the pty's bytes through (a round trip takes a
    // few turns of the event loop; a loaded machine needs a little real time for them).
    static void passo(UiFixture &ui, int ms = 20)
    {
        // Three real milliseconds let the pty's bytes arrive; only then does the manual clock
        // move, firing the card's ticks and the sim's scheduled answers together.
        QTest::qWait(3);
        ui.clock.advance(ms);
    }

    static void avancar(UiFixture &ui, int ms)
    {
        // Always steps 20 ms at a time, rounding up: 1500 gives 75 steps, 1510 gives 76, i.e. 1520
        // ms of application clock.
        for (int t = 0; t < ms; t += 20)
            passo(ui);
    }

    static void tapPort(BalancaCard *card, int row)
    {
        QListView *view = card->portList();
        // The row's rectangle in column 0; the click goes to the viewport at its centre, since an
        // item view takes mouse events on its viewport.
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static void click(QWidget *root, const QString &name)
    {
        QCoreApplication::processEvents();
        // Only the button drawn now is clicked, not a stale copy from an earlier redraw.
        auto *button = shown<QAbstractButton>(root, name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }

    // The switch in the visible "Balança ativa:" row, or nullptr when that row is not shown.
    static QAbstractButton *ballSwitch(BalancaCard *card)
    {
        QCoreApplication::processEvents();
        for (QWidget *row : card->findChildren<QWidget *>(QStringLiteral("switchRow"))) {
            if (row->accessibleName() == QStringLiteral("Balança ativa:") && row->isVisibleTo(card))
                return row->findChild<config_layout::SettingsSwitch *>();
        }
        return nullptr;
    }

    // The serial scale connected to scale-sim, its first answer in the mailbox.
    bool connectSim(UiFixture &ui)
    {
        // The connect is awaited synchronously; a failed connect returns false without waiting for
        // a weight.
        if (!platform::waitFor(SerialBall::connectTo(m_sim->ptyPath())))
            return false;
        // Up to 40 steps, 800 ms of application clock, for the first weight to reach
        // SerialBall::peso, which init cleared.
        for (int i = 0; i < 40 && SerialBall::peso.isEmpty(); ++i)
            passo(ui);
        return !SerialBall::peso.isEmpty();
    }

private slots:
    void initTestCase()
    {
        // A touch screen, as on the terminal: the taps of these tests reach the lists directly.
        touchscreen::device();
        datatest::isolatePreferences(m_support);
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        // Ports come only from the lister set in init; refreshListsAgain sets this variable for
        // one refresh only.
        qunsetenv("QUILLO_EXTRA_SERIAL_PORTS");
    }

    // Runs before each test and resets the global state the card reads: scale mode flags, reading
    // defaults, the saved port and the simulator.
    void init()
    {
        isBizerba = false;
        ballBlue = false;
        // With the scale on, the card draws its ports, steppers and live panel;
        // oneRequestPerTickNoneOnceClosed turns it off through the switch.
        BallPrefs::ballOn = true;
        scaletest::readingDefaults();
        BizerbaBall::connected = false;
        // No saved port carries over from the test before.
        QFile::remove(ballPath());
        m_sim = std::make_unique<ScaleSim>();
        // Every test is skipped on a machine without pseudo-terminals; m_semPty says why.
        if (!m_sim->open(&m_semPty))
            QSKIP(qPrintable(QStringLiteral("no pseudo-terminals on this machine: ") + m_semPty));
        // The sim's delays run on the application clock, so ui.clock.advance drives the sim's
        // answers and the card's ticks in the same time line.
        m_sim->setScheduler([](int ms, std::function<void()> action) {
            platform::Clock::instance().startTimer(ms, false, std::move(action));
        });
        const QString pty = m_sim->ptyPath();
        // Row 0 is the sim's pty and row 1 a path with no device behind it, which tapPort(card, 1)
        // uses for a connection that fails.
        portas_balanca::setLister([pty] { return QStringList{pty, QStringLiteral("/dev/quillo-sem-porta")}; });
        // connectSim then waits for an answer from this test's sim, not a weight left by the last
        // test.
        SerialBall::peso.clear();
    }

    void cleanup()
    {
        // The serial side is disconnected and awaited before the sim and its pty go away; the
        // short wait lets its queued events run.
        platform::waitFor(SerialBall::disconnect());
        QTest::qWait(5);
        m_sim.reset();
        // An empty lister puts the default port listing back.
        portas_balanca::setLister({});
        // A link a test left open goes with it.
        delete BlueBall::connection.data();
        BlueBall::connection = nullptr;
    }

    // Columns: the stepper's label, the value put in BallLeituraPrefs first, the button pressed
    // ("" for none), the text shown after, whether minus and plus are enabled, and the preference
    // key with its stored value, checked only when the key is not empty.
    void steppers_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("press"); // "" for none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        const QString tempo = QStringLiteral("Tempo entre leituras");
        // The rows probe the ends of the ranges: the interval's minus is off at 300 and its plus
        // at 3000, the tolerance's minus at 0, and the hysteresis turns its plus off on reaching
        // 200 from 195.
        QTest::newRow("interval at 300") << tempo << 300 << "" << "300 ms" << false << true << "" << 0;
        // One press of plus moves the interval from 300 to 400, a step of 100, and stores 400
        // under ballIntervaloMs.
        QTest::newRow("interval 300 plus") << tempo << 300 << "stepPlus" << "400 ms" << true << true << "ballIntervaloMs" << 400;
        QTest::newRow("interval at 3000") << tempo << 3000 << "" << "3000 ms" << true << false << "" << 0;
        QTest::newRow("tolerance at 0") << QStringLiteral("Tolerância de oscilação") << 0 << "" << "0 g" << false << true << "" << 0;
        QTest::newRow("readings 1 plus") << QStringLiteral("Leituras para estabilizar") << 1 << "stepPlus" << "2" << true << true
                                         << "ballLeiturasEstaveis" << 2;
        QTest::newRow("hysteresis 195 plus") << QStringLiteral("Variação após liberar") << 195 << "stepPlus" << "200 g" << true << false
                                             << "ballHistereseG" << 200;
    }

    void steppers()
    {
        QFETCH(QString, label);
        QFETCH(int, start);
        QFETCH(QString, press);
        QFETCH(QString, shown);
        QFETCH(bool, minus);
        QFETCH(bool, plus);
        QFETCH(QString, key);
        QFETCH(int, stored);
        // The label's prefix picks the preference to seed; every other label is the hysteresis.
        if (label.startsWith(QLatin1String("Tempo")))
            BallLeituraPrefs::intervaloMs = start;
        else if (label.startsWith(QLatin1String("Leituras")))
            BallLeituraPrefs::leituras = start;
        else if (label.startsWith(QStringLiteral("Tolerância")))
            BallLeituraPrefs::toleranciaG = start;
        else
            BallLeituraPrefs::histereseG = start;
        // The card is built after the preference is set, so it draws the start value.
        UiFixture ui;
        BalancaCard *card = open(ui);
        // The row is looked up after the click again, since the helper processes events and a
        // redraw replaces the rows.
        if (!press.isEmpty())
            stepper(card, label)->findChild<QToolButton *>(press)->click();
        QCOMPARE(stepValue(card, label), shown);
        QCOMPARE(stepper(card, label)->findChild<QToolButton *>(QStringLiteral("stepMinus"))->isEnabled(), minus);
        QCOMPARE(stepper(card, label)->findChild<QToolButton *>(QStringLiteral("stepPlus"))->isEnabled(), plus);
        // getInt returns an optional, so the expected value is wrapped the same way.
        if (!key.isEmpty())
            QCOMPARE(platform::Preferences::instance().getInt(key), std::optional<qint64>(stored));
    }

    // Non-default values first, so restoring must both show and store 500 ms, 3 readings, 5 g and
    // 20 g, and the live panel must take them on its next tick.
    void restoreDefaultsIsStoredAndReachesThePanelAtItsNextTick()
    {
        BallLeituraPrefs::intervaloMs = 1000;
        BallLeituraPrefs::leituras = 5;
        BallLeituraPrefs::toleranciaG = 10;
        BallLeituraPrefs::histereseG = 50;
        UiFixture ui;
        BalancaCard *card = open(ui);
        PesoBalancaAoVivo *painel = card->painel()->painel();
        // The panel starts from the stored interval of 1000 ms.
        QCOMPARE(painel->intervalo(), 1000);
        click(card, QStringLiteral("restaurarPadrao"));
        QCOMPARE(stepValue(card, QStringLiteral("Tempo entre leituras")), QStringLiteral("500 ms"));
        QCOMPARE(stepValue(card, QStringLiteral("Leituras para estabilizar")), QStringLiteral("3"));
        QCOMPARE(stepValue(card, QStringLiteral("Tolerância de oscilação")), QStringLiteral("5 g"));
        QCOMPARE(stepValue(card, QStringLiteral("Variação após liberar")), QStringLiteral("20 g"));
        auto &store = platform::Preferences::instance();
        QCOMPARE(store.getInt(QStringLiteral("ballIntervaloMs")), std::optional<qint64>(500));
        QCOMPARE(store.getInt(QStringLiteral("ballLeiturasEstaveis")), std::optional<qint64>(3));
        QCOMPARE(store.getInt(QStringLiteral("ballToleranciaG")), std::optional<qint64>(5));
        QCOMPARE(store.getInt(QStringLiteral("ballHistereseG")), std::optional<qint64>(20));
        // The same panel: a redraw of the card does not restart it; its next tick does.
        QCOMPARE(card->painel()->painel(), painel);
        // Just after restoring, the stabiliser still uses 5 readings: the panel reads the
        // preferences only when it ticks.
        QCOMPARE(painel->estabilizador().leituras(), 5);
        // 1000 ms reaches the tick scheduled with the old interval; after it the panel runs at 500
        // ms with 3 readings and a 20 g hysteresis.
        ui.clock.advance(1000);
        QCOMPARE(painel->intervalo(), 500);
        QCOMPARE(painel->estabilizador().leituras(), 3);
        QCOMPARE(painel->estabilizador().histereseG(), 20);
    }

    // "PTY" in a row stands for the sim's path and is replaced before writing; only an object
    // whose ballSerial is a non-empty string yields a saved port.
    void savedPortFromTheBallFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file
        QTest::addColumn<QString>("saved");      // "" for none
        QTest::newRow("no file") << QByteArray("<none>") << "";
        QTest::newRow("empty") << QByteArray("") << "";
        QTest::newRow("erro") << QByteArray("erro") << "";
        QTest::newRow("not json") << QByteArray("{ballSerial:") << "";
        QTest::newRow("array") << QByteArray("[\"/dev/ttyS0\"]") << "";
        QTest::newRow("null port") << QByteArray("{\"ballSerial\":null}") << "";
        QTest::newRow("empty port") << QByteArray("{\"ballSerial\":\"\"}") << "";
        QTest::newRow("no key") << QByteArray("{}") << "";
        QTest::newRow("the sim's port") << QByteArray("{\"ballSerial\":\"PTY\"}") << "PTY";
    }

    void savedPortFromTheBallFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, saved);
        const QString pty = m_sim->ptyPath();
        if (content != "<none>") {
            QFile file(ballPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(content).replace("PTY", pty.toUtf8()));
        }
        UiFixture ui;
        BalancaCard *card = open(ui);
        // No saved port compares as an empty string, matching the rows whose saved column is "".
        QCOMPARE(card->savedPort().value_or(QString()), QString(saved).replace(QStringLiteral("PTY"), pty));
        auto *model = qobject_cast<PortTileModel *>(card->portList()->model());
        // Row 0, the sim's pty, is marked Default only when it is the saved port; row 1 is never
        // saved, so it stays Plain.
        QCOMPARE(model->tileAt(0), saved.isEmpty() ? PortTileModel::Tile::Plain : PortTileModel::Tile::Default);
        QCOMPARE(model->tileAt(1), PortTileModel::Tile::Plain);
    }

    // Sim stores the pty in ball.json, Não writes an empty ballSerial, and a tap beside the dialog
    // writes no file and leaves the tile marked Tapped.
    void connectingOffersToKeepThePort_data()
    {
        QTest::addColumn<QString>("answer"); // "Sim", "Não" or "" (a tap beside the dialog)
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("tile");
        QTest::newRow("Sim") << "Sim" << QByteArray("{\"ballSerial\":\"PTY\"}") << true << int(PortTileModel::Tile::Default);
        QTest::newRow("Não") << QStringLiteral("Não") << QByteArray("{\"ballSerial\":\"\"}") << false << int(PortTileModel::Tile::Plain);
        QTest::newRow("beside") << "" << QByteArray("<none>") << false << int(PortTileModel::Tile::Tapped);
    }

    void connectingOffersToKeepThePort()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, file);
        QFETCH(bool, saved);
        QFETCH(int, tile);
        const QString pty = m_sim->ptyPath();
        UiFixture ui;
        BalancaCard *card = open(ui);
        // Row 0 is the sim's pty, so the connection succeeds and the dialog offering to keep it
        // opens.
        tapPort(card, 0);
        QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
        QWidget *dialog = ui.navigator->topRoute()->page;
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("titleDialogText"))->text(),
                 QStringLiteral("Conexão efetuada com sucesso.\nDeseja salvar este dispositivo como balança padrão?"));
        // The tapped port is recorded before the dialog is answered.
        QCOMPARE(card->tappedPort(), std::optional<QString>(pty));
        if (answer.isEmpty())
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            dialog->findChild<QPushButton *>(answer)->click();
        QTRY_COMPARE(ui.navigator->depth(), 2);
        QTRY_COMPARE(ballFile(), file.replace("PTY", pty.toUtf8()));
        QCOMPARE(card->savedPort().has_value(), saved);
        QCOMPARE(int(qobject_cast<PortTileModel *>(card->portList()->model())->tileAt(0)), tile);
        // Whatever the answer, the scale stays connected for this run.
        QCOMPARE(SerialBall::portName, std::optional<QString>(pty));
        // The next start-up's card finds the port kept, or none.
        BalancaCard *next = open(ui);
        QCOMPARE(next->savedPort().has_value(), saved);
    }

    // A port that does not open must not leave the run without the scale that was working.
    void failedTryKeepsTheWorkingScale()
    {
        const QString pty = m_sim->ptyPath();
        UiFixture ui;
        QVERIFY(connectSim(ui));
        BalancaCard *card = open(ui);
        // Row 1 is the path with no device, so opening it fails.
        tapPort(card, 1);
        QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
        QCOMPARE(ui.navigator->topRoute()->page->findChild<QLabel *>(QStringLiteral("titleDialogText"))->text(),
                 QStringLiteral("Falha ao conectar."));
        // A failed try records no tapped port and writes no ball.json.
        QCOMPARE(card->tappedPort(), std::nullopt);
        QCOMPARE(ballFile(), QByteArray("<none>"));
        QCOMPARE(SerialBall::portName, std::optional<QString>(pty));
        // And it answers again.
        SerialBall::peso.clear();
        // Asks the still-open port for a weight; the sim's answer of 0.000 shows it works.
        SerialBall::priceTrigger();
        for (int i = 0; i < 40 && SerialBall::peso.isEmpty(); ++i)
            passo(ui);
        QCOMPARE(SerialBall::peso, QStringLiteral("0.000"));
    }

    void refreshListsAgain()
    {
        UiFixture ui;
        BalancaCard *card = open(ui);
        // The two ports of init's lister.
        QCOMPARE(card->portas().size(), 2);
        portas_balanca::setLister([] { return QStringList(); });
        QCOMPARE(card->portas().size(), 2); // only the button lists again
        click(card, QStringLiteral("refreshPorts"));
        QCOMPARE(card->portas(), QStringList());
        QCOMPARE(card->portList()->model()->rowCount(), 0);
        // A pty named for the demo joins the list, once; a name that is no device does not.
        qputenv("QUILLO_EXTRA_SERIAL_PORTS", (m_sim->ptyPath() + QStringLiteral(":/dev/quillo-nada:") + m_sim->ptyPath()).toUtf8());
        click(card, QStringLiteral("refreshPorts"));
        qunsetenv("QUILLO_EXTRA_SERIAL_PORTS");
        QCOMPARE(card->portas(), QStringList{m_sim->ptyPath()});
    }

    // 1.000, 1.002, 1.001 at three ticks give the stable weight; silence fades it to waiting after
    // three seconds; a scale that vanishes leaves no scale.
    void panelSettlesWaitsAndLosesTheScale()
    {
        // At the default 500 ms interval the readings arrive at 500, 1000 and 1500 ms; the third
        // is the one that settles.
        m_sim->setSequence({1.000, 1.002, 1.001});
        UiFixture ui;
        QVERIFY(connectSim(ui));
        BalancaCard *card = open(ui);
        PesoAoVivoView *view = card->painel();
        // Before the first tick the connected scale has no weight yet.
        QCOMPARE(view->statusText(), kAguardando);
        QCOMPARE(view->figuresText(), QStringLiteral("-- kg"));
        avancar(ui, 1000);
        QVERIFY(!view->painel()->estabilizador().estavel);
        avancar(ui, 500);
        QCOMPARE(view->statusText(), kEstavel);
        QCOMPARE(view->figuresText(), QStringLiteral("1.001 kg"));
        // The "fresca" property marks figures from a reading that is still coming in.
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("pesoFiguras"))->property("fresca").toBool());

        // A mute sim stops answering: 2500 ms on the weight still counts as stable, 3500 ms on it
        // has faded to waiting, keeping the last figures but no longer fresh.
        m_sim->setMute(true);
        avancar(ui, 2500);
        QCOMPARE(view->statusText(), kEstavel);
        avancar(ui, 1000);
        QCOMPARE(view->statusText(), kAguardando);
        QCOMPARE(view->figuresText(), QStringLiteral("1.001 kg"));
        QVERIFY(!view->findChild<QLabel *>(QStringLiteral("pesoFiguras"))->property("fresca").toBool());

        // With the pty gone the serial port closes within 1500 ms, the panel shows no scale and
        // its last reading is cleared.
        m_sim->vanish();
        avancar(ui, 1500);
        QCOMPARE(SerialBall::portName, std::nullopt);
        QCOMPARE(view->statusText(), kNenhuma);
        QCOMPARE(view->figuresText(), QStringLiteral("-- kg"));
        QVERIFY(!view->painel()->ultimaLeitura());
    }

    // A tick that brings the same weight redraws nothing: no stylesheet is set again (each one
    // re-polishes its widget); a change of status restyles the panel.
    void steadyTicksRestyleNothing()
    {
        m_sim->setWeight(1.000);
        UiFixture ui;
        QVERIFY(connectSim(ui));
        BalancaCard *card = open(ui);
        PesoAoVivoView *view = card->painel();
        avancar(ui, 2000);
        QCOMPARE(view->statusText(), QStringLiteral("Estável: 1.000 kg (libera o Confirmar)"));
        // Filters go on only after the weight settles, so only the later ticks are counted.
        StyleChanges restyled;
        view->installEventFilter(&restyled);
        for (QLabel *label : view->findChildren<QLabel *>())
            label->installEventFilter(&restyled);
        avancar(ui, 1500);
        QCOMPARE(view->statusText(), QStringLiteral("Estável: 1.000 kg (libera o Confirmar)"));
        QCOMPARE(restyled.count, 0);
        // 1.300 kg is 300 g away from the stable weight, beyond the tolerance, so the status
        // changes and the panel restyles.
        m_sim->setWeight(1.300);
        avancar(ui, 1000);
        QCOMPARE(view->statusText(), kOscilando);
        QVERIFY(restyled.count > 0);
    }

    void zeroIsOnlyOscillating()
    {
        m_sim->setWeight(0.0);
        UiFixture ui;
        QVERIFY(connectSim(ui));
        BalancaCard *card = open(ui);
        avancar(ui, 1600);
        // The stabiliser does settle on zero, yet the status still reads as oscillating: a zero
        // weight never shows the stable text.
        QVERIFY(card->painel()->painel()->estabilizador().estavel);
        QCOMPARE(card->painel()->statusText(), kOscilando);
    }

    // A new interval keeps the stabiliser and its stable weight; a new tolerance replaces it.
    void parameterChangesAtTheNextTick()
    {
        m_sim->setSequence({1.000, 1.002, 1.001});
        UiFixture ui;
        QVERIFY(connectSim(ui));
        BalancaCard *card = open(ui);
        PesoBalancaAoVivo *painel = card->painel()->painel();
        avancar(ui, 1500);
        QCOMPARE(card->painel()->statusText(), kEstavel);
        // Interval 500 to 600 ms; within the next 500 ms the panel takes it and keeps its stable
        // weight.
        stepper(card, QStringLiteral("Tempo entre leituras"))->findChild<QToolButton *>(QStringLiteral("stepPlus"))->click();
        avancar(ui, 500);
        QCOMPARE(painel->intervalo(), 600);
        QCOMPARE(card->painel()->statusText(), kEstavel);
        // Tolerance 5 to 6 g; one tick at 600 ms later the stabiliser is new, not yet stable, and
        // the status reads oscillating.
        stepper(card, QStringLiteral("Tolerância de oscilação"))->findChild<QToolButton *>(QStringLiteral("stepPlus"))->click();
        avancar(ui, 600);
        QCOMPARE(painel->estabilizador().toleranciaG(), 6);
        QVERIFY(!painel->estabilizador().estavel);
        QCOMPARE(card->painel()->statusText(), kOscilando);
    }

    // Closing by popping the card's page or by switching the scale off.
    void oneRequestPerTickNoneOnceClosed_data()
    {
        QTest::addColumn<QString>("close");
        QTest::newRow("page popped") << "pop";
        QTest::newRow("switch off") << "switch";
    }

    void oneRequestPerTickNoneOnceClosed()
    {
        QFETCH(QString, close);
        UiFixture ui;
        QVERIFY(connectSim(ui));
        BalancaCard *card = open(ui);
        // An open card with the scale on subscribes once to the scale feed.
        QCOMPARE(Scales::of().feed.subscribers(), 1);
        const int before = m_sim->requests();
        // Each 500 ms tick sends exactly one request to the sim; QTRY waits for its bytes to
        // arrive.
        for (int tick = 1; tick <= 3; ++tick) {
            avancar(ui, 500);
            QTRY_COMPARE(m_sim->requests(), before + tick);
        }
        if (close == QLatin1String("pop")) {
            ui.navigator->pop();
        } else {
            // Switching off stores ballOn false and redraws the card without the panel, its feed
            // subscription, the steppers or the port list.
            ballSwitch(card)->click();
            QVERIFY(!BallPrefs::ballOn);
            QVERIFY(!card->painel());
            QCOMPARE(Scales::of().feed.subscribers(), 0);
            QVERIFY(!stepper(card, QStringLiteral("Tempo entre leituras")));
            QVERIFY(!shown(card, QStringLiteral("portList")));
        }
        // 2000 ms would hold four more ticks; the real wait lets any late bytes arrive before the
        // count is taken.
        avancar(ui, 2000);
        QTest::qWait(20);
        QCOMPARE(m_sim->requests(), before + 3);
        // Switching the scale off leaves the port open.
        QCOMPARE(SerialBall::portName, std::optional<QString>(m_sim->ptyPath()));
    }

    void bluetoothScaleRequestsEachTick()
    {
        // Bluetooth mode, so the panel reads from BlueBall through FakeBluetooth instead of the
        // serial port.
        ballBlue = true;
        FakeBluetooth fake;
        UiFixture ui;
        // The Bluetooth connect runs in a context tied to the home widget.
        platform::ui::WidgetContext context(ui.home);
        platform::waitFor(BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), &context));
        QVERIFY(fake.last);
        BalancaCard *card = open(ui);
        // The request frame written to the fake device on each tick; counting it before and after
        // each 500 ms shows one write per tick.
        const QByteArray pedido("\x05\x00\x00\x00", 4);
        const qsizetype before = fake.last->writes.count(pedido);
        ui.clock.advance(500);
        QCOMPARE(fake.last->writes.count(pedido), before + 1);
        // A framed answer whose digits 1250 the panel shows as 1.250 kg after the next tick.
        fake.last->deliver(QByteArray("\x02" "1250" "\x03"));
        ui.clock.advance(500);
        QCOMPARE(fake.last->writes.count(pedido), before + 2);
        QCOMPARE(card->painel()->figuresText(), QStringLiteral("1.250 kg"));
        // The remote side closes, so the next tick shows no scale.
        fake.last->closeRemote();
        ui.clock.advance(500);
        QCOMPARE(card->painel()->statusText(), kNenhuma);
    }

    void bizerbaBlock_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }

    void bizerbaBlock()
    {
        QFETCH(bool, connected);
        // In Bizerba mode the switch is disabled with a note, the badge shows the connected flag
        // as text, and neither ports, panel nor steppers are drawn, with no feed subscriber.
        isBizerba = true;
        BizerbaBall::connected = connected;
        UiFixture ui;
        BalancaCard *card = open(ui);
        QAbstractButton *toggle = ballSwitch(card);
        QVERIFY(toggle && !toggle->isEnabled());
        QCOMPARE(shown<QLabel>(card, QStringLiteral("switchNote"))->text(), QStringLiteral("No modo Bizerba a balança fica sempre ativa."));
        QCOMPARE(shown<QLabel>(card, QStringLiteral("bizerbaBadge"))->text(), connected ? QStringLiteral("true") : QStringLiteral("false"));
        QVERIFY(shown<QPushButton>(card, QStringLiteral("dbugBizerba")));
        QVERIFY(!shown(card, QStringLiteral("portList")));
        QVERIFY(!card->painel());
        QVERIFY(!stepper(card, QStringLiteral("Tempo entre leituras")));
        QCOMPARE(Scales::of().feed.subscribers(), 0);
    }

    void logDialog()
    {
        isBizerba = true;
        // Starts from an empty log holding exactly the two errors written next.
        BizerbaScaleLog::clear();
        BizerbaScaleLog::writeError(QStringLiteral("connectTo"), QStringLiteral("Falha 0x80040154"));
        BizerbaScaleLog::writeError(QStringLiteral("sendTara"), QStringLiteral("Tara negativa bloqueada: -0,010"));
        UiFixture ui;
        BalancaCard *card = open(ui);
        click(card, QStringLiteral("dbugBizerba"));
        QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
        QWidget *dialog = ui.navigator->topRoute()->page;
        // 55% of 1280 by 799, truncated: 704 by 439.
        QCOMPARE(dialog->size(), QSize(int(1280 * 0.55), int(799 * 0.55)));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("logPath"))->text(), BizerbaScaleLog::filePath());
        auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("logText"));
        QVERIFY(text->isReadOnly());
        // Each entry is a bracketed header ending with its context, then the message and a "---"
        // line, before the next entry's "[".
        QVERIFY(text->toPlainText().contains(QStringLiteral("] connectTo\nFalha 0x80040154\n---\n[")));
        QVERIFY(text->toPlainText().contains(QStringLiteral("Tara negativa bloqueada: -0,010")));
        // QUILLO_SHOTS_DIR is a compile-time path; the screenshot is saved there and its result is
        // not checked.
        QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
        ui.window->grab().save(QStringLiteral(QUILLO_SHOTS_DIR "/balanca_bizerba_log.png"));

        // Limpar empties the log and replaces the dialog: first the old page leaves the top, then
        // a new dialog arrives.
        dialog->findChild<QPushButton *>(QStringLiteral("Limpar"))->click();
        QTRY_VERIFY(ui.navigator->topRoute()->page != dialog);
        QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
        dialog = ui.navigator->topRoute()->page;
        // An empty log shows a placeholder text, while read() returns an empty string.
        QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("logText"))->toPlainText(), QStringLiteral("Nenhum erro registrado."));
        QCOMPARE(BizerbaScaleLog::read(), QString());
        dialog->findChild<QPushButton *>(QStringLiteral("Fechar"))->click();
        // Closing leaves the home page and the card's page.
        QTRY_COMPARE(ui.navigator->depth(), 2);
    }

    // The technician reads a long log by finger and selects a part of it with a long press.
    void logByFinger()
    {
        isBizerba = true;
        BizerbaScaleLog::clear();
        // Forty long entries overflow the text box, so reading it takes scrolling by finger.
        for (int i = 0; i < 40; ++i)
            BizerbaScaleLog::writeError(QStringLiteral("priceTrigger"), QStringLiteral("DirectIO(900) falhou: codigo 114 | extended %1").arg(200 + i));
        UiFixture ui;
        BalancaCard *card = open(ui);
        click(card, QStringLiteral("dbugBizerba"));
        QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
        auto *text = ui.navigator->topRoute()->page->findChild<QPlainTextEdit *>(QStringLiteral("logText"));
        QVERIFY(text);
        // The helper drives touch gestures, moving the application clock through the callback, and
        // returns a description of what went wrong or an empty string.
        const QString fault = touchscreen::readByFinger(text, [&](qint64 ms) { ui.clock.advance(ms); });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        ui.navigator->topRoute()->page->findChild<QPushButton *>(QStringLiteral("Fechar"))->click();
        QTRY_COMPARE(ui.navigator->depth(), 2);
    }

    void logReadOfAnOldLargeFile()
    {
        // Written before the cap: 3 MiB of entries. Only the newest part is read, from an entry.
        QFile file(BizerbaScaleLog::filePath());
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each entry carries its number plus 997 filler bytes, so about a thousand entries fill
        // the 3 MiB before the newest one is written.
        const QByteArray filler(997, 'x');
        int n = 0;
        while (file.size() < 3 * 1024 * 1024)
            file.write(BizerbaScaleLog::entry(0, QStringLiteral("priceTrigger"), QString::number(n++) + QString::fromLatin1(filler), {}));
        file.write(BizerbaScaleLog::entry(0, QStringLiteral("connectTo"), QStringLiteral("a mais nova"), {}));
        file.close();
        const QString text = BizerbaScaleLog::read();
        // read() returns at most maxBytes, and loses less than 1100 bytes to the cut, about one
        // entry, because it starts at an entry's "[".
        QVERIFY(text.toUtf8().size() <= BizerbaScaleLog::maxBytes);
        QVERIFY(text.toUtf8().size() > BizerbaScaleLog::maxBytes - 1100);
        QVERIFY(text.startsWith(u'['));
        QVERIFY(text.endsWith(QStringLiteral("a mais nova\n---\n")));
        BizerbaScaleLog::clear();
    }

    void unreadableLogShowsItsError()
    {
        isBizerba = true;
        // A folder where the file should be: it exists and cannot be read as a file.
        QFile::remove(BizerbaScaleLog::filePath());
        // mkpath at the log's own path makes a folder there.
        QVERIFY(QDir().mkpath(BizerbaScaleLog::filePath()));
        UiFixture ui;
        BalancaCard *card = open(ui);
        click(card, QStringLiteral("dbugBizerba"));
        QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
        const QString shownText = ui.navigator->topRoute()->page->findChild<QPlainTextEdit *>(QStringLiteral("logText"))->toPlainText();
        // The folder goes before the check, so a failing check does not leave it for the tests
        // after.
        QDir(BizerbaScaleLog::filePath()).removeRecursively();
        QVERIFY2(shownText.startsWith(QStringLiteral("Falha ao ler log da Bizerba: ")), qPrintable(shownText));
    }

    // The card on the general page keeps its panel across the page's redraws.
    void onTheGeneralPage_data()
    {
        QTest::addColumn<bool>("bizerba");
        QTest::newRow("balanca_card") << false;
        QTest::newRow("balanca_card_bizerba") << true;
    }

    // The card inside the full configuration screen, with a store simulator behind it and
    // ball.json naming the sim's pty.
    void onTheGeneralPage()
    {
        QFETCH(bool, bizerba);
        StoreSimFixture store;
        QVERIFY(store.start());
        datatest::pointAt(store);
        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
        isBizerba = bizerba;
        BizerbaBall::connected = true;
        HostConfig::deviceId = QStringLiteral("7F3A-21C9-0B44");
        m_sim->setSequence({1.000, 1.002, 1.001});
        QFile ball(ballPath());
        QVERIFY(ball.open(QIODevice::WriteOnly));
        ball.write("{\"ballSerial\":\"" + m_sim->ptyPath().toUtf8() + "\"}");
        ball.close();
        // Three ports this time, the sim's pty at row 1.
        portas_balanca::setLister([pty = m_sim->ptyPath()] { return QStringList{QStringLiteral("/dev/ttyS0"), pty, QStringLiteral("/dev/ttyUSB0")}; });
        UiFixture ui;
        auto *page = new AppConfigsScreen(false);
        watch(Navigation::slidePush(ui.home, page));
        QCoreApplication::processEvents();
        auto *card = page->findChild<BalancaCard *>();
        QVERIFY(card);
        if (!bizerba) {
            PesoAoVivoView *panel = card->painel();
            // Row 1 is the sim's pty, already saved; the tap beside the dialog dismisses it
            // without changing ball.json.
            tapPort(card, 1);
            QTRY_COMPARE(ui.navigator->topRoute()->kind, platform::ui::RouteKind::Dialog);
            QTest::mouseClick(ui.navigator->topRoute()->page->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
            QTRY_COMPARE(ui.navigator->depth(), 2);
            avancar(ui, 1500);
            QCOMPARE(panel->statusText(), kEstavel);
            // A switch elsewhere redraws the page: the same card and panel go on.
            for (QWidget *row : page->body()->findChildren<QWidget *>(QStringLiteral("switchRow"))) {
                if (row->accessibleName() == QStringLiteral("Não exibir no KDS?"))
                    row->findChild<config_layout::SettingsSwitch *>()->click();
            }
            QCOMPARE(page->findChild<BalancaCard *>(), card);
            QCOMPARE(card->painel(), panel);
            QCOMPARE(panel->statusText(), kEstavel);
        }
        QCoreApplication::processEvents();
        auto *scroll = page->findChild<QScrollArea *>();
        // The card is scrolled into view before the screenshot, named after the data tag.
        scroll->ensureWidgetVisible(card, 0, 0);
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
        QVERIFY(ui.window->grab().save(QStringLiteral(QUILLO_SHOTS_DIR "/") + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
        HostConfig::notShowKds = false;
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestBalancaCard as a
// test.
QTEST_MAIN(TestBalancaCard)
#include "tst_balanca_card.moc"
