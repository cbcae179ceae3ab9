/*
 * Runs the add-product screen on top of AddProdFlow. The flow holds the product, quantity,
 * observations and weighing, and reports back through mudou, presetsLoaded, confirmEnded and
 * fecharPedido. The screen builds the product, observation and button rows plus the two
 * observation lists, and passes every tap to the flow. Several of these screens can be stacked,
 * but the shared quantity controller and keypad belong only to the top one. openScreens keeps them
 * in opening order, a new screen saves the quantity of the screen it covers, and closing hands it
 * back. Sizes come from relayout.
 */
#include "Screens/addprod_screen.h"

#include "BaseConfigs/local_cmd.h"
#include "Screens/main_screen.h"
#include "Screens/order_body.h"
#include "Screens/prod_grid.h"
#include "Screens/screen_util.h"
#include "Widgets/keyboard.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "Widgets/shell_assets.h"
#include "Widgets/windows_keyboard.h"
#include "ball/bizerba_scale_log.h"
#include "core/order_state.h"
#include "core/services/bizerba_label_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/touch.h"
#include "platform/ui/widget_context.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using screen_util::px;

// One observation card: three blanks and the text, with the list's button at the right (a green
// arrow on the presets, a red cancel on the added ones).
class ObsCardDelegate : public QStyledItemDelegate
{
public:
    // `cancel` selects the red cross drawing; otherwise the button is the green arrow.
    ObsCardDelegate(bool cancel, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_cancel(cancel)
    {
    }
    void setRowHeight(int height) { m_height = height; }

    // The button's square in a row's rectangle.
    static QRect buttonRect(const QRect &row) { return QRect(row.right() - row.height() + 4, row.top() + 4, row.height() - 8, row.height() - 8); }

    // The width follows the view. The height is the row height relayout sets, or 44 until it runs.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override { return QSize(option.rect.width(), m_height); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The 2-pixel inset leaves a gap between neighbouring cards.
        const QRectF card = QRectF(option.rect).adjusted(2, 2, -2, -2);
        QPainterPath path;
        path.addRoundedRect(card, 6, 6);
        painter->fillPath(path, QColor(0xee, 0xee, 0xee));
        painter->setPen(Qt::black);
        QFont font = option.font;
        // The font is 40% of the card height and never under 10 px: a 44 px row gives a 40 px card
        // and a 16 px font.
        font.setPixelSize(std::max(10, int(card.height() * 0.4)));
        painter->setFont(font);
        const QRect button = buttonRect(option.rect);
        // The text box stops 4 px before the button, so elided text never runs under it.
        const QRectF textBox(card.left(), card.top(), button.left() - card.left() - 4, card.height());
        // Three leading spaces set the text off from the card's edge before eliding to the box
        // width.
        painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(QStringLiteral("   ") + index.data().toString(), Qt::ElideRight, int(textBox.width())));
        const QPointF c = QRectF(button).center();
        // For a 44 px row the button is a 36 px square, so r is about 15.
        const double r = button.height() * 0.42;
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_cancel ? QColor(0xd3, 0x2f, 0x2f) : QColor(0x2e, 0x7d, 0x32));
        painter->drawEllipse(c, r, r);
        // The stroke is a quarter of the radius, but never thinner than 2 px.
        painter->setPen(QPen(Qt::white, std::max(2.0, r * 0.25), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (m_cancel) {
            // The cross is two diagonals of ±0.4r around the centre.
            painter->drawLine(QPointF(c.x() - r * 0.4, c.y() - r * 0.4), QPointF(c.x() + r * 0.4, c.y() + r * 0.4));
            painter->drawLine(QPointF(c.x() - r * 0.4, c.y() + r * 0.4), QPointF(c.x() + r * 0.4, c.y() - r * 0.4));
        } else {
            // The arrow is a shaft and two head strokes meeting at its right end.
            painter->drawLine(QPointF(c.x() - r * 0.45, c.y()), QPointF(c.x() + r * 0.4, c.y()));
            painter->drawLine(QPointF(c.x() + r * 0.4, c.y()), QPointF(c.x(), c.y() - r * 0.4));
            painter->drawLine(QPointF(c.x() + r * 0.4, c.y()), QPointF(c.x(), c.y() + r * 0.4));
        }
        painter->restore();
    }

private:
    bool m_cancel;
    int m_height = 44;
};

