/*
 * Builds the open-comanda order screen and keeps it in step with the shared order state. A
 * fixed-size black panel holds a stacked widget: page 0 is a category strip over a product card
 * grid, page 1 is the table-move panel. Both sit in the left column of an OrderBody beside the
 * keypad, wrapped in a MainScreen. LocalCmd notifiers and the two text controllers refresh the
 * header and panel, repository snapshot signals refresh the strip and grid, and redraw() re-syncs
 * every part at once. Taps that open another screen take a navigation claim first, then change
 * OrderState, then await the slide push and redraw only if the screen is still mounted.
 */
#include "Screens/prods_screen.h"

#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/whole_number.h"
#include "Screens/main_screen.h"
#include "Screens/order_body.h"
#include "Screens/prod_grid.h"
#include "Screens/screen_util.h"
#include "Widgets/keyboard.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "Widgets/screen_size.h"
#include "Widgets/shell_assets.h"
#include "core/order_state.h"
#include "core/prod_order.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/cmd_service.h"
#include "core/services/second_screen_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/touch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

using screen_util::px;

// A plus sign drawn in white, for the header's table-panel button.
QIcon plusIcon(int side)
{
    // The pixmap starts transparent so only the strokes show over the button's green background.
    // The pen is 14% of the side, at least 2 px: a 40 px button gets a 5.6 px stroke running from
    // 8 to 32 px on both axes.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max(2.0, side * 0.14), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(side * 0.2, side * 0.5), QPointF(side * 0.8, side * 0.5));
    painter.drawLine(QPointF(side * 0.5, side * 0.2), QPointF(side * 0.5, side * 0.8));
    return QIcon(pixmap);
}

// The sort button's list icon.
QIcon listIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each of the three rows has a dot at 18% of the width and a bar from 35% to 85%, at 25%, 50%
    // and 75% of the height; a 32 px icon gets rows at y = 8, 16 and 24.
    painter.setPen(QPen(Qt::white, std::max(2.0, side * 0.1), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double y = side * (0.25 + 0.25 * i);
        painter.drawPoint(QPointF(side * 0.18, y));
        painter.drawLine(QPointF(side * 0.35, y), QPointF(side * 0.85, y));
    }
    return QIcon(pixmap);
}

// refreshPanel gives this half-transparent yellow (alpha 128 of 255) to whichever table field
// campoMesa or campoPessoas marks, and the white style to the other.
const QString kYellowField = QStringLiteral("QLineEdit { background: rgba(255, 235, 59, 128); color: black; border-radius: 6px; padding: 4px; }");
const QString kWhiteField = QStringLiteral("QLineEdit { background: white; color: black; border-radius: 6px; padding: 4px; }");

} // namespace

