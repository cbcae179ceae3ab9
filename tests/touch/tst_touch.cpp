// The terminal used by finger, with touch events on the offscreen platform and a large store
// (50,000 products, 500 open comandas): flicks and drags that open nothing, taps that open, long
// presses held on the application clock, presses that move; and the texts and sizes the order
// screens draw, with their screenshots.

#include "prods_test_support.h"
#include "touchscreen.h"

#include "Screens/Config/config_layout.h"
#include "Screens/app_configs_screen.h"
#include "Screens/comanda_grid.h"
#include "Screens/config_options.h"
#include "Screens/init_screen.h"
#include "Screens/prod_grid.h"
#include "Screens/prods_screen.h"
#include "Screens/search_prod_screen.h"
#include "Widgets/keyboard.h"
#include "Widgets/login_module.h"
#include "core/services/nfc_listener_service.h"
#include "platform/ui/touch.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QTextDocument>

using namespace prods_test;

namespace {

// Opens the products screen through the shared support helper; every test here that taps soon
// after opening goes through this, so the tap is not swallowed by the navigation.
Prods_Screen *openProducts(ShellWindow &ui)
{
    Prods_Screen *products = openProductsScreen(ui);
    ui.clock.advance(600); // past the double-tap guard of the navigation
    return products;
}

// Product "1" is chosen on the current order state before the add-product screen is pushed.
// Settling lets the slide finish, and the 600 ms advance clears the same guard as openProducts.
AddProd_Screen *openAddProd(ShellWindow &ui)
{
    OrderState::current().selectProduct(product(QStringLiteral("1")));
    auto *screen = new AddProd_Screen;
    Navigation::slidePush(ui.base, screen);
    ui.settle();
    ui.clock.advance(600);
    return screen;
}

QScroller::State scrollerState(QAbstractItemView *view)
{
    // The scroller belongs to the viewport, not to the view, so the state is read from viewport().
    // QScroller::scroller creates a scroller when none exists.
    return QScroller::scroller(view->viewport())->state();
}

// The visible text of a rich-text label, as its document lays it out.
QString shownText(const QLabel *label)
{
    // Laying the label's HTML out in a document gives the text a user sees, with markup removed
    // and blanks as the document keeps them. headersKeepTheirBlanks compares against this.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

// Every test builds its own ShellWindow. One store simulator, started once, serves the whole run
// and is reset before each test, so state left by one test cannot leak into the next.
class TestTouch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void flickOnTheProductGrid();
    void dragOnTheHomeGrid();
    void pressOnTodos_data();
    void pressOnTodos();
    void observationCancelByTouch();
    void keypadBack_data();
    void keypadBack();
    void settingsTile_data();
    void settingsTile();

    void outsideTextShownAsItStands();
    void headersKeepTheirBlanks();
    void addProductRowsFollowThePanel();
    void overWideWordBreaksInsideTheCard();
    void screenshots();

private:
    // Documents folder for the app. The large store's arguments are also built inside it.
    QTemporaryDir m_dir;
    QTemporaryDir m_support;
    // Lives for the whole run. initTestCase starts it, and init resets it for each test.
    std::unique_ptr<StoreSimFixture> m_sim;
};

void TestTouch::initTestCase()
{
    // The touch screen comes before any list: lists built without one take mouse drags.
    touchscreen::device();
    // Touch must reach widgets as touch events; if it came in as synthesized mouse events, none of
    // the flick and long-press checks would hold.
    QVERIFY(!platform::ui::touch::touchArrivesAsMouse());
    qunsetenv("QUILLO_STORE_CREDENTIALS");
    // The environment is set before Preferences reloads, so the reloaded preferences see these
    // folders rather than any left from the machine.
    qputenv("QUILLO_APP_SUPPORT_DIR", m_support.path().toUtf8());
    qputenv("QUILLO_DOCUMENTS_DIR", m_dir.path().toUtf8());
    qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
    platform::Preferences::instance().reload();
    const QStringList large = StoreSimFixture::largeStoreArguments(m_dir.path());
    // An empty argument list means the large store could not be prepared; the run stops here
    // rather than testing against a small store.
    QVERIFY(!large.isEmpty());
    m_sim = std::make_unique<StoreSimFixture>(large);
    QVERIFY(m_sim->start());
}

void TestTouch::init()
{
    QVERIFY(resetStore(*m_sim));
    // Comanda 12 at mesa 4 with 3 items; the header texts checked below ("ITENS  3| COMANDA 12|
    // MESA  4") come from these numbers.
    openComanda(12, 4, QStringLiteral("5001"), 3);
    // These static flags outlive a test, so each test starts with them cleared.
    ProdRepository::ordemDescricao = false;
    NfcListenerService::configAberta = false;
}

void TestTouch::flickOnTheProductGrid()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    CardGridView *grid = products->grid();
    QWidget *viewport = grid->viewport();
    // The grid model holds every product in the repository, over 40,000, so a flick has room to
    // fly far.
    QCOMPARE(products->gridModel()->rowCount(), int(ProdRepository::prods->size()));
    QVERIFY(products->gridModel()->rowCount() > 40000);
    const int depth = ui.navigator->depth();
    // Both points lie on the centre column, 10 px inside the top and bottom edges, so the finger
    // stays on the grid.
    const int x = viewport->width() / 2;
    const QPoint bottom(x, viewport->height() - 10);
    const QPoint top(x, 10);