// The delegate is parented to the list, so they are destroyed together. Uniform sizes make the
// view take one row height from the delegate.
QListView *makeObsList(ObsListModel *model, bool cancel, const QString &name)
{
    auto *list = new QListView;
    list->setObjectName(name);
    list->setModel(model);
    list->setItemDelegate(new ObsCardDelegate(cancel, list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView { background: #1e1e1e; border-radius: 6px; }"));
    platform::ui::touch::scrollByFinger(list);
    return list;
}

QPushButton *pictureButton(const QString &name, const QString &text = QString())
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A description cut to two lines of `width` with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width)
{
    // Returns the text whole when it fits in twice the width, and also when the width is not known
    // yet (≤ 0). Otherwise the text is elided to two widths less two average characters: at width
    // 300 with 8 px characters, that is 584 px.
    const QFontMetrics metrics(font);
    if (width <= 0 || metrics.horizontalAdvance(text) <= width * 2)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 2);
}

} // namespace

// ---- the observation lists ----

void ObsListModel::setTexts(QStringList texts)
{
    // A model reset makes every attached view drop and re-read all rows.
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

int ObsListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant ObsListModel::data(const QModelIndex &index, int role) const
{
    // Only the display role is answered; other roles and out-of-range rows get an empty variant.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_texts.size())
        return {};
    return m_texts[index.row()];
}

// ---- the screen ----

std::vector<QPointer<AddProd_Screen>> &AddProd_Screen::openScreens()
{
    // This is a function-local static: one list per process, created on first use and ordered
    // oldest to newest.
    static std::vector<QPointer<AddProd_Screen>> screens;
    return screens;
}

bool AddProd_Screen::isTop() const
{
    const auto &screens = openScreens();
    // The top screen is the one opened last that is still in the list.
    return !screens.empty() && screens.back() == this;
}

QString AddProd_Screen::quantidade() const
{
    // The top screen reads the live shared controller. A covered one shows the value saved when it
    // was covered.
    return isTop() ? AddProd_ScreenState::addController().text() : m_savedQuantity;
}

AddProd_Screen::AddProd_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AddProd_Screen"));
    // The flow acts only while this screen is not closed, is mounted and is on top.
    m_flow = new AddProdFlow(*LocalCmd::prodSelected, AddProd_ScreenState::addController(),
                             [this] { return !m_closed && Navigation::mounted(this) && isTop(); },
                             std::make_shared<platform::ui::WidgetContext>(this), this);
    m_flow->setLeitorQuantidade([this] { return quantidade(); });
    const Prods &prod = m_flow->produto();

    // A screen below keeps its own quantity while this one takes the keypad.
    auto &screens = openScreens();
    // Destroyed screens are removed first, so back() below is a live one.
    std::erase_if(screens, [](const QPointer<AddProd_Screen> &s) { return !s; });
    if (!screens.empty()) {
        // The screen about to be covered keeps the shared quantity and first-key flag before this
        // one resets them.
        screens.back()->m_savedQuantity = AddProd_ScreenState::addController().text();
        screens.back()->m_savedPrimeiraTecla = AddProd_ScreenState::primeiraTecla;
    }
    screens.push_back(this);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("addProdPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("QWidget#addProdPanel { background: black; border: 2px solid white; } QLabel { color: white; }"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    // Product line.
    auto *productRow = new QWidget;
    productRow->setObjectName(QStringLiteral("addProdProductRow"));
    auto *productLayout = new QHBoxLayout(productRow);
    productLayout->setContentsMargins(0, 0, 0, 0);
    m_description = new QLabel;
    m_description->setObjectName(QStringLiteral("addProdDescricao"));
    m_description->setWordWrap(true);
    m_price = new QLabel(ProdListModel::priceText(prod.vlrPrecoReal));
    m_price->setObjectName(QStringLiteral("addProdPreco"));
    m_price->setStyleSheet(QStringLiteral("color: #ffeb3b; font-weight: bold;"));
    productLayout->addWidget(m_description, 1);
    productLayout->addWidget(m_price);
    // Products sold by KG get the scale button, and all others get minus and plus around the
    // quantity.
    const bool kg = prod.flgUnidadeVenda == QLatin1String("KG");
    if (kg) {
        m_ball = pictureButton(QStringLiteral("addProdBall"));
        m_ball->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
        connect(m_ball, &QPushButton::clicked, this, &AddProd_Screen::_lerPesoManual);
        productLayout->addWidget(m_ball);
    } else {
        m_minus = pictureButton(QStringLiteral("addProdMinus"), QStringLiteral("−"));
        m_plus = pictureButton(QStringLiteral("addProdPlus"), QStringLiteral("+"));
        for (QPushButton *b : {m_minus, m_plus})
            b->setStyleSheet(QStringLiteral("QPushButton { background: #424242; color: white; border-radius: 8px; font-weight: bold; }"));
        connect(m_minus, &QPushButton::clicked, this, &AddProd_Screen::minus);
        connect(m_plus, &QPushButton::clicked, this, &AddProd_Screen::plus);
        productLayout->addWidget(m_minus);
    }
    m_quantity = new QLineEdit;
    m_quantity->setObjectName(QStringLiteral("addProdQuantity"));
    m_quantity->setReadOnly(true);
    m_quantity->setFocusPolicy(Qt::NoFocus);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border-radius: 6px; font-weight: bold; }"));
    productLayout->addWidget(m_quantity);
    // Added after the quantity field, so the row reads minus, quantity, plus.
    if (m_plus)
        productLayout->addWidget(m_plus);
    column->addWidget(productRow);

    // Observation line.
    auto *obsRow = new QWidget;
    auto *obsLayout = new QHBoxLayout(obsRow);
    obsLayout->setContentsMargins(0, 0, 0, 0);
    m_obsCaption = new QLabel(QStringLiteral("  Adicionar observação "));
    m_obsField = new QLineEdit;
    m_obsField->setObjectName(QStringLiteral("addProdObsField"));
    m_obsField->setReadOnly(true);
    m_obsField->setFocusPolicy(Qt::NoFocus);
    m_obsField->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border-radius: 6px; padding: 2px 8px; }"));
    // Presses on the read-only field are caught in eventFilter to open the keyboard.
    m_obsField->installEventFilter(this);
    m_obsAdd = pictureButton(QStringLiteral("addProdObsAdd"));
    m_obsAdd->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(m_obsAdd, &QPushButton::clicked, this, &AddProd_Screen::addTyped);
    obsLayout->addWidget(m_obsCaption);
    obsLayout->addWidget(m_obsField, 1);
    obsLayout->addWidget(m_obsAdd);
    column->addWidget(obsRow);

    // The two lists.
    auto *lists = new QHBoxLayout;
    auto *presetsColumn = new QVBoxLayout;
    auto *addedColumn = new QVBoxLayout;
    m_presetsTitle = new QLabel(QStringLiteral("Observações pré-cadastradas"));
    m_addedTitle = new QLabel(QStringLiteral("Observações adicionadas"));
    for (QLabel *title : {m_presetsTitle, m_addedTitle})
        title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_presetsModel = new ObsListModel(this);
    m_addedModel = new ObsListModel(this);
    m_presets = makeObsList(m_presetsModel, false, QStringLiteral("addProdPresets"));
    m_added = makeObsList(m_addedModel, true, QStringLiteral("addProdAdded"));
    presetsColumn->addWidget(m_presetsTitle);
    presetsColumn->addWidget(m_presets, 1);
    addedColumn->addWidget(m_addedTitle);
    addedColumn->addWidget(m_added, 1);
    lists->addLayout(presetsColumn, 1);
    lists->addLayout(addedColumn, 1);
    column->addLayout(lists, 1);
    connect(m_presets, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { addPreset(index.row()); });
    // Only the card's cancel button removes it, judged where the tap was.
    connect(platform::ui::touch::Presses::of(m_added->viewport()), &platform::ui::touch::Presses::tapped, this, [this](QPoint at) {
        // indexAt and visualRect both use viewport coordinates, the same as the tap point.
        const QModelIndex index = m_added->indexAt(at);
        if (index.isValid() && ObsCardDelegate::buttonRect(m_added->visualRect(index)).contains(at))
            removeAdded(index.row());
    });

    // Buttons.
    auto *buttonRow = new QWidget;
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = pictureButton(QStringLiteral("addProdCancelar"), QStringLiteral("Cancelar"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: #c62828; color: white; border-radius: 10px; }"));
    m_confirm = pictureButton(QStringLiteral("addProdConfirmar"), QStringLiteral("Confirmar"));
    connect(m_cancel, &QPushButton::clicked, this, &AddProd_Screen::cancel);
    // The screen's: the checks and the answer. The insert inside runs as an effect of its own.
    connect(m_confirm, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return _confirmar(); }); });
    // The buttons fill their row's height.
    for (QPushButton *button : {m_cancel, m_confirm})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addWidget(buttonRow);
    // relayout reads this order: product row, observation row, button row.
    m_rows = {productRow, obsRow, buttonRow};

    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(8, 4, 8, 4);
    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("addProdHeader"));
    m_header->setTextFormat(Qt::RichText);
    m_header->setStyleSheet(QStringLiteral("color: white;"));
    leftColumn->addWidget(m_header);
    leftColumn->addWidget(m_panel, 1);
    // The panel's own resize is watched because the row heights depend on its height, not the
    // screen's.
    m_panel->installEventFilter(this);

    m_keyboard = new Keyboard;
    m_shell = new MainScreen(new OrderBody(left, m_keyboard, 0.30));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    connect(&AddProd_ScreenState::addController(), &platform::TextController::changed, this, [this] {
        // Only the top screen mirrors the shared controller; covered ones keep showing their saved
        // quantity.
        if (isTop())
            m_quantity->setText(AddProd_ScreenState::addController().text());
    });
    connect(&m_flow->obsController(), &platform::TextController::changed, this, [this](const QString &text) { m_obsField->setText(text); });
    // A change in the item count redraws the header.
    connect(LocalCmd::qtdeItens.notifier(), &ValueSignals::changed, this, &AddProd_Screen::redraw);

    connect(m_flow, &AddProdFlow::mudou, this, [this] {
        // No redraw once closing has run.
        if (!m_closed)
            redraw();
    });
    connect(&m_flow->pesagem(), &PesagemProduto::selecionarQuantidade, this, [this] { m_quantity->selectAll(); });
    connect(m_flow, &AddProdFlow::presetsLoaded, this, &AddProd_Screen::presetsLoaded);
    connect(m_flow, &AddProdFlow::confirmEnded, this, &AddProd_Screen::confirmEnded);
    // What an insert's label needs of this screen is its window, taken when the insert starts:
    // the label may come after the screen has closed.
    m_flow->setEtiquetas([this] {
        // A QPointer to the window lets a later print see null instead of a freed window.
        const QPointer<QWidget> janela = window();
        return [janela](const EtiquetaItem &etiqueta) { _imprimirEtiqueta(janela, etiqueta); };
    });
    connect(m_flow, &AddProdFlow::fecharPedido, this, &AddProd_Screen::closeScreen);

    // Opening.
    AddProd_ScreenState::primeiraTecla = true;
    // The flow is opened before the first redraw, which then shows its state. The presets load in
    // the background and arrive through presetsLoaded.
    m_flow->abrir();
    redraw();
    platform::spawnForScreen(this, [&] { return loadPresets(); });
    // The panel may have no size yet; relayout guards that and runs again on its resize.
    relayout();
}