Prods_Screen::Prods_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Prods_Screen"));

    // The left column stacks the header row, then the panel aligned left, then a stretch that
    // keeps both at the top.
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(8, 4, 0, 4);
    leftColumn->setSpacing(4);
    auto *headerRow = new QHBoxLayout;
    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("prodsHeader"));
    m_header->setTextFormat(Qt::RichText);
    m_header->setStyleSheet(QStringLiteral("color: white;"));
    m_plus = new QPushButton;
    m_plus->setObjectName(QStringLiteral("prodsPlus"));
    m_plus->setFocusPolicy(Qt::NoFocus);
    m_plus->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; border-radius: 6px; }"));
    // Each click flips m_panelShown, which refreshPanel maps onto the stack's page.
    connect(m_plus, &QPushButton::clicked, this, &Prods_Screen::togglePanel);
    headerRow->addWidget(m_header);
    headerRow->addWidget(m_plus);
    headerRow->addStretch(1);
    leftColumn->addLayout(headerRow);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("prodsPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("QWidget#prodsPanel { background: black; border: 2px solid white; }"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    m_stack = new QStackedWidget;
    // The page order is relied on: refreshPanel shows index 1 for the table panel and 0 for
    // products. These builders also create m_stripModel, m_grid and the table widgets, which the
    // signal hookups, redraw() and relayout() below use, so they must run first.
    m_stack->addWidget(buildProducts());
    m_stack->addWidget(buildTablePanel());
    panelLayout->addWidget(m_stack);
    leftColumn->addWidget(m_panel, 0, Qt::AlignLeft);
    leftColumn->addStretch(1);

    m_keyboard = new Keyboard;
    // The left column and the keypad go into an OrderBody inside a MainScreen; redraw() refreshes
    // both the keypad and the shell after its own parts.
    m_shell = new MainScreen(new OrderBody(left, m_keyboard, 0.29));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // What the screen shows follows the order state.
    for (const ValueSignals *signal : {LocalCmd::qtdeItens.notifier(), LocalCmd::numComanda.notifier()})
        connect(signal, &ValueSignals::changed, this, [this] { m_header->setText(headerText()); });
    connect(LocalCmd::mesa.notifier(), &ValueSignals::changed, this, [this] { m_header->setText(headerText()); });
    // The panel's page, field texts and yellow marking are rebuilt whenever the targeted field
    // changes or either controller's text changes.
    for (const ValueSignals *signal : {LocalCmd::campoMesa.notifier(), LocalCmd::campoPessoas.notifier()})
        connect(signal, &ValueSignals::changed, this, &Prods_Screen::refreshPanel);
    for (const platform::TextController *c : {&LocalCmd::mesaKeyController(), &LocalCmd::peopleController()})
        connect(c, &platform::TextController::changed, this, &Prods_Screen::refreshPanel);

    // When the screen starts.
    // Ownerless: the customer display follows the comanda even if this screen is left at once.
    platform::spawnEffect([&] { return SecondScreenService::showConsumidosForCurrentCmd(); });
    Prods_ScreenState::catSelected = std::make_shared<const Categorias>();
    // A change of the shown products (the keypad's filter) reopens product-code typing and
    // redraws; from the event loop and only while this screen is mounted, so the "Início" that
    // removes it re-points the list without reopening anything under the new home grid.
    connect(&ProdRepository::prodsShowNot(), &SnapshotSignals::changed, this, [this] {
        // m_redrawQueued folds a burst of list changes into one queued redraw. It is cleared when
        // the queued call runs, so a change made during that redraw can queue another.
        if (m_redrawQueued)
            return;
        m_redrawQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_redrawQueued = false;
                if (!Navigation::mounted(this))
                    return;
                OrderState::current().productCodesAgain();
                redraw();
            },
            Qt::QueuedConnection);
    });
    // The strip follows the category snapshot. The direct call after it fills the strip at once,
    // because the signal fires only on later changes.
    connect(&CategoryRepository::cats, &SnapshotSignals::changed, this, [this] {
        m_stripModel->setCategories(*CategoryRepository::cats);
    });
    m_stripModel->setCategories(*CategoryRepository::cats);
    // Spawned with the screen as owner; its result reaches the table grid and the tablesLoaded
    // signal.
    platform::spawnForScreen(this, [&] { return loadTables(); });
    redraw();
    relayout();
}

QWidget *Prods_Screen::buildProducts()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    m_stripModel = new CategoryStripModel(this);
    m_strip = new QListView;
    m_strip->setObjectName(QStringLiteral("categoryStrip"));
    m_strip->setModel(m_stripModel);
    m_strip->setItemDelegate(new CategoryCellDelegate(m_stripModel, m_strip));
    m_strip->setFlow(QListView::LeftToRight);
    m_strip->setWrapping(false);
    m_strip->setUniformItemSizes(true);
    m_strip->setSelectionMode(QAbstractItemView::NoSelection);
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setStyleSheet(QStringLiteral("QListView { background: black; }"));
    // A finger held on "Todos" opens the search; held elsewhere, or dragged, it taps nothing.
    auto *presses = platform::ui::touch::scrollByFinger(m_strip);
    connect(presses, &platform::ui::touch::Presses::pressed, this, [this, presses](QPoint at) {
        const auto *cell = m_stripModel->cell(m_strip->indexAt(at).row());
        presses->setHoldMillis(cell && cell->todos ? longPressMillis : 0);
    });
    // A completed hold starts the search flow as a task owned by the screen.
    connect(presses, &platform::ui::touch::Presses::held, this, [this] { platform::spawnForScreen(this, [&] { return longPressTodos(); }); });
    connect(m_strip, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { tapCategory(index.row()); });
    column->addWidget(m_strip);

    auto *chosenRow = new QHBoxLayout;
    m_chosenLabel = new QLabel(QStringLiteral("  CATEGORIA ESCOLHIDA:"));
    m_chosenLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_sort = new QPushButton;
    m_sort->setObjectName(QStringLiteral("prodsSort"));
    m_sort->setFocusPolicy(Qt::NoFocus);
    m_sort->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(m_sort, &QPushButton::clicked, this, &Prods_Screen::sortTapped);
    chosenRow->addWidget(m_chosenLabel);
    chosenRow->addStretch(1);
    chosenRow->addWidget(m_sort);
    column->addLayout(chosenRow);

    m_gridModel = new ProdListModel(this);
    m_grid = new CardGridView(6, 0.8);
    m_grid->setObjectName(QStringLiteral("prodsGrid"));
    auto *delegate = new ProdCardDelegate(m_grid, m_grid);
    m_grid->setItemDelegate(delegate);
    m_grid->setModel(m_gridModel);
    // The QPointer lets a click delivered after the screen is gone start nothing.
    QPointer<Prods_Screen> self = this;
    connect(m_grid, &QAbstractItemView::clicked, this, [self](const QModelIndex &index) {
        if (self)
            platform::spawnForScreen(self, [&] { return self->tapProduct(index.row()); });
    });
    column->addWidget(m_grid, 1);
    return page;
}