    // The grid follows the finger and flies on after it is lifted; nothing opens.
    touchscreen::flick(viewport, bottom, top);
    // Straight after release the scroller is still moving; this is the flight that follows the
    // finger.
    QCOMPARE(scrollerState(grid), QScroller::Scrolling);
    QTRY_COMPARE_WITH_TIMEOUT(scrollerState(grid), QScroller::Inactive, 10000);
    const int flown = grid->verticalScrollBar()->value();
    QVERIFY2(flown > top.y() - bottom.y() + viewport->height(), qPrintable(QString::number(flown)));
    // Neither a route was pushed nor the add-product screen flagged open.
    QCOMPARE(ui.navigator->depth(), depth);
    QVERIFY(!LocalCmd::addProdAberto);

    // A tap while it flies stops it where it is and opens nothing.
    touchscreen::flick(viewport, bottom, top);
    QCOMPARE(scrollerState(grid), QScroller::Scrolling);
    // The tap lands mid-viewport while the grid still flies.
    touchscreen::tap(viewport, QPoint(x, viewport->height() / 2));
    QTRY_COMPARE(scrollerState(grid), QScroller::Inactive);
    // Flying, it covered thousands of pixels a second onwards; stopped, it flies on no further (on
    // a loaded machine the view may still settle back a little once the scroller lets it go).
    const int stopped = grid->verticalScrollBar()->value();
    QTest::qWait(200);
    // Over 200 ms the grid may drift less than 40 px; a grid that kept flying would cover far
    // more.
    QVERIFY2(grid->verticalScrollBar()->value() - stopped < 40, qPrintable(QString::number(grid->verticalScrollBar()->value() - stopped)));
    ui.settle();
    QCOMPARE(ui.navigator->depth(), depth);

    // A slow drag moves the grid by the finger's travel and opens nothing either.
    touchscreen::drag(viewport, bottom, top);
    QTRY_COMPARE(scrollerState(grid), QScroller::Inactive);
    // The drag moves the view further down the list than where the flick stopped.
    QVERIFY(grid->verticalScrollBar()->value() > stopped);
    ui.settle();
    QCOMPARE(ui.navigator->depth(), depth);

    // Once it has settled, a tap opens the product under the finger.
    const QPoint at(x, viewport->height() / 2);
    // The product is read before the tap, so the selection made by the tap can be checked against
    // it.
    const QModelIndex index = grid->indexAt(at);
    QVERIFY(index.isValid());
    const QString code = products->gridModel()->at(index.row())->codProd;
    touchscreen::tap(viewport, at);
    // The push happens from the event loop after release, so the test polls for it.
    QTRY_VERIFY(qobject_cast<AddProd_Screen *>(ui.topPage()));
    QCOMPARE(LocalCmd::prodSelected->codProd, code);
}

