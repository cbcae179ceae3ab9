/*
 * Builds the customer page and keeps it in step with the host. State arrives either as a channel
 * call, whose method name is the mode and whose arguments are the payload, or as the answer to the
 * single "ready" request made at construction. Both paths go through applyState, which folds them
 * into a new SecondScreenPageState with applied and then redraws every widget from that state in
 * render. Items become rows of SecondScreenItemsModel, painted by a local delegate in three
 * columns, and a stacked body swaps the list for an empty-state label when there are none.
 */
#include "second_screen/second_screen_page.h"

#include "Widgets/elided_label.h"
#include "platform/async.h"
#include "platform/guarded_zone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QColor background(0x0d, 0x0d, 0x0d);
// Rows alternate by index parity: even rows take the first shade, odd rows the second.
const QColor rowShades[2] = {QColor(0x1b, 0x1b, 0x1b), QColor(0x26, 0x26, 0x26)};
const QColor highlight(0xff, 0xc1, 0x07);
// Returned by sizeHint for every row; with uniform item sizes set on the list, each row is exactly
// this tall.
const int rowHeight = 56;

// One row: description (three shares), quantity and "R$ " + line total (one share each).
class ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The save/restore pair keeps this row's font and pen changes from leaking into the next
        // row the view paints.
        painter->save();
        const QRect r = option.rect;
        painter->fillRect(r, rowShades[index.row() % 2]);
        const int pad = 16;
        const QRect inner = r.adjusted(pad, 0, -pad, 0);
        // Example: a 700 px row leaves inner = 668 px after 16 px padding on each side, so share =
        // 133. The description gets 383 px, quantity starts at 399 and gets 117, and total starts
        // at 532 and takes the remaining 136, absorbing the remainder of the integer division.
        const int share = inner.width() / 5;
        const QRect descricao(inner.left(), r.top(), share * 3 - pad, r.height());
        const QRect qtd(inner.left() + share * 3, r.top(), share - pad, r.height());
        const QRect total(inner.left() + share * 4, r.top(), inner.width() - share * 4, r.height());

        QFont font = option.font;
        font.setPixelSize(24);
        painter->setFont(font);
        painter->setPen(Qt::white);
        const QFontMetrics metrics(font);
        // Each column's text is elided on the right to its box width, so a long description never
        // spills into the quantity column.
        const auto draw = [&](const QRect &box, const QString &text, Qt::Alignment align) {
            painter->drawText(box, int(align | Qt::AlignVCenter), metrics.elidedText(text, Qt::ElideRight, box.width()));
        };
        draw(descricao, index.data(SecondScreenItemsModel::DescricaoRole).toString(), Qt::AlignLeft);
        draw(qtd, index.data(SecondScreenItemsModel::QtdRole).toString(), Qt::AlignLeft);
        // Only the line total is bold, and it needs its own metrics so that elision measures the
        // wider bold glyphs.
        font.setBold(true);
        painter->setFont(font);
        const QFontMetrics bold(font);
        const QString line = QStringLiteral("R$ ") + index.data(SecondScreenItemsModel::TotalRole).toString();
        painter->drawText(total, int(Qt::AlignRight | Qt::AlignVCenter), bold.elidedText(line, Qt::ElideRight, total.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), rowHeight);
    }
};

// The colour is applied through the palette's WindowText role, not a style sheet, together with
// the pixel size and weight.
ElidedLabel *label(const QString &text, int pixels, bool bold, const QColor &color, QWidget *parent)
{
    auto *l = new ElidedLabel(text, 1, parent);
    QFont font = l->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

// Asks the host once for its current state. Only a successful reply whose value is a map is
// applied, using its "mode" and "args" entries as if they had arrived in a channel call.
QCoro::Task<> askReady(QPointer<SecondScreenPage> page, engine::MethodChannel channel)
{
    auto call = platform::resumeInScope(channel.invokeMethod(QStringLiteral("ready")));
    const engine::MethodResult answer = co_await std::move(call);
    // The page may be gone by now (the customer window closed before the host answered).
    if (!page || !answer.isSuccess() || !answer.value().isMap())
        co_return;
    const engine::Value reply = answer.value();
    page->applyState(SecondScreenPageState::text(reply.find(QStringLiteral("mode"))), reply.find(QStringLiteral("args")));
}

} // namespace