QWidget *Prods_Screen::buildTablePanel()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tablePanel"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 4);
    auto *fields = new QHBoxLayout;
    // makeField adds a caption and a field as one column of the fields row. The field is read-only
    // and never takes focus, so its text comes only from the controllers through refreshPanel. The
    // event filter turns a press on it into a keypad retarget.
    auto makeField = [this, fields](const QString &caption, const QString &name) {
        auto *box = new QVBoxLayout;
        auto *label = new QLabel(caption);
        label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        auto *field = new QLineEdit;
        field->setObjectName(name);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        field->installEventFilter(this);
        box->addWidget(label);
        box->addWidget(field);
        fields->addLayout(box, 1);
        return field;
    };
    m_mesaField = makeField(QStringLiteral("Nº Mesa"), QStringLiteral("mesaField"));
    m_pessoasField = makeField(QStringLiteral("Qtd. Pessoas"), QStringLiteral("pessoasField"));
    m_ok = new QPushButton;
    m_ok->setObjectName(QStringLiteral("mesaOk"));
    m_ok->setFocusPolicy(Qt::NoFocus);
    m_ok->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(m_ok, &QPushButton::clicked, this, &Prods_Screen::okMesa);
    fields->addWidget(m_ok, 0, Qt::AlignBottom);
    column->addLayout(fields);
    m_tablesTitle = new QLabel(QStringLiteral("  Últimas mesas abertas:"));
    m_tablesTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    column->addWidget(m_tablesTitle);
    m_tableModel = new TableCardModel(this);
    m_tables = new CardGridView(6, 0.75);
    m_tables->setObjectName(QStringLiteral("tablesGrid"));
    m_tables->setItemDelegate(new TableCardDelegate(m_tables, m_tables));
    m_tables->setModel(m_tableModel);
    // tapTable checks the row itself, so a click on any index is passed on as is.
    connect(m_tables, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { tapTable(index.row()); });
    column->addWidget(m_tables, 1);
    return page;
}

bool Prods_Screen::eventFilter(QObject *watched, QEvent *event)
{
    // A press on either table field retargets the keypad. The event is not consumed, so the field
    // still receives it.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_mesaField)
            tapMesaField();
        else if (watched == m_pessoasField)
            tapPessoasField();
    }
    return QWidget::eventFilter(watched, event);
}

