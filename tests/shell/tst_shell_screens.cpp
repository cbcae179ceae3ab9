// The order screens drawn on the offscreen platform at the window's size, a small screen and a
// Bizerba terminal: the proportions of the grid panel, the keypad and its column, and a picture of
// each for a look against the layout (written to SHELL_SCREENSHOT_DIR).

#include "shell_test_support.h"
#include "isolated_store.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/comanda_grid.h"
#include "Screens/init_screen.h"
#include "Screens/main_screen.h"
#include "Screens/order_body.h"
#include "Screens/prods_screen.h"
#include "Widgets/keyboard.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/config_service.h"
#include "platform/preferences.h"
#include "storesimfixture.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Grabs the window's current pixels and writes them as "<name>.png" under SHELL_SCREENSHOT_DIR,
// creating the directory first. A failed write fails the test, but since QVERIFY only returns from
// this helper, the calling test runs on to its end.
void save(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(SHELL_SCREENSHOT_DIR));
    QVERIFY(window->grab().save(QStringLiteral(SHELL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

} // namespace

class TestShellScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void homeGrid_data();
    void homeGrid();
    void productsKeypadHeader();
    void menuDialogs();

private:
    // Temporary support directory handed to testsupport::startIsolated once, together with the
    // simulator.
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    // Order state that init renews before every test, so a comanda or typed entry from one test is
    // gone in the next.
    FreshOrder m_order;
};

void TestShellScreens::initTestCase()
{
    // The isolated start happens once for the whole run; each test only resets the simulator in
    // init.
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestShellScreens::init()
{
    // The host config points at the simulator's address before its data is reset to the seed; the
    // flag is cleared so only rows that ask for it draw the terminal layout.
    HostConfig::hostname = m_sim.address();
    QVERIFY(m_sim.reset());
    m_order.renew();
    isBizerba = false;
}

void TestShellScreens::homeGrid_data()
{
    // Each row gives the window size and the flag that homeGrid sets before the screen is built.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("bizerba");
    QTest::newRow("home-1280x799") << QSize(1280, 799) << false;
    QTest::newRow("home-800x480") << QSize(800, 480) << false;
    QTest::newRow("home-bizerba-1366x768") << QSize(1366, 768) << true;
}

void TestShellScreens::homeGrid()
{
    QFETCH(QSize, size);
    QFETCH(bool, bizerba);
    // The flag is set before ShellWindow and InitScreen are constructed, so the screens are built
    // with the layout the row asks for.
    isBizerba = bizerba;
    ShellWindow ui(size);
    auto *home = new InitScreen;
    QSignalSpy loaded(home, &InitScreen::loaded);
    Navigation::slidePush(ui.base, home);
    // Measurements start only after InitScreen emits loaded, waiting up to 5 seconds for it.
    QVERIFY(loaded.wait(5000));
    typeEntry(OrderState::Entry::Comanda, QStringLiteral("45"));
    ui.settle();
    const double w = size.width(), h = size.height();
    // Two pixels of slack absorb rounding: at 800 wide the grid panel passes anywhere from 518 to
    // 522 (0.65 × 800 = 520).
    auto near = [](double a, double b) { return std::abs(a - b) <= 2; };

    auto *panel = home->findChild<QWidget *>(QStringLiteral("gridPanel"));
    QVERIFY(near(panel->width(), w * 0.65));
    // 70 % of the height where the bars leave room for it, else all that is left above the status bar.
    auto *status = home->findChild<QWidget *>(QStringLiteral("statusBar"));
    // The panel's bottom edge and the status bar's top edge are both mapped into window
    // coordinates, so they compare in one frame whatever their parents are.
    const int panelBottom = panel->mapTo(ui.window.get(), QPoint(0, panel->height())).y();
    QVERIFY(panelBottom <= status->mapTo(ui.window.get(), QPoint(0, 0)).y());
    // Worked through: at 1280x799, 799 × 0.945 + 40 ≈ 795 fits, so the panel must be 70 % (about
    // 559). At 800x480, 480 × 0.945 + 40 ≈ 494 exceeds 480, so it only has to lie between 240 and
    // 337.
    if (h * (0.195 + 0.05 + 0.70) + 40 <= h)
        QVERIFY(near(panel->height(), h * 0.70));
    else
        QVERIFY(panel->height() <= h * 0.70 + 1 && panel->height() > h * 0.5);
    QVERIFY(near(home->keyboard()->width(), w * 0.28));
    auto *column = home->findChild<QWidget *>(QStringLiteral("keypadColumn"));
    // With the flag set, the column is only required to be wider than 29 % (more than 396 px at
    // 1366) and not to match it.
    if (bizerba)
        QVERIFY2(column->width() > w * 0.29, qPrintable(QString::number(column->width())));
    else
        QVERIFY(near(column->width(), w * 0.29));
    // The keypad stands centred in its column.
    const int left = home->keyboard()->geometry().left();
    // The right margin is the column width minus the keypad width minus the left margin, and it
    // must equal the left margin within two pixels.
    QVERIFY(std::abs(left - (column->width() - home->keyboard()->width() - left)) <= 2);
    // Six cards a row, the four open comandas in the first.
    QCOMPARE(home->grid()->cellSize().width() * ComandaGridView::perRow <= home->grid()->viewport()->width(), true);
    // Rows 0 and 3 of the model sharing a top edge proves the first four cards lie in one row.
    const QRect first = home->grid()->visualRect(home->model()->index(0));
    const QRect fourth = home->grid()->visualRect(home->model()->index(3));
    QCOMPARE(first.top(), fourth.top());
    // The close button exists exactly when the flag is set.
    QCOMPARE(home->findChild<QPushButton *>(QStringLiteral("menu_close")) != nullptr, bizerba);
    // The row's data tag names the picture, e.g. home-800x480.png.
    save(ui.window.get(), QString::fromLatin1(QTest::currentDataTag()));
}

void TestShellScreens::productsKeypadHeader()
{
    ShellWindow ui;
    // Comanda 27 is opened and product code 12 typed before the products screen is pushed, so the
    // screen's status text must name that comanda.
    OrderState::current().openComanda(27, 0, 0, QString());
    typeEntry(OrderState::Entry::Product, QStringLiteral("12"));
    auto *products = new Prods_Screen;
    Navigation::slidePush(ui.base, products);
    ui.settle();
    QVERIFY(products->shell()->statusText().contains(QStringLiteral("Comanda: 27")));
    save(ui.window.get(), QStringLiteral("products-keypad-codigo"));
}

void TestShellScreens::menuDialogs()
{
    ShellWindow ui;
    auto *home = new InitScreen;
    QSignalSpy loaded(home, &InitScreen::loaded);
    Navigation::slidePush(ui.base, home);
    QVERIFY(loaded.wait(5000));
    // consumidos is called with no comanda open; the picture records what the screen shows then.
    home->shell()->consumidos();
    ui.settle();
    save(ui.window.get(), QStringLiteral("dialog-no-comanda"));
    // The navigator's top is popped before a second window is built, so the two windows do not
    // overlap on the screen.
    ui.navigator->pop();
    // The flag is raised before the second window and its InitScreen are built, so menu_close
    // exists for the click below. It is cleared at the end, as init would clear it.
    isBizerba = true;
    ShellWindow scale(QSize(1366, 768));
    auto *scaleHome = new InitScreen;
    Navigation::slidePush(scale.base, scaleHome);
    scale.clock.advance(600);
    scaleHome->findChild<QPushButton *>(QStringLiteral("menu_close"))->click();
    scale.settle();
    save(scale.window.get(), QStringLiteral("dialog-close-bizerba"));
    scale.navigator->pop();
    isBizerba = false;
}

QTEST_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"