void TestTouch::dragOnTheHomeGrid()
{
    ShellWindow ui;
    auto *home = new InitScreen;
    // The spy exists before the push, so a load that finishes at once is still counted; the next
    // check accepts either a past or a later emission.
    QSignalSpy loaded(home, &InitScreen::loaded);
    Navigation::slidePush(ui.base, home);
    QVERIFY(!loaded.isEmpty() || loaded.wait(5000));
    ui.clock.advance(600);
    // More than 100 cards guarantees the grid can scroll by half a viewport.
    QVERIFY(home->model()->rowCount() > 100);
    QListView *grid = home->grid();
    QWidget *viewport = grid->viewport();
    const int depth = ui.navigator->depth();

    // Dragged from one card to the next (down, then back up onto the card it began on): no comanda.
    const QPoint start = grid->visualRect(home->model()->index(7)).center();
    // Drags upward by half the viewport height from card 7's centre, scrolling the list.
    touchscreen::drag(viewport, start, start - QPoint(0, viewport->height() / 2));
    QTRY_COMPARE(scrollerState(grid), QScroller::Inactive);
    ui.settle();
    QCOMPARE(ui.navigator->depth(), depth);
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    // Moves down in 8 px steps to 32 px, then back to the start point. The 20 ms waits give each
    // move its own time, so this reads as a drag that returns, not a still press.
    touchscreen::press(viewport, start);
    for (int step = 1; step <= 4; ++step) {
        QTest::qWait(20);
        touchscreen::moveTo(viewport, start + QPoint(0, step * 8));
    }
    for (int step = 3; step >= 0; --step) {
        QTest::qWait(20);
        touchscreen::moveTo(viewport, start + QPoint(0, step * 8));
    }
    touchscreen::release(viewport, start);
    QTRY_COMPARE(scrollerState(grid), QScroller::Inactive);
    ui.settle();
    QCOMPARE(ui.navigator->depth(), depth);
    // Comanda 12 from init is still the current one, so no card opened a comanda.
    QCOMPARE(qint64(LocalCmd::numComanda), qint64(12));

    // A tap opens the card under the finger.
    const QModelIndex index = grid->indexAt(start);
    const qint64 number = home->model()->at(index.row())->numComanda.toLongLong();
    touchscreen::tap(viewport, start);
    QTRY_VERIFY(qobject_cast<Prods_Screen *>(ui.topPage()));
    QCOMPARE(qint64(LocalCmd::numComanda), number);
}

void TestTouch::pressOnTodos_data()
{
    QTest::addColumn<qint64>("heldMillis");
    QTest::addColumn<bool>("search");
    // Each row presses a little apart: QTest gives touch points no time, so two taps on one spot
    // make a double click even across tests.
    QTest::addColumn<int>("dx");
    QTest::newRow("tap: Todos chosen") << qint64(100) << false << -20;
    QTest::newRow("just short: Todos chosen") << qint64(499) << false << 0;
    QTest::newRow("held 500 ms: the search") << qint64(500) << true << 20;
}

void TestTouch::pressOnTodos()
{
    QFETCH(qint64, heldMillis);
    QFETCH(bool, search);
    QFETCH(int, dx);
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    auto *strip = products->findChild<QListView *>(QStringLiteral("categoryStrip"));
    QVERIFY(strip && products->stripModel()->cell(0)->todos);
    products->tapCategory(1);
    QVERIFY(!Prods_ScreenState::catSelected->codCategoria.isEmpty());
    const int depth = ui.navigator->depth();

    const QPoint todos = strip->visualRect(products->stripModel()->index(0)).center() + QPoint(dx, 0);
    // The hold is timed on the application clock. The callback advances it by heldMillis while the
    // finger is down, so wall time does not matter.
    touchscreen::longPress(strip->viewport(), todos, [&] { ui.clock.advance(heldMillis); });
    ui.settle();
    if (search) {
        QTRY_VERIFY(qobject_cast<SearchProdScreen *>(ui.topPage()));
        // Held, not tapped: the chosen category stays.
        QVERIFY(!Prods_ScreenState::catSelected->codCategoria.isEmpty());
    } else {
        QCOMPARE(ui.navigator->depth(), depth);
        QVERIFY(Prods_ScreenState::catSelected->codCategoria.isEmpty());
    }
}

