/*
 * Builds the scale section of the settings page: a switch for BallPrefs::ballOn and, below it,
 * either the Bizerba status with its debug log or, for a serial scale, a list of port tiles, a
 * live weight panel and four reading steppers. Every redraw builds a whole new section card and
 * swaps it for the old one; the tile model and the live panel last across redraws while views and
 * rows are made anew. m_portas, m_saved and m_tapped feed the model. A tapped port is connected in
 * a task that outlives the page, then the user is asked whether to keep it as the default, written
 * to the local "ball" file as ballSerial and read back by _loadConfirmedPort.
 */
#include "Screens/Config/balanca_card.h"

#include "Screens/Config/config_layout.h"
#include "Screens/Config/peso_ao_vivo_view.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "ball/portas_balanca.h"
#include "ball/serial_ball.h"
#include "core/services/bizerba_prefs.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widget_context.h"
#include "utils/local_files.h"
#include "platform/ui/touch.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shown in the log view when the log text is empty.
const QString kNenhumErro = QStringLiteral("Nenhum erro registrado.");
// The value the Limpar button pops with; the log dialog's loop compares the answer against it.
const QString kLimpar = QStringLiteral("limpar");

QLabel *greyText(const QString &text, int size = 13)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #757575; font-size: %1px;").arg(size));
    return label;
}

QPushButton *dialogButton(const QString &text, const QString &colour)
{
    auto *button = new QPushButton(text);
    // The object name is the button's text, e.g. "Sim" or "Limpar".
    button->setObjectName(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 15px; font-weight: bold;"
                                         " border: none; border-radius: 8px; padding: 6px 22px; }")
                              .arg(colour));
    return button;
}

QFrame *dialogBox(const QString &name)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The rule names the frame's object name, so the white ground and rounding do not cascade to
    // the widgets inside.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 12px; }").arg(name));
    return box;
}

} // namespace

// ---- port tiles ----------------------------------------------------------------------------

PortTileModel::PortTileModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PortTileModel::setTiles(QStringList names, std::optional<QString> saved, std::optional<QString> tapped)
{
    // A full reset, so the view repaints every tile for the new saved and tapped ports.
    beginResetModel();
    m_names = std::move(names);
    m_saved = std::move(saved);
    m_tapped = std::move(tapped);
    endResetModel();
}

PortTileModel::Tile PortTileModel::_portTile(const QString &name, const std::optional<QString> &saved,
                                             const std::optional<QString> &tapped)
{
    // The saved port wins: a name that is both saved and tapped draws as Default.
    if (saved && *saved == name)
        return Tile::Default;
    if (tapped && *tapped == name)
        return Tile::Tapped;
    return Tile::Plain;
}

PortTileModel::Tile PortTileModel::tileAt(int row) const
{
    // value() gives an empty name for a row out of range instead of failing.
    return _portTile(m_names.value(row), m_saved, m_tapped);
}

int PortTileModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant PortTileModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_names[index.row()];
    // The tile kind crosses as an int; the delegate casts it back to Tile.
    if (role == TileRole)
        return int(tileAt(index.row()));
    return {};
}

QSize PortTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Tiles take the view's width less 8 px, or 400 px with no widget, and a fixed 58 px height;
    // the view sets uniform item sizes, so one hint serves every row.
    return QSize(option.widget ? option.widget->width() - 8 : 400, 58);
}

void PortTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto tile = PortTileModel::Tile(index.data(PortTileModel::TileRole).toInt());
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A 4 px gap on each side between tiles.
    const QRectF cell = QRectF(option.rect).adjusted(4, 4, -4, -4);
    // Plain tile: thin grey frame on white; Default turns frame and mark green at 2 px, Tapped
    // blue at 2 px on a light-blue ground.
    QColor frame(0xbd, 0xbd, 0xbd), ground(Qt::white), mark(0x9e, 0x9e, 0x9e);
    qreal width = 1;
    if (tile == PortTileModel::Tile::Default) {
        frame = mark = QColor(0x2e, 0x7d, 0x32);
        width = 2;
    } else if (tile == PortTileModel::Tile::Tapped) {
        frame = mark = QColor(0x19, 0x76, 0xd2);
        ground = QColor(0xe3, 0xf2, 0xfd);
        width = 2;
    }
    QPainterPath path;
    // Inset by half the pen width so the stroke stays inside the cell: at width 2 the path is 1 px
    // in.
    path.addRoundedRect(cell.adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    painter->fillPath(path, ground);
    painter->setPen(QPen(frame, width));
    painter->drawPath(path);

    // A connector: a plug body with two pins.
    const QRectF plug(cell.left() + 16, cell.center().y() - 9, 22, 18);
    painter->setPen(QPen(QColor(0x42, 0x42, 0x42), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(plug, 3, 3);
    painter->drawLine(QPointF(plug.left() + 7, plug.top() + 5), QPointF(plug.left() + 7, plug.bottom() - 5));
    painter->drawLine(QPointF(plug.right() - 7, plug.top() + 5), QPointF(plug.right() - 7, plug.bottom() - 5));

    QFont font = option.font;
    font.setPixelSize(16);
    painter->setFont(font);
    painter->setPen(Qt::black);
    // Text starts 14 px right of the plug and is the cell width less 120 px wide, leaving the
    // right end free for the mark.
    const QRectF text(plug.right() + 14, cell.top(), cell.width() - 120, cell.height());
    // Long port names lose their middle to fit.
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, painter->fontMetrics().elidedText(name, Qt::ElideMiddle, int(text.width())));

    // The mark is centred 26 px from the right edge: a check for Default, a filled dot for Tapped
    // and a chevron for Plain.
    const QPointF centre(cell.right() - 26, cell.center().y());
    painter->setPen(QPen(mark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (tile == PortTileModel::Tile::Default) {
        painter->drawPolyline(QPolygonF{centre + QPointF(-8, 0), centre + QPointF(-2, 6), centre + QPointF(9, -6)});
    } else if (tile == PortTileModel::Tile::Tapped) {
        painter->setBrush(mark);
        painter->drawEllipse(centre, 7, 7);
    } else {
        painter->drawPolyline(QPolygonF{centre + QPointF(-4, -7), centre + QPointF(4, 0), centre + QPointF(-4, 7)});
    }
    painter->restore();
}

// ---- the card ------------------------------------------------------------------------------

BalancaCard::BalancaCard(QWidget *parent)
    : QWidget(parent)
    , m_model(new PortTileModel(this))
{
    setObjectName(QStringLiteral("balancaCard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The port list is read here and again only on refresh.
    m_portas = portas_balanca::listar();
    _loadConfirmedPort();
    redraw();
}

BalancaCard::~BalancaCard() = default;

// Reuses a card already under the page; otherwise returns a new card with no parent, which the
// caller has to place.
BalancaCard *BalancaCard::forPage(QWidget *page)
{
    if (auto *card = page->findChild<BalancaCard *>())
        return card;
    return new BalancaCard;
}

void BalancaCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_portList is set once the serial block is built; the list is 30% of the screen height and
    // at least 80 px, so 1080 gives 324 and 200 gives 80.
    if (m_portList)
        m_portList->setFixedHeight(std::max(80, int(ScreenSize::getHeight(this) * 0.30)));
}

bool BalancaCard::mounted() const
{
    // Navigation::mounted takes a non-const widget.
    return Navigation::mounted(const_cast<BalancaCard *>(this));
}

void BalancaCard::_loadConfirmedPort()
{
    // Cleared first, so every early return below leaves no default port.
    m_saved.reset();
    const QString text = LocalFiles().readData2(QStringLiteral("ball"));
    // Empty text and the text "erro" both mean no stored port.
    if (text.isEmpty() || text == QLatin1String("erro"))
        return;
    // Parsed without exceptions: malformed text comes back discarded instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return;
    const auto found = json.find("ballSerial");
    if (found == json.end() || found->is_null())
        return;
    // A non-string value is taken as its JSON text: a number 3 gives "3".
    const QString port = found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString::fromStdString(found->dump());
    // An empty string, as gravarBall writes when the default is given up, leaves no default.
    if (!port.isEmpty())
        m_saved = port;
}

void BalancaCard::gravarBall(const QString &port)
{
    nlohmann::ordered_json map;
    // Always this one key; an empty port writes an empty string, which _loadConfirmedPort reads
    // back as no default.
    map["ballSerial"] = port.toStdString();
    try {
        LocalFiles().saveTempFile(map, QStringLiteral("ball"));
    } catch (const platform::AppError &error) {
        platform::console(QStringLiteral("[BALANÇA] ball.json não gravado: ") + error.message());
    }
}

void BalancaCard::refresh()
{
    m_portas.clear();
    // m_saved and m_tapped are kept even when their port is no longer listed; such a name just
    // matches no tile.
    m_portas = portas_balanca::listar();
    redraw();
}

void BalancaCard::toggleBall()
{
    // Bizerba mode keeps the scale on; the switch there gets no action either.
    if (isBizerba)
        return;
    // The preference is the terminal's, not the card's: stored whatever the page does next.
    platform::spawnEffect([on = !BallPrefs::ballOn] { return BallPrefs::save(on); });
    redraw();
}

void BalancaCard::redraw()
{
    // Each call builds fresh contents; only the model and the live panel carry over from the old
    // card.
    auto [contents, column] = config_layout::stack(10);
    std::function<void()> action;
    // No action in Bizerba mode, with the hint below saying why.
    if (!isBizerba)
        action = [this] { toggleBall(); };
    column->addWidget(config_layout::switchRow(QStringLiteral("Balança ativa:"), action, BallPrefs::ballOn,
                                               isBizerba ? QStringLiteral("No modo Bizerba a balança fica sempre ativa.") : QString()));
    // The live panel belongs only to a serial scale that is switched on.
    const bool comPainel = BallPrefs::ballOn && !isBizerba;
    if (BallPrefs::ballOn) {
        column->addWidget(config_layout::divider());
        if (isBizerba) {
            column->addWidget(_buildBizerbaBalanca());
        } else {
            column->addWidget(_buildWindowsBalanca());
            // The same panel across redraws: its stabiliser and timer go on.
            if (!m_painel)
                m_painel = new PesoAoVivoView;
            // Adding it to the new column takes it out of the old card before that card is deleted
            // below, so the panel survives the swap.
            column->addWidget(m_painel);
            column->addWidget(config_layout::divider());
            column->addWidget(_buildLeituraBalanca());
        }
    }
    // Deleting through the guarded pointer leaves m_painel null, so the next redraw that needs a
    // panel builds a new one.
    if (!comPainel && m_painel)
        delete m_painel.data(); // its timer stops now, not at the next turn of the event loop

    QWidget *card = config_layout::sectionCard(contents, QStringLiteral("⚖"), QStringLiteral("Balança"));
    if (m_card) {
        // The old card leaves the layout and is hidden at once; only its deletion waits.
        m_layout->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater(); // a button of it may be what called this
    }
    m_card = card;
    m_layout->addWidget(card);
}

QWidget *BalancaCard::_buildWindowsBalanca()
{
    auto [block, column] = config_layout::stack(6);
    auto *head = new QHBoxLayout;
    head->addStretch(1);
    auto *title = config_layout::boldText(QStringLiteral("Dispositivos conectados"), 15);
    head->addWidget(title);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshPorts"));
    refreshButton->setText(QStringLiteral("⟳"));
    refreshButton->setToolTip(QStringLiteral("Atualizar"));
    refreshButton->setFocusPolicy(Qt::NoFocus);
    refreshButton->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 20px; color: #1976d2; padding: 2px 6px; }"));
    connect(refreshButton, &QToolButton::clicked, this, &BalancaCard::refresh);
    head->addWidget(refreshButton);
    head->addStretch(1);
    column->addLayout(head);

    // The one model is refreshed with the current state and shared with each new view.
    m_model->setTiles(m_portas, m_saved, m_tapped);
    auto *view = new QListView;
    view->setObjectName(QStringLiteral("portList"));
    view->setModel(m_model);
    // The delegate is parented to the view and goes with it.
    view->setItemDelegate(new PortTileDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    platform::ui::touch::scrollByFinger(view);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setUniformItemSizes(true);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Same height rule as showEvent: 30% of the screen, at least 80 px.
    view->setFixedHeight(std::max(80, int(ScreenSize::getHeight(this) * 0.30)));
    connect(view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Only the row number goes on; _connectWindowsPort checks it against m_portas before use.
        platform::spawnForScreen(this, [&] { return _connectWindowsPort(index.row(), this); });
    });
    // Kept so showEvent can resize the list.
    m_portList = view;
    column->addWidget(view);
    return block;
}

namespace {

// connectTo closes the port held before it tries: a failed try must not leave the run without the
// scale that was working.
QCoro::Task<bool> conectarPorta(QString name)
{
    // The port held before the try, if any, for reopening on failure.
    const std::optional<QString> antes = SerialBall::portName;
    const bool connected = co_await SerialBall::connectTo(name);
    // Example: holding port A, a failed try on B reopens A and still returns false; with nothing
    // held before, a failure just returns false.
    if (!connected && antes) {
        platform::console(QStringLiteral("[BALANÇA] Reabrindo a porta anterior: ") + *antes);
        const QString anterior = *antes;
        co_await SerialBall::connectTo(anterior);
    }
    // The result is the new port's try only, not whether the old one reopened.
    co_return connected;
}

} // namespace

QCoro::Task<> BalancaCard::_connectWindowsPort(int index, QWidget *context)
{
    // A stale or negative row does nothing.
    if (index < 0 || index >= m_portas.size())
        co_return;
    QPointer<BalancaCard> self = this;
    QPointer<QWidget> where = context;
    // Copied before any await, since refresh can replace m_portas meanwhile.
    const QString name = m_portas[index];
    // The tile shows as tapped while the connection is tried.
    m_tapped = name;
    redraw();
    platform::console(QStringLiteral("conecta ball"));
    // The scale's link outlives the page: the connection runs to its end even when the page goes
    // first, and only its answer (the redraw, the dialog) is dropped then.
    QCoro::Task<bool> tentativa = platform::effect([name] { return conectarPorta(name); });
    const bool connected = co_await std::move(tentativa);
    // After the await the card, its mounting or the dialog's context may be gone; then nothing
    // more is shown.
    if (!self || !self->mounted() || !where)
        co_return;
    // On success the tile stays tapped until the dialog's answer.
    if (!connected)
        self->m_tapped.reset();
    self->redraw();
    co_await self->_showConnectionResultDialog(where, connected, name);
}

QCoro::Task<> BalancaCard::_showConnectionResultDialog(QWidget *context, bool connected, QString portName)
{
    // A failure needs no choice, only a notice.
    if (!connected) {
        platform::ui::WidgetContext(context).showTitleDialog(QStringLiteral("Falha ao conectar."));
        co_return;
    }
    // Guarded because the card can go while the dialog is up.
    QPointer<BalancaCard> self = this;
    QFrame *box = dialogBox(QStringLiteral("connectionResult"));
    box->setFixedWidth(440);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Conexão efetuada com sucesso.\nDeseja salvar este dispositivo como balança padrão?"));
    title->setObjectName(QStringLiteral("titleDialogText"));
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: black; font-size: 17px; font-weight: bold;"));
    column->addWidget(title);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    QPushButton *nao = dialogButton(QStringLiteral("Não"), QStringLiteral("#c62828"));
    QPushButton *sim = dialogButton(QStringLiteral("Sim"), QStringLiteral("#2e7d32"));
    buttons->addStretch(1);
    buttons->addWidget(nao);
    buttons->addWidget(sim);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Each button pops its own dialog route with a bool, the answer awaited below.
    QObject::connect(nao, &QPushButton::clicked, nao, [nao] { Navigation::pop<bool>(nao, false); });
    QObject::connect(sim, &QPushButton::clicked, sim, [sim] { Navigation::pop<bool>(sim, true); });

    const QVariant answer = co_await platform::ui::showDialog(context, box);
    // Any answer that is not a bool means the dialog was closed some other way.
    if (answer.typeId() != QMetaType::Bool)
        co_return; // tapped beside it: nothing kept, the tile stays tapped
    if (answer.toBool()) {
        // The file is written even if the card is gone; only the marks need the card.
        gravarBall(portName);
        if (self) {
            self->m_saved = portName;
            self->redraw();
        }
    } else {
        // The port stays open for this run; only the default is given up.
        if (self) {
            // Clears both marks, and the empty port written below leaves no stored default.
            self->m_tapped.reset();
            self->m_saved.reset();
            self->redraw();
        }
        gravarBall(QString());
    }
}

void BalancaCard::salvar(LeituraParcial params)
{
    // Missing fields keep their current values: {.leituras = 4} stores 4 with the other three
    // unchanged.
    const BallLeituraParams valores{params.histereseG.value_or(BallLeituraPrefs::histereseG),
                                    params.intervaloMs.value_or(BallLeituraPrefs::intervaloMs),
                                    params.leituras.value_or(BallLeituraPrefs::leituras),
                                    params.toleranciaG.value_or(BallLeituraPrefs::toleranciaG)};
    // The save sets the statics before it stores them, so the rows below show the new values.
    platform::spawnEffect([valores] { return BallLeituraPrefs::save(valores); });
    // Rebuilds the card so the steppers show the values just set.
    redraw();
}

void BalancaCard::restaurarPadrao()
{
    // All four values in one save, in LeituraParcial's member order.
    salvar(LeituraParcial{20, 500, 3, 5});
}

QWidget *BalancaCard::_stepperRow(const QString &hint, const QString &label, int max, int min,
                                  std::function<void(int)> change, int step, const QString &unit, int value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("stepperRow"));
    row->setAccessibleName(label);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new QLabel(label);
    name->setStyleSheet(QStringLiteral("color: black; font-size: 15px;"));
    texts->addWidget(name);
    texts->addWidget(greyText(hint, 12));
    line->addLayout(texts, 1);
    auto button = [](const QString &glyph, const QString &object) {
        auto *b = new QToolButton;
        b->setObjectName(object);
        b->setText(glyph);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(38, 38);
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #bdbdbd; border-radius: 19px; font-size: 20px; color: #1976d2; background: white; }"
                                        "QToolButton:disabled { color: #d0d0d0; border-color: #e0e0e0; }"));
        return b;
    };
    QToolButton *minus = button(QStringLiteral("−"), QStringLiteral("stepMinus"));
    QToolButton *plus = button(QStringLiteral("+"), QStringLiteral("stepPlus"));
    // Each button is disabled at its bound: at 3000 ms the plus is greyed.
    minus->setEnabled(value > min);
    plus->setEnabled(value < max);
    // The unit follows after a space, as in "500 ms"; with no unit the number stands alone.
    auto *shown = new QLabel(unit.isEmpty() ? QString::number(value) : QString::number(value) + u' ' + unit);
    shown->setObjectName(QStringLiteral("stepValue"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setMinimumWidth(84);
    shown->setStyleSheet(QStringLiteral("color: black; font-size: 16px; font-weight: bold;"));
    // The value is copied in; each press saves and redraws, which builds a new row with the new
    // value. Clamping keeps a step in range: at 2950 ms with a 100 ms step and a 3000 ms maximum,
    // plus gives 3000, not 3050.
    connect(minus, &QToolButton::clicked, this, [=] { change(std::clamp(value - step, min, max)); });
    connect(plus, &QToolButton::clicked, this, [=] { change(std::clamp(value + step, min, max)); });
    line->addWidget(minus);
    line->addWidget(shown);
    line->addWidget(plus);
    return row;
}

QWidget *BalancaCard::_buildLeituraBalanca()
{
    auto [block, column] = config_layout::stack(6);
    auto *head = new QHBoxLayout;
    auto *title = config_layout::boldText(QStringLiteral("Leitura do peso"), 16);
    head->addWidget(title, 1);
    auto *restore = new QPushButton(QStringLiteral("Restaurar padrão"));
    restore->setObjectName(QStringLiteral("restaurarPadrao"));
    restore->setFocusPolicy(Qt::NoFocus);
    restore->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #1976d2; font-size: 14px; font-weight: bold; padding: 4px 8px; }"));
    connect(restore, &QPushButton::clicked, this, &BalancaCard::restaurarPadrao);
    head->addWidget(restore);
    column->addLayout(head);
    column->addWidget(greyText(QStringLiteral("Ajuste se o peso ficar oscilando (vento, vibração) e o Confirmar não liberar. "
                                              "Use tolerância de no máximo 1 a 2 divisões da balança.")));
    // Interval 300 to 3000 ms by 100, readings 1 to 10, tolerance 0 to 50 g by 1 and post-release
    // variation 0 to 200 g by 5; each row saves only its own field.
    column->addWidget(_stepperRow(QStringLiteral("Intervalo para pedir o peso à balança."), QStringLiteral("Tempo entre leituras"), 3000,
                                  300, [this](int v) { salvar({.intervaloMs = v}); }, 100, QStringLiteral("ms"),
                                  BallLeituraPrefs::intervaloMs));
    column->addWidget(_stepperRow(QStringLiteral("Leituras seguidas dentro da tolerância para liberar o Confirmar."),
                                  QStringLiteral("Leituras para estabilizar"), 10, 1, [this](int v) { salvar({.leituras = v}); }, 1,
                                  QString(), BallLeituraPrefs::leituras));
    column->addWidget(_stepperRow(QStringLiteral("Diferença máxima entre as leituras para considerar o peso estável."),
                                  QStringLiteral("Tolerância de oscilação"), 50, 0, [this](int v) { salvar({.toleranciaG = v}); }, 1,
                                  QStringLiteral("g"), BallLeituraPrefs::toleranciaG));
    column->addWidget(_stepperRow(QStringLiteral("Depois de estável, até quantos gramas a oscilação não bloqueia o Confirmar."),
                                  QStringLiteral("Variação após liberar"), 200, 0, [this](int v) { salvar({.histereseG = v}); }, 5,
                                  QStringLiteral("g"), BallLeituraPrefs::histereseG));
    return block;
}

QWidget *BalancaCard::_connectionBadge(bool connected)
{
    // Shows the literal text true or false, on green or red.
    auto *badge = new QLabel(connected ? QStringLiteral("true") : QStringLiteral("false"));
    badge->setObjectName(QStringLiteral("bizerbaBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-size: 13px; font-weight: bold; border-radius: 10px; padding: 2px 12px; }")
                             .arg(connected ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828")));
    return badge;
}

QWidget *BalancaCard::_buildBizerbaBalanca()
{
    auto [block, column] = config_layout::stack(10);
    auto *line = new QHBoxLayout;
    line->addStretch(1);
    auto *title = config_layout::boldText(QStringLiteral("Balança Bizerba (driver OPOS)"), 15);
    line->addWidget(title);
    // Read when the card is built; a later change shows only after the next redraw.
    line->addWidget(_connectionBadge(BizerbaBall::connected));
    line->addStretch(1);
    column->addLayout(line);
    auto *debug = new QPushButton(QStringLiteral("Dbug Bizerba"));
    debug->setObjectName(QStringLiteral("dbugBizerba"));
    debug->setFocusPolicy(Qt::NoFocus);
    debug->setMinimumHeight(40);
    debug->setStyleSheet(QStringLiteral("QPushButton { background: #424242; color: white; font-size: 15px; font-weight: bold; border-radius: 8px; padding: 6px 20px; }"));
    // The log dialog runs as a task bound to this card.
    connect(debug, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return _showBizerbaDebugLog(); }); });
    column->addWidget(debug, 0, Qt::AlignHCenter);
    return block;
}

QCoro::Task<> BalancaCard::_showBizerbaDebugLog()
{
    QPointer<BalancaCard> self = this;
    // One round per opening: Limpar clears the log and opens the dialog again, any other answer
    // ends the loop.
    for (;;) {
        // Checked each round, since the dialog's await can outlast the card.
        if (!self || !self->mounted())
            co_return;
        QFrame *box = dialogBox(QStringLiteral("bizerbaLog"));
        // 55% of the screen in each direction.
        box->setFixedSize(int(ScreenSize::getWidth(this) * 0.55), int(ScreenSize::getHeight(this) * 0.55));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(20, 16, 20, 14);
        column->setSpacing(10);
        auto *title = new QLabel(QStringLiteral("Dbug Bizerba"));
        title->setStyleSheet(QStringLiteral("color: black; font-size: 19px; font-weight: bold;"));
        column->addWidget(title);
        auto *path = new QLabel(BizerbaScaleLog::filePath());
        path->setObjectName(QStringLiteral("logPath"));
        path->setWordWrap(true);
        // The path can be selected with the mouse, for copying.
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setStyleSheet(QStringLiteral("color: black; font-size: 13px; font-weight: bold;"));
        column->addWidget(path);
        const QString text = BizerbaScaleLog::read();
        // A plain-text view, never a label: the log is the scale's own text, shown as it is.
        auto *view = new QPlainTextEdit;
        view->setObjectName(QStringLiteral("logText"));
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // No wrapping, so each log line stays whole and the view scrolls sideways.
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        view->setPlainText(text.isEmpty() ? kNenhumErro : text);
        platform::ui::touch::scrollByFinger(view);
        column->addWidget(view, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton *limpar = dialogButton(QStringLiteral("Limpar"), QStringLiteral("#c62828"));
        QPushButton *fechar = dialogButton(QStringLiteral("Fechar"), QStringLiteral("#1976d2"));
        buttons->addWidget(limpar);
        buttons->addWidget(fechar);
        column->addLayout(buttons);
        // Limpar closes with kLimpar, Fechar with no value.
        QObject::connect(limpar, &QPushButton::clicked, limpar, [limpar] { Navigation::popOwn(limpar, kLimpar); });
        QObject::connect(fechar, &QPushButton::clicked, fechar, [fechar] { Navigation::popOwn(fechar); });
        const QVariant answer = co_await platform::ui::showDialog(this, box);
        // Fechar, a tap outside or any other answer ends the loop.
        if (answer.toString() != kLimpar)
            co_return;
        // Cleared before the next round reads the log again, so the reopened dialog shows the
        // cleared file.
        BizerbaScaleLog::clear();
        // Opened anew, now empty, while the page is still there.
    }
}