AddProd_Screen::~AddProd_Screen()
{
    // Calls closing in the destructor so a screen destroyed without closeScreen still hands back
    // the keypad.
    closing();
}

void AddProd_Screen::_lerPesoManual()
{
    m_flow->pesagem()._lerPesoManual();
}

void AddProd_Screen::closing()
{
    // std::exchange sets m_closed and returns the old value, so only the first call goes on.
    if (std::exchange(m_closed, true))
        return;
    // The scale first: timer off, price and tare cleared.
    m_flow->pesagem().encerrar();
    auto &screens = openScreens();
    // Top status is read before this screen is removed from the list.
    const bool wasTop = isTop();
    std::erase_if(screens, [this](const QPointer<AddProd_Screen> &s) { return !s || s == this; });
    if (!wasTop)
        return; // one above still has the keypad
    // The quantity and the keypad go to a screen still open below, else back to product codes.
    while (!screens.empty() && !Navigation::mounted(screens.back()))
        screens.pop_back();
    // With A, B and C open and C closing: if B is no longer mounted it is dropped, and A gets the
    // quantity and keypad.
    if (!screens.empty()) {
        AddProd_Screen *below = screens.back();
        AddProd_ScreenState::addController().setText(below->m_savedQuantity);
        AddProd_ScreenState::primeiraTecla = below->m_savedPrimeiraTecla;
        OrderState::current().addProdOnTop();
        // Its weighing was switched off by this screen's closing: it weighs again from scratch.
        below->m_flow->pesagem().retomar();
        below->redraw();
        return;
    }
    // With no screen left below, the quantity resets to 1 and the first-key flag to true.
    OrderState::current().addProdClosed();
    AddProd_ScreenState::addController().setText(QStringLiteral("1"));
    AddProd_ScreenState::primeiraTecla = true;
}