void TestTouch::observationCancelByTouch()
{
    ShellWindow ui;
    AddProd_Screen *screen = openAddProd(ui);
    for (const char *text : {"sem cebola", "bem passado"}) {
        // Two observations are added; the first is the one the cancel tap removes.
        screen->obsController().setText(QString::fromUtf8(text));
        screen->addTyped();
    }
    ui.settle();
    auto *added = screen->findChild<QListView *>(QStringLiteral("addProdAdded"));
    QVERIFY(added);
    const QRect first = added->visualRect(added->model()->index(0, 0));
    // A tap on the card's text removes nothing; a tap on its cancel button removes that entry.
    touchscreen::tap(added->viewport(), QPoint(first.left() + 30, first.center().y()));
    ui.settle();
    QCOMPARE(screen->obsAdicionadas().size(), 2);
    // Half the card's height in from its right edge, on the row's centre line, where the cancel
    // button sits.
    const QPoint cancel(first.right() - first.height() / 2, first.center().y());
    // Dragged off the button before it was lifted: nothing either.
    touchscreen::drag(added->viewport(), cancel, cancel - QPoint(first.width() / 2, 0), 4);
    ui.settle();
    QCOMPARE(screen->obsAdicionadas().size(), 2);
    touchscreen::tap(added->viewport(), cancel);
    ui.settle();
    // Only the first entry went; the second keeps its place.
    QCOMPARE(screen->obsAdicionadas(), QStringList{QStringLiteral("bem passado")});
}

void TestTouch::keypadBack_data()
{
    QTest::addColumn<qint64>("heldMillis");
    QTest::addColumn<int>("slide");
    QTest::addColumn<QString>("comanda");
    QTest::addColumn<QString>("code");
    // Comanda "45" and product "12" are typed first. A tap trims one character off the product
    // ("12" to "1"); a 500 ms hold clears the comanda and leaves the product alone; a hold that
    // slides 40 px does nothing.
    QTest::newRow("tap: one character off the product code") << qint64(100) << 0 << "45" << "1";
    QTest::newRow("held 499 ms: still a tap") << qint64(499) << 0 << "45" << "1";
    QTest::newRow("held 500 ms: the comanda field empties") << qint64(500) << 0 << "" << "12";
    QTest::newRow("held and slid away: nothing") << qint64(600) << 40 << "45" << "12";
}

void TestTouch::keypadBack()
{
    QFETCH(qint64, heldMillis);
    QFETCH(int, slide);
    QFETCH(QString, comanda);
    QFETCH(QString, code);
    ShellWindow ui;
    auto *keyboard = new Keyboard(ui.base);
    // A fixed size gives the keys a known layout on the offscreen platform.
    keyboard->resize(300, 600);
    keyboard->show();
    ui.settle();
    typeEntry(OrderState::Entry::Comanda, QStringLiteral("45"));
    OrderState::current().productCodesAgain();
    typeEntry(OrderState::Entry::Product, QStringLiteral("12"));
    QPushButton *back = keyboard->key(QStringLiteral("back"));
    const QPoint at = back->rect().center();
    touchscreen::press(back, at);
    if (slide) {
        // Four moves of slide/4, so 40 px becomes steps of 10, 20, 30 and 40 px.
        for (int step = 1; step <= 4; ++step)
            touchscreen::moveTo(back, at + QPoint(slide * step / 4, 0));
    }
    // The hold length is set on the app clock between press and release.
    ui.clock.advance(heldMillis);
    touchscreen::release(back, at + QPoint(slide, 0));
    ui.settle();
    QCOMPARE(LocalCmd::cmdController().text(), comanda);
    QCOMPARE(LocalCmd::prodController().text(), code);
}