QString SecondScreenPageState::text(const engine::Value &value)
{
    // Integers of either width go through toInt64, so 3 becomes "3"; doubles use QString::number's
    // default format, so 12.5 becomes "12.5".
    switch (value.type()) {
    case engine::Value::Type::String:
        return value.toString();
    case engine::Value::Type::Int32:
    case engine::Value::Type::Int64:
        return QString::number(value.toInt64());
    case engine::Value::Type::Double:
        return QString::number(value.toDouble());
    case engine::Value::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

SecondScreenPageState SecondScreenPageState::applied(const QString &mode, const engine::Value &args) const
{
    // Starts from a copy so that only the fields this call replaces change. Any mode other than
    // "consumidos" only hides the panel; "consumidos" with non-map args shows the panel with the
    // previous comanda, mesa, total and items kept.
    SecondScreenPageState next = *this;
    next.showItems = mode == QLatin1String("consumidos");
    if (!next.showItems || !args.isMap())
        return next;
    // A missing (null) key keeps the fallback, while a present key of an unprintable type becomes
    // "" through text.
    const auto field = [&](const QString &key, const QString &fallback) {
        const engine::Value v = args.find(key);
        return v.isNull() ? fallback : text(v);
    };
    next.comanda = field(QStringLiteral("comanda"), QString());
    next.mesa = field(QStringLiteral("mesa"), QString());
    next.total = field(QStringLiteral("total"), QStringLiteral("0,00"));
    // Items are replaced whole. Non-map entries are skipped, and keys and values go through text,
    // so a numeric qtd of 2 is stored as "2".
    next.items.clear();
    const engine::Value items = args.find(QStringLiteral("items"));
    if (items.isList()) {
        for (const engine::Value &entry : items.toList()) {
            if (!entry.isMap())
                continue;
            Item item;
            for (const auto &[key, value] : entry.toMap())
                item.insert(text(key), text(value));
            next.items.append(item);
        }
    }
    return next;
}

void SecondScreenItemsModel::setItems(QList<SecondScreenPageState::Item> items)
{
    // Resets the whole model instead of signalling row changes, since the list is always replaced
    // as one snapshot.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int SecondScreenItemsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SecondScreenItemsModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows and unknown roles yield an invalid QVariant; a key missing from the item's
    // map yields an empty string from QMap::value.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const auto &item = m_items.at(index.row());
    switch (role) {
    case DescricaoRole:
        return item.value(QStringLiteral("descricao"));
    case QtdRole:
        return item.value(QStringLiteral("qtd"));
    case TotalRole:
        return item.value(QStringLiteral("total"));
    default:
        return {};
    }
}

SecondScreenPage::SecondScreenPage(platform::AppContext *context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SecondScreenPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);

    // Two columns in one row: the items area on the left takes the stretch, and the fixed-width
    // strip on the right does not.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Left: the items panel, shown only for "consumidos".
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(32, 32, 32, 32);
    leftLayout->setSpacing(16);
    m_panel = new QWidget(left);
    m_panel->setObjectName(QStringLiteral("itemsPanel"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(12);

    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("PRODUTOS CONSUMIDOS"), 40, true, Qt::white, m_panel));
    m_subtitle = label(QString(), 26, false, QColor(0xbd, 0xbd, 0xbd), m_panel);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(m_subtitle);
    // Titles take three shares of the heading and the total takes two.
    heading->addLayout(titles, 3);
    m_total = label(QString(), 44, true, highlight, m_panel);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heading->addWidget(m_total, 2);
    panelLayout->addLayout(heading);

    auto *columns = new QHBoxLayout;
    // These 16 px side margins match the delegate's padding, and the 3:1:1 shares below match its
    // column shares.
    columns->setContentsMargins(16, 0, 16, 0);
    const QColor grey(0x9e, 0x9e, 0x9e);
    columns->addWidget(label(QStringLiteral("Produto"), 22, true, grey, m_panel), 3);
    columns->addWidget(label(QStringLiteral("Qtd"), 22, true, grey, m_panel), 1);
    auto *totalHeading = label(QStringLiteral("Total"), 22, true, grey, m_panel);
    totalHeading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    columns->addWidget(totalHeading, 1);
    panelLayout->addLayout(columns);

    // Page 0 is the list and page 1 is the empty label; render picks between them by index.
    m_body = new QStackedWidget(m_panel);
    m_model = new SecondScreenItemsModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("items"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ItemDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list is display-only, and its transparent background lets the page's colour show
    // through.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_body->addWidget(m_list);
    auto *empty = label(QStringLiteral("Nenhum item consumido"), 30, false, grey, m_body);
    empty->setObjectName(QStringLiteral("empty"));
    empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(empty);
    panelLayout->addWidget(m_body, 1);
    leftLayout->addWidget(m_panel, 1);
    row->addWidget(left, 1);

    // Right: the strip with the logo below a blank area.
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("strip"));
    strip->setFixedWidth(stripWidth);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(16, 0, 16, 0);
    stripLayout->setSpacing(8);
    // The fixed spacing pushes the logo and name down the strip; the final stretch absorbs the
    // rest of the height.
    stripLayout->addSpacing(500);
    auto *logo = new QLabel(strip);
    logo->setObjectName(QStringLiteral("logo"));
    const QString logoPath = context ? context->assetPath(QStringLiteral("assets/icons/quillo.png"))
                                     : platform::assetPath(QStringLiteral("assets/icons/quillo.png"));
    const QPixmap picture(logoPath);
    // An image that fails to load leaves the label empty; a loaded image is scaled to 56 px high
    // with its aspect kept.
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(56, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    stripLayout->addWidget(logo);
    auto *name = new QLabel(QStringLiteral("QUILLO"), strip);
    name->setObjectName(QStringLiteral("productName"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // Scaled to fit the strip's width.
    nameFont.setPixelSize(48);
    // Room is the strip width minus its two 16 px margins: 188 px. If the name measured 250 px at
    // 48 px, the size becomes 48*188/250 = 36 px; the floor of 8 keeps a very wide measurement
    // from shrinking it to nothing.
    const int room = stripWidth - 32;
    const int wide = QFontMetrics(nameFont).horizontalAdvance(name->text());
    if (wide > room)
        nameFont.setPixelSize(std::max(8, 48 * room / wide));
    name->setFont(nameFont);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, Qt::white);
    name->setPalette(namePalette);
    name->setAlignment(Qt::AlignCenter);
    stripLayout->addWidget(name);
    stripLayout->addStretch(1);
    row->addWidget(strip);

    // Renders the defaults before any channel traffic, so the panel starts hidden.
    render();

    if (context) {
        m_channel = std::make_unique<engine::MethodChannel>(context->channel(platform::AppContext::secondScreenChannel));
        // The handler first, then "ready": nothing the host sends after answering is missed.
        QPointer<SecondScreenPage> self(this);
        m_channel->setMethodCallHandler([self](const engine::MethodCall &call, engine::MethodReply reply) {
            // Every call is acknowledged before it is applied, and the guarded pointer stops a
            // call that arrives after the page is gone from touching it.
            reply.success();
            if (self)
                self->applyState(call.method, call.arguments);
        });
        platform::spawnForScreen(this, [&] { return askReady(self, *m_channel); });
    }
}

SecondScreenPage::~SecondScreenPage()
{
    // Unhooks the handler before the channel object is destroyed with the page.
    if (m_channel)
        m_channel->setMethodCallHandler({});
}

void SecondScreenPage::applyState(const QString &mode, const engine::Value &args)
{
    // The state is replaced first and render reads only m_state, so the widgets never diverge from
    // it.
    m_state = m_state.applied(mode, args);
    render();
}

void SecondScreenPage::render()
{
    // Every widget is rewritten even while the panel is hidden, so the values are current as soon
    // as it is shown again.
    m_panel->setVisible(m_state.showItems);
    m_subtitle->setFullText(QStringLiteral("Comanda ") + m_state.comanda + QStringLiteral("   Mesa ") + m_state.mesa);
    m_total->setFullText(QStringLiteral("R$ ") + m_state.total);
    m_model->setItems(m_state.items);
    // Zero items selects index 1, the empty label; one or more items select the list at index 0.
    m_body->setCurrentIndex(m_state.items.isEmpty() ? 1 : 0);
}