void AddProd_Screen::closeScreen()
{
    closing();
    // closing runs before the pop; its call from the destructor later does nothing.
    Navigation::popOwn(this);
}

QCoro::Task<> AddProd_Screen::loadPresets()
{
    return m_flow->loadPresets();
}

bool AddProd_Screen::eventFilter(QObject *watched, QEvent *event)
{
    // The rows are a share of the panel's height: measured once the panel has its size, which
    // comes after the screen's own resize.
    if (watched == m_panel && event->type() == QEvent::Resize)
        relayout();
    if (watched == m_obsField && event->type() == QEvent::MouseButtonPress) {
        // A press on the observation field opens the on-screen keyboard on the flow's observation
        // text, redrawing this screen as it changes; the last callback does nothing.
        WindowsKeyboard::windowsKey(m_flow->obsController(), this, screen_util::redrawing(this, &AddProd_Screen::redraw), [] {});
    }
    // The event is passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

void AddProd_Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AddProd_Screen::relayout()
{
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    const double s = ScreenSize::layoutScale(w, h);
    // The floor of 1 keeps the shares below from working on an unsized panel.
    const double panelHeight = std::max(1, m_panel->height());
    // Each row is 12% of the panel, clamped to 36–80. A 500 px panel gives px(60), and the button
    // row px(69).
    const int row = std::clamp(px(panelHeight * 0.12), 36, 80);
    const int buttonRow = std::clamp(px(row * 1.15), 40, 90);
    m_rows[0]->setFixedHeight(row);
    m_rows[1]->setFixedHeight(row);
    m_rows[2]->setFixedHeight(buttonRow);
    auto font = [this](double points, bool bold) {
        QFont f = this->font();
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    m_header->setFont(font(26 * s, true));
    for (QWidget *w24 : std::initializer_list<QWidget *>{m_description, m_price, m_quantity, m_obsCaption, m_obsField})
        w24->setFont(font(24 * s, w24 != m_description && w24 != m_obsCaption && w24 != m_obsField));
    for (QLabel *title : {m_presetsTitle, m_addedTitle})
        title->setFont(font(18 * s, true));
    for (QPushButton *button : {m_cancel, m_confirm})
        button->setFont(font(20 * s, true));
    // Square controls are 6 px under the row height, and the quantity field is 2.4 of them wide.
    const int side = row - 6;
    m_quantity->setFixedSize(px(side * 2.4), side);
    if (m_ball) {
        m_ball->setFixedSize(side, side);
        m_ball->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/vector/ball.png"), side)));
        m_ball->setIconSize(QSize(side, side));
    }
    for (QPushButton *b : {m_minus, m_plus}) {
        if (!b)
            continue;
        b->setFixedSize(side, side);
        b->setFont(font(26 * s, true));
    }
    m_obsAdd->setFixedSize(side, side);
    m_obsAdd->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/vector/add.png"), side)));
    m_obsAdd->setIconSize(QSize(side, side));
    const int icon = buttonRow - 16;
    m_cancel->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/vector/backc.png"), icon)));
    m_confirm->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/vector/bag.png"), icon)));
    for (QPushButton *button : {m_cancel, m_confirm})
        button->setIconSize(QSize(icon, icon));
    for (QListView *list : {m_presets, m_added}) {
        // The card height follows the row, clamped to 34–70. doItemsLayout re-lays the list so the
        // new size hint replaces the uniform size it holds.
        static_cast<ObsCardDelegate *>(list->itemDelegate())->setRowHeight(std::clamp(px(row * 0.9), 34, 70));
        list->doItemsLayout();
    }
    // The description is cut again because its font or width may have just changed.
    m_description->setText(twoLines(product().descricao, m_description->font(), m_description->width()));
}

void AddProd_Screen::redraw()
{
    m_header->setText(screen_util::headerHtml({{QStringLiteral(" ITENS  ")}, {QString::number(qint64(LocalCmd::qtdeItens)), true},
                                               {QStringLiteral("|")}, {QStringLiteral(" COMANDA ")},
                                               {QString::number(qint64(LocalCmd::numComanda)), true}}));
    m_description->setText(twoLines(product().descricao, m_description->font(), m_description->width()));
    m_quantity->setText(quantidade());
    QStringList presets;
    for (const auto &obs : m_flow->obsDepartamento())
        presets << obs->observacao;
    // The presets are replaced only when the texts differ, since setTexts resets the model and
    // re-lays the whole list.
    if (presets != m_presetsModel->texts())
        m_presetsModel->setTexts(presets);
    if (m_flow->obsAdicionadas() != m_addedModel->texts())
        m_addedModel->setTexts(m_flow->obsAdicionadas());
    m_obsField->setText(m_flow->obsController().text());
    // Every weight redraws: a stylesheet set again re-polishes its button even when unchanged.
    const bool confirmar = m_flow->pesagem().confirmarAtivo();
    // m_confirmDrawn remembers the state last drawn, so enable and stylesheet change only when it
    // flips.
    if (m_confirmDrawn != confirmar) {
        m_confirmDrawn = confirmar;
        m_confirm->setEnabled(confirmar);
        m_confirm->setStyleSheet(confirmar ? QStringLiteral("QPushButton { background: #2e7d32; color: white; border-radius: 10px; }")
                                           : QStringLiteral("QPushButton { background: #9e9e9e; color: white; border-radius: 10px; }"));
    }
    m_keyboard->refresh();
    m_shell->refresh();
}

void AddProd_Screen::plus()
{
    m_flow->plus();
}

void AddProd_Screen::minus()
{
    m_flow->minus();
}

void AddProd_Screen::addPreset(int row)
{
    m_flow->addPreset(row);
}

void AddProd_Screen::addTyped()
{
    m_flow->addTyped();
}

void AddProd_Screen::removeAdded(int row)
{
    m_flow->removeAdded(row);
}

QCoro::Task<> AddProd_Screen::_confirmar()
{
    return m_flow->confirmar();
}

namespace {

// Awaits the label print and shows any message it returns on the bar. A failure is logged and
// turned into a message of its own.
QCoro::Task<> printLabel(QPointer<platform::ui::MessageBarHost> bar, QString comanda, QString descricao, double peso,
                         double preco, double tara, double total, QString obs)
{
    std::optional<QString> message;
    try {
        message = co_await BizerbaLabelService::imprimirEtiquetaItem(comanda, descricao, peso, preco, tara, total, obs);
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        // No host answering: the item is on the comanda, its label is not; say so like a print error.
        const std::exception_ptr failure = std::current_exception();
        BizerbaScaleLog::writeError(QStringLiteral("printLabel"), failure);
        QString text;
        // Rethrowing sorts the failure: an AppError gives its own message, anything else goes
        // through errorText.
        try {
            std::rethrow_exception(failure);
        } catch (const platform::AppError &error) {
            text = error.message();
        } catch (...) {
            text = platform::errorText(failure);
        }
        message = QStringLiteral("Falha ao imprimir a etiqueta: ") + text;
    }
    // With no bar found, the message is not shown.
    if (message && bar)
        bar->showMessage(*message);
}

} // namespace

void AddProd_Screen::_imprimirEtiqueta(QPointer<QWidget> janela, const EtiquetaItem &etiqueta)
{
    // The bar is found now: the screen closes before the label answers, and may be gone already.
    QPointer<platform::ui::MessageBarHost> bar = rootScaffoldMessengerKey.currentState();
    // The bar is searched in order: the root key's host, then a host inside the window, and
    // otherwise a new host is created on the window.
    if (!bar && janela)
        bar = janela->findChild<platform::ui::MessageBarHost *>();
    if (!bar && janela)
        bar = new platform::ui::MessageBarHost(janela);
    // Ownerless: the label of an added item is printed even if the screen closes meanwhile.
    platform::spawnEffect([&] {
        // printLabel takes every field by value, so the task does not depend on `etiqueta` after
        // this call.
        return printLabel(bar, etiqueta.comanda, etiqueta.descricao, etiqueta.pesoKg, etiqueta.precoKg, etiqueta.taraKg,
                          etiqueta.total, etiqueta.obs);
    });
}

void AddProd_Screen::cancel()
{
    // Cancelling is wholly the flow's; it can end with fecharPedido, which closes this screen.
    m_flow->cancelar();
}