void TestTouch::settingsTile_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("heldMillis");
    QTest::addColumn<int>("slide");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("avancado");
    QTest::newRow("Config. geral tapped: normal form") << "Config. geral" << qint64(100) << 0 << "AppConfigsScreen" << false;
    QTest::newRow("Config. geral held 500 ms: advanced form") << "Config. geral" << qint64(500) << 0 << "AppConfigsScreen" << true;
    QTest::newRow("Config. geral held and slid: nothing") << "Config. geral" << qint64(600) << 40 << "" << false;
    QTest::newRow("Nova categoria tapped") << "Nova categoria" << qint64(100) << 0 << "new_cate" << false;
    QTest::newRow("Nova categoria held: nothing") << "Nova categoria" << qint64(800) << 0 << "" << false;
}

void TestTouch::settingsTile()
{
    QFETCH(QString, caption);
    QFETCH(qint64, heldMillis);
    QFETCH(int, slide);
    QFETCH(QString, opened);
    QFETCH(bool, avancado);
    ShellWindow ui;
    auto *menu = new ConfigOptions;
    Navigation::slidePush(ui.base, menu);
    ui.settle();
    // 700 ms clears the navigation guard after the menu's push.
    ui.clock.advance(700);
    ConfigTile *tile = nullptr;
    // Tiles are matched by accessible name; if several matched, the last one found would be used.
    for (ConfigTile *found : menu->findChildren<ConfigTile *>())
        if (found->accessibleName() == caption)
            tile = found;
    QVERIFY(tile);
    const int depth = ui.navigator->depth();
    const QPoint at = tile->rect().center();
    touchscreen::press(tile, at);
    // The loop runs only when slide is non-zero.
    for (int step = 1; slide && step <= 4; ++step) {
        QTest::qWait(20);
        touchscreen::moveTo(tile, at + QPoint(0, slide * step / 4));
    }
    ui.clock.advance(heldMillis);
    touchscreen::release(tile, at + QPoint(0, slide));
    ui.settle();
    if (opened.isEmpty()) {
        QCOMPARE(ui.navigator->depth(), depth);
        return;
    }
    QTRY_COMPARE(ui.navigator->depth(), depth + 1);
    QCOMPARE(ui.topPage()->objectName(), opened);
    // The avancado flag is checked only when the pushed page is the configs screen.
    if (auto *page = qobject_cast<AppConfigsScreen *>(ui.topPage()))
        QCOMPARE(page->avancado(), avancado);
}

void TestTouch::outsideTextShownAsItStands()
{
    ShellWindow ui;
    const QString markup = QStringLiteral("<b>x</b>");
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *plain = new QLabel(markup);
    column->addWidget(plain);
    // The info field's value label carries objectName "infoValue", which is looked up below.
    column->addWidget(config_layout::infoField(QStringLiteral("Arquivo"), markup));
    Navigation::slidePush(ui.base, page);
    ui.settle();
    // Shown as the eight characters, not as a bold x.
    QCOMPARE(plain->textFormat(), Qt::PlainText);
    // The size hint must fit all eight characters at this font, which a bold "x" would not need.
    QVERIFY(plain->sizeHint().width() >= plain->fontMetrics().horizontalAdvance(markup));
    auto *info = page->findChild<QLabel *>(QStringLiteral("infoValue"));
    QVERIFY(info);
    QCOMPARE(info->textFormat(), Qt::PlainText);
    QCOMPARE(info->text(), markup);
    // A label that asks for markup keeps it.
    auto *rich = new QLabel;
    rich->setTextFormat(Qt::RichText);
    rich->setText(markup);
    column->addWidget(rich);
    ui.settle();
    QCOMPARE(rich->textFormat(), Qt::RichText);
}

void TestTouch::headersKeepTheirBlanks()
{
    ShellWindow ui;
    Prods_Screen *products = openProducts(ui);
    auto *header = products->findChild<QLabel *>(QStringLiteral("prodsHeader"));
    // Two blanks before "3" and before "4", and one leading blank, survive as shown.
    QCOMPARE(shownText(header), QStringLiteral(" ITENS  3| COMANDA 12| MESA  4"));
    // Blanks that a rich text would fold take their room: two blanks are wider than one.
    QTextDocument folded;
    folded.setDefaultFont(header->font());
    folded.setHtml(QStringLiteral("ITENS 3| COMANDA 12| MESA 4"));
    QTextDocument kept;
    kept.setDefaultFont(header->font());
    kept.setHtml(header->text());
    // The kept header has three more blanks than the folded one (the leading blank and the second
    // blank before "3" and before "4"), so it must be at least three blank widths wider; the −1
    // allows for rounding.
    QVERIFY(kept.idealWidth() > folded.idealWidth() + 3 * QFontMetricsF(header->font()).horizontalAdvance(QLatin1Char(' ')) - 1);

    AddProd_Screen *screen = openAddProd(ui);
    auto *addHeader = screen->findChild<QLabel *>(QStringLiteral("addProdHeader"));
    // The add-product header has no mesa part.
    QCOMPARE(shownText(addHeader), QStringLiteral(" ITENS  3| COMANDA 12"));
}