void Prods_Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Every size is derived from the screen size. With h = 800 and w = 1280, the panel is 832×536, the
// plus button 40, the strip 120 high with 132×120 cells, the sort button 32, and the table fields
// and OK button 64. Fonts scale with layoutScale.
void Prods_Screen::relayout()
{
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    const double s = ScreenSize::layoutScale(w, h);
    m_panel->setFixedSize(px(w * 0.65), px(h * 0.67));
    QFont header = m_header->font();
    header.setPointSizeF(26 * s);
    header.setBold(true);
    m_header->setFont(header);
    const int plus = px(h * 0.05);
    m_plus->setFixedSize(plus, plus);
    // Icons are redrawn at each relayout, so their strokes match the new button size instead of
    // being scaled from an old pixmap.
    m_plus->setIcon(plusIcon(plus));
    m_plus->setIconSize(QSize(plus, plus));
    const int stripHeight = px(h * 0.15);
    m_strip->setFixedHeight(stripHeight);
    m_strip->setGridSize(QSize(px(stripHeight * 1.1), stripHeight));
    // The view's grid size and the delegate's cell size are set to the same value so each cell
    // fills its slot. The cast relies on the delegate installed in buildProducts.
    static_cast<CategoryCellDelegate *>(m_strip->itemDelegate())->setCellSize(QSize(px(stripHeight * 1.1), stripHeight));
    QFont small = m_chosenLabel->font();
    small.setPointSizeF(14 * s);
    small.setBold(true);
    m_chosenLabel->setFont(small);
    const int sort = px(h * 0.04);
    m_sort->setFixedSize(sort, sort);
    m_sort->setIcon(listIcon(sort));
    m_sort->setIconSize(QSize(sort, sort));
    static_cast<ProdCardDelegate *>(m_grid->itemDelegate())->setScale(s);
    for (QLineEdit *field : {m_mesaField, m_pessoasField}) {
        QFont font = field->font();
        font.setPointSizeF(22 * s);
        font.setBold(true);
        field->setFont(font);
        field->setFixedHeight(px(h * 0.08));
    }
    const int ok = px(h * 0.08);
    m_ok->setFixedSize(ok, ok);
    m_ok->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/icons/ok.png"), ok)));
    m_ok->setIconSize(QSize(ok, ok));
    QFont title = m_tablesTitle->font();
    title.setPointSizeF(16 * s);
    title.setBold(true);
    m_tablesTitle->setFont(title);
}

QString Prods_Screen::headerText() const
{
    // Only the three numbers are highlighted. With 3 items, comanda 12 and table 5, the line reads
    // " ITENS  3| COMANDA 12| MESA  5", with 3, 12 and 5 in yellow.
    auto value = [](qint64 n) { return screen_util::HeaderPart{QString::number(n), true}; };
    return screen_util::headerHtml({{QStringLiteral(" ITENS  ")}, value(LocalCmd::qtdeItens), {QStringLiteral("|")},
                                    {QStringLiteral(" COMANDA ")}, value(LocalCmd::numComanda), {QStringLiteral("|")},
                                    {QStringLiteral(" MESA  ")}, value(LocalCmd::mesa)});
}

void Prods_Screen::atualizaItens()
{
    // Calls made while another screen is on top are dropped; the return paths of tapProduct and
    // longPressTodos redraw anyway.
    if (Navigation::mounted(this))
        redraw();
}

void Prods_Screen::redraw()
{
    // The header, strip selection, grid and panel are refreshed before the keypad and shell
    // refresh.
    m_header->setText(headerText());
    m_stripModel->selectionChanged();
    refreshGrid();
    refreshPanel();
    m_keyboard->refresh();
    m_shell->refresh();
}

void Prods_Screen::refreshGrid()
{
    const auto shown = ProdRepository::prodsShow.snapshot();
    const QString chosen = Prods_ScreenState::catSelected->codCategoria;
    // With no chosen category, the model shares the shown snapshot itself. Otherwise it gets a new
    // list in snapshot order: for a chosen code "07" and shown products in categories 07, 03 and
    // 07, the grid gets the first and third.
    if (chosen.isEmpty()) {
        m_gridModel->setRows(shown);
        return;
    }
    auto rows = std::make_shared<RecordList<Prods>>();
    for (const auto &prod : *shown) {
        if (prod->codCategoria == chosen)
            rows->push_back(prod);
    }
    m_gridModel->setRows(std::move(rows));
}

void Prods_Screen::refreshPanel()
{
    m_stack->setCurrentIndex(m_panelShown ? 1 : 0);
    m_mesaField->setText(LocalCmd::mesaKeyController().text());
    m_pessoasField->setText(LocalCmd::peopleController().text());
    m_mesaField->setStyleSheet(LocalCmd::campoMesa ? kYellowField : kWhiteField);
    m_pessoasField->setStyleSheet(LocalCmd::campoPessoas ? kYellowField : kWhiteField);
}

void Prods_Screen::tapCategory(int row)
{
    const auto *cell = m_stripModel->cell(row);
    if (!cell || (!cell->todos && !cell->category))
        return;
    if (cell->todos) {
        // The keypad's filter stays in force.
        Prods_ScreenState::catSelected = std::make_shared<const Categorias>();
    } else {
        // The very list of the products, so the whole category shows again.
        OrderState::current().showAllProducts();
        Prods_ScreenState::catSelected = cell->category;
    }
    redraw();
}

QCoro::Task<> Prods_Screen::longPressTodos()
{
    // self is checked after each co_await, because the screen can be destroyed while the pushed
    // screens are open.
    QPointer<Prods_Screen> self = this;
    // The guard before the search is made: it indexes every product as soon as it exists, so a
    // refused press builds nothing.
    PushClaim searchClaim = Navigation::claimPush();
    if (!searchClaim)
        co_return;
    QWidget *search = Routes::make<route::SearchProdScreen>();
    const Navigation::RouteEnd searched = co_await Navigation::slidePush(std::move(searchClaim), this, search);
    const QVariant chosen = searched.value;
    if (!self || !Navigation::mounted(self))
        co_return;
    // Only a product chosen in the search opens the add-product screen; the back arrow opens nothing.
    if (!chosen.canConvert<std::shared_ptr<const Prods>>() || !chosen.value<std::shared_ptr<const Prods>>()) {
        self->redraw();
        co_return;
    }
    // The guard before the add-product screen is made: it asks the server for its observations,
    // empties the typed code and tells the scale the product as soon as it exists. Refused (the
    // choice came within 600 ms of opening the search), nothing is made and nothing changes.
    PushClaim claim = Navigation::claimPush();
    if (!claim) {
        self->redraw();
        co_return;
    }
    // The product becomes the selected one only after the claim is granted, so a refused claim
    // leaves the order state unchanged.
    OrderState::current().selectProduct(chosen.value<std::shared_ptr<const Prods>>());
    const Navigation::RouteEnd end = co_await Navigation::slidePush(std::move(claim), self, Routes::make<route::AddProd_Screen>());
    // The display update and redraw run only when the screen is still alive and mounted and the
    // route end reports popped().
    if (!self || !Navigation::mounted(self) || !end.popped())
        co_return;
    // Ownerless: the customer display follows the comanda even if this screen is left at once.
    platform::spawnEffect([&] { return SecondScreenService::showConsumidosForCurrentCmd(); });
    self->redraw();
}

QCoro::Task<> Prods_Screen::tapProduct(int row)
{
    QPointer<Prods_Screen> self = this;
    // at() returns nothing for a row outside the model, and then the tap does nothing.
    const auto prod = m_gridModel->at(row);
    if (!prod)
        co_return;
    // The guard first: a refused tap changes nothing. The add-product screen itself points the
    // keypad at its quantity.
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        co_return;
    OrderState::current().selectProduct(prod);
    const Navigation::RouteEnd end = co_await Navigation::slidePush(std::move(claim), this, Routes::make<route::AddProd_Screen>());
    if (!self || !Navigation::mounted(self) || !end.popped())
        co_return;
    self->backFromAddProd();
}

void Prods_Screen::backFromAddProd()
{
    // Ownerless: the customer display follows the comanda even if this screen is left at once.
    platform::spawnEffect([&] { return SecondScreenService::showConsumidosForCurrentCmd(); });
    // Runs before redraw so the header, grid and keypad show the restarted code entry.
    OrderState::current().productCodesAgainFromEmpty();
    redraw();
}

void Prods_Screen::sortTapped()
{
    // Both lists are sorted as copies, so the repository keeps its old order if sorting throws.
    // followsAll is read before prods is replaced.
    RecordList<Prods> all(*ProdRepository::prods);
    RecordList<Prods> shown(*ProdRepository::prodsShow);
    const bool followsAll = ProdRepository::prodsShow.follows(ProdRepository::prods);
    // The flag records the current order, and each tap switches it: by description now means sort
    // by code next, and the reverse.
    if (ProdRepository::ordemDescricao) {
        try {
            prod_order::byCode(all);
            prod_order::byCode(shown);
        } catch (const std::exception &error) {
            // Both lists and the flag stay as they were.
            platform::console(QStringLiteral("[Prods_Screen] Ordenação por código falhou: ") + QString::fromUtf8(error.what()));
            return;
        }
        ProdRepository::ordemDescricao = false;
    } else {
        prod_order::byDescricao(all);
        prod_order::byDescricao(shown);
        ProdRepository::ordemDescricao = true;
    }
    ProdRepository::prods.replace(std::move(all));
    // When prodsShow follows prods, the replace already reorders it. Only a list of its own, such
    // as a keypad or search filter, is handed back sorted.
    if (!followsAll)
        OrderState::current().showProducts(std::make_shared<const RecordList<Prods>>(std::move(shown)));
    redraw();
}