void TestTouch::addProductRowsFollowThePanel()
{
    ShellWindow ui;
    AddProd_Screen *screen = openAddProd(ui);
    ui.settle();
    auto *panel = screen->findChild<QWidget *>(QStringLiteral("addProdPanel"));
    QVERIFY(panel);
    auto *row = screen->findChild<QWidget *>(QStringLiteral("addProdProductRow"));
    QVERIFY(row);
    // Height is 12 % of the panel, rounded and held between 36 and 80: a 500 px panel gives 60, a
    // 250 px panel gives 30 and so 36, and a 700 px panel gives 84 and so 80.
    QCOMPARE(row->height(), std::clamp(int(std::lround(panel->height() * 0.12)), 36, 80));
    // A smaller window: the rows follow the panel's new height.
    ui.window->resize(1024, 600);
    ui.settle();
    QCOMPARE(row->height(), std::clamp(int(std::lround(panel->height() * 0.12)), 36, 80));
}

void TestTouch::overWideWordBreaksInsideTheCard()
{
    CardGridView view(6, 0.8);
    ProdListModel model;
    Prods bread;
    bread.codProd = QStringLiteral("77");
    bread.descricao = QStringLiteral("BISNAGUINHA");
    model.setRows(std::make_shared<const RecordRows<Prods>>(RecordRows<Prods>{std::make_shared<const Prods>(bread)}));
    ProdCardDelegate delegate(&view);
    // The image is 200 px wide and the cell is shifted 40 px right, so the card spans x 40 to 159
    // with a 40 px white margin on each side.
    const QRect cell(0, 0, 120, 100);
    QImage image(cell.size() + QSize(80, 0), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter ends at the closing brace, so all drawing is finished before pixels are
        // read.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = cell.translated(40, 0);
        // A named font keeps the word's width independent of the platform's default font.
        option.font = QFont(QStringLiteral("DejaVu Sans"));
        delegate.paint(&painter, option, model.index(0));
    }
    // Nothing of the word is drawn left or right of its card.
    for (int y = 0; y < image.height(); ++y) {
        // Sampled columns sit only in the margins: 0 to 38 on the left and width−38 to width−1 on
        // the right.
        for (int x : {0, 10, 30, 38, image.width() - 38, image.width() - 30, image.width() - 10, image.width() - 1})
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
    }
}

void TestTouch::screenshots()
{
    ShellWindow ui;
    openProducts(ui);
    saveShot(ui.window.get(), QStringLiteral("touch-prods-header-1280x799"));
    openAddProd(ui);
    saveShot(ui.window.get(), QStringLiteral("touch-addprod-rows-1280x799"));
    // Starts the identification flow on the add-product screen. The watched task keeps it alive
    // while its caption is checked.
    auto identification = watchTask(LoginModule::indFunc(ui.topPage()));
    ui.settle();
    QTRY_VERIFY(ui.window->findChild<QLabel *>(QStringLiteral("loginCodeLabel")));
    auto *caption = ui.window->findChild<QLabel *>(QStringLiteral("loginCodeLabel"));
    QVERIFY(caption->isVisible());
    QCOMPARE(caption->text(), QStringLiteral("Código..."));
    saveShot(ui.window.get(), QStringLiteral("touch-identificacao-1280x799"));
    // Pops the identification route so the window closes with the task finished.
    ui.navigator->pop();
    ui.settle();
}

QTEST_MAIN(TestTouch)
#include "tst_touch.moc"