void Prods_Screen::togglePanel()
{
    m_panelShown = !m_panelShown;
    // OrderState is told about every open and close, and the keypad refreshes after the panel
    // because its target may have changed.
    if (m_panelShown)
        OrderState::current().tablePanelOpened();
    else
        OrderState::current().tablePanelClosed();
    refreshPanel();
    m_keyboard->refresh();
}

void Prods_Screen::tapMesaField()
{
    OrderState::current().targetTableField();
}

void Prods_Screen::tapPessoasField()
{
    OrderState::current().targetPeopleField();
}

void Prods_Screen::okMesa()
{
    // The server move is sent only when the number differs from the current table. moveToTable
    // runs either way, with true here and false in tapTable, and both close the panel.
    const int typed = wholeNumberOr0(LocalCmd::mesaKeyController().text());
    if (typed != LocalCmd::mesa)
        moveTo(typed);
    OrderState::current().moveToTable(typed, true);
    m_panelShown = false;
    redraw();
}

void Prods_Screen::tapTable(int row)
{
    // Bounds are checked against the model so a stray index cannot reach tableAt.
    if (row < 0 || row >= m_tableModel->rowCount())
        return;
    const int table = m_tableModel->tableAt(row);
    if (table != LocalCmd::mesa)
        moveTo(table);
    OrderState::current().moveToTable(table, false);
    m_panelShown = false;
    redraw();
}

namespace {

// The document of comanda `numComanda` among the open ones; "" when it has none yet (a comanda
// gets one with its first item).
QCoro::Task<QString> documentOf(qint64 numComanda)
{
    // Fetches the open comandas and returns the documento of the first record whose numComanda
    // text matches. Records whose documento is the literal "null" are skipped.
    CmdRepository repository;
    const auto open = co_await repository.retornaJson();
    const QString number = QString::number(numComanda);
    for (const auto &record : *open) {
        if (record->numComanda == number && record->documento != QLatin1String("null"))
            co_return QString(record->documento);
    }
    co_return QString();
}

QCoro::Task<> sendMove(qint64 numComanda, QString documento, QString mesa)
{
    // With no known document, it is looked up first. If one is found, it is reported to OrderState
    // with documentFound before trocaMesa sends the move.
    if (documento.isEmpty()) {
        documento = co_await documentOf(numComanda);
        if (documento.isEmpty()) {
            // Nothing on the server to move yet: the next item's header carries the table.
            platform::console(QStringLiteral("[Prods_Screen] Comanda %1 ainda sem documento; a mesa vai com o próximo item.").arg(numComanda));
            co_return;
        }
        OrderState::current().documentFound(numComanda, documento);
    }
    CmdService service;
    co_await service.trocaMesa(documento, mesa);
}

} // namespace

void Prods_Screen::moveTo(int table)
{
    // The number the header shows goes to the server, whatever was typed ("" or "5.").
    // Ownerless: a move the attendant asked for is a write; it completes even if the screen is left.
    platform::spawnEffect([&] { return sendMove(LocalCmd::numComanda, LocalCmd::documento, QString::number(table)); });
}

QCoro::Task<> Prods_Screen::loadTables()
{
    QPointer<Prods_Screen> self = this;
    try {
        // Ends quietly if the screen was left while loading.
        const MesasAbertas open = co_await MesasAbertas::load();
        if (!self || !Navigation::mounted(self))
            co_return;
        // counts runs parallel to open.tables: counts[i] is open.countAt(tables[i]), and the table
        // model receives both.
        std::vector<int> counts;
        for (int table : open.tables)
            counts.push_back(open.countAt(table));
        self->m_tableModel->setTables(open.tables, std::move(counts));
    } catch (const std::exception &error) {
        // No cards and no message.
        platform::console(QStringLiteral("[Prods_Screen] Mesas não carregadas: ") + QString::fromUtf8(error.what()));
        if (self)
            emit self->tablesLoaded(false);
        co_return;
    }
    emit self->tablesLoaded(true);
}
