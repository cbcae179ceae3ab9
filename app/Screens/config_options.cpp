/*
 * Builds the settings menu: a bar, then a finger-scrolled column of three rows, each holding two
 * ConfigTiles taken from kTiles. A tap on a tile pushes its route. The tile without a route opens
 * the general settings page, plain on a tap and advanced on a long press. The constructor and
 * destructor count live menus and set NfcListenerService::configAberta from that count. The
 * spacers above the rows take their height from the screen's height on construction and on every
 * resize.
 */
#include "Screens/config_options.h"

#include "Screens/Config/config_layout.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "Widgets/screen_size.h"
#include "Widgets/shell_assets.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/nfc_listener_service.h"
#include "platform/guarded_zone.h"
#include "platform/ui/touch.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Awaits the push and drops the RouteEnd that the pushed page ends with, so spawnForScreen gets a
// plain Task<>.
QCoro::Task<> ignoreEnd(QCoro::Task<Navigation::RouteEnd> push)
{
    co_await std::move(push);
}

struct TileSpec
{
    const char *caption;
    const char *picture;
    const char *route;
};

// Order matters: rows take entries in pairs by index (0–1, 2–3, 4–5), so the sixth entry, the one
// with no route, lands last in the third row.
const TileSpec kTiles[] = {
    {"Nova categoria", "novaCat.png", "new_cate"},
    {"Associa produto a categoria", "assProd.png", "connect_prod"},
    {"Config. impressoras", "configImp.png", "imp_config"},
    {"Gerencia impressão", "gerencImp.png", "VinculaImp"},
    {"Observações", "obs.png", "ObsPre"},
    {"Config. geral", "config.png", nullptr},
};

} // namespace

ConfigTile::ConfigTile(const QString &caption, const QString &picture, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("configTile"));
    setAccessibleName(caption);
    setFixedSize(160, 160);
    setCursor(Qt::PointingHandCursor);
    m_picture = shell_assets::picture(QStringLiteral("assets/vector/configs/") + picture, 96);
    // Tap and long press as the finger made them; a tile dragged with the page opens nothing.
    auto *presses = platform::ui::touch::Presses::of(this);
    // A press held this long ends as held rather than tapped.
    presses->setHoldMillis(longPressMillis);
    // Every end of a press (canceled, held or tapped) clears the shading that pressed set.
    auto shade = [this](bool pressed) {
        m_pressed = pressed;
        update();
    };
    connect(presses, &platform::ui::touch::Presses::pressed, this, [shade] { shade(true); });
    connect(presses, &platform::ui::touch::Presses::canceled, this, [shade] { shade(false); });
    connect(presses, &platform::ui::touch::Presses::held, this, [this, shade] {
        shade(false);
        emit longPressed();
    });
    connect(presses, &platform::ui::touch::Presses::tapped, this, [this, shade] {
        shade(false);
        emit tapped();
    });
}

void ConfigTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
    painter.setBrush(m_pressed ? QColor(0xe3, 0xf2, 0xfd) : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (!m_picture.isNull()) {
        const QSizeF size = m_picture.deviceIndependentSize();
        // The picture is centred by its device-independent size, so a high-density pixmap is not
        // offset by its pixel size.
        painter.drawPixmap(QPointF((width() - size.width()) / 2, 14), m_picture);
    }
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The caption comes from the accessible name and wraps inside a 44 px box below the picture.
    painter.drawText(QRect(6, 112, width() - 12, 44), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, accessibleName());
}

ConfigOptions::ConfigOptions(QWidget *parent)
    : QWidget(parent)
{
    // Counted before the flag is set, so the destructor's recount sees this menu.
    ++s_live;
    NfcListenerService::configAberta = true;

    setObjectName(QStringLiteral("ConfigOptions"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ConfigOptions { background: #f5f5f5; } QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // In Bizerba mode the way back sits at the right end of the bar, where the terminal's
    // operator reaches it.
    QList<QWidget *> right;
    if (isBizerba) {
        QAbstractButton *back = config_layout::barButton(QStringLiteral("→"), QStringLiteral("Voltar"), QStringLiteral("backRight"));
        connect(back, &QAbstractButton::clicked, this, [this] { Navigation::pop(this); });
        right << back;
    }
    layout->addWidget(config_layout::settingsBar(QStringLiteral("Configurações gerais"), this, !isBizerba, right));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    platform::ui::touch::scrollByFinger(scroll);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(0);
    // Each row is preceded by a spacer whose height placeGaps sets.
    for (int rowIndex = 0; rowIndex < 3; ++rowIndex) {
        auto *gap = new QWidget;
        m_gaps << gap;
        column->addWidget(gap);
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        row->addStretch(1);
        for (int i = rowIndex * 2; i < rowIndex * 2 + 2; ++i) {
            const TileSpec &spec = kTiles[i];
            auto *tile = new ConfigTile(QString::fromUtf8(spec.caption), QString::fromLatin1(spec.picture));
            // An entry with a null route gets the general page's two handlers instead of a route.
            if (spec.route) {
                const QString route = QString::fromLatin1(spec.route);
                connect(tile, &ConfigTile::tapped, this, [this, route] { openRoute(route); });
            } else {
                connect(tile, &ConfigTile::tapped, this, [this] { openGeneral(false); });
                connect(tile, &ConfigTile::longPressed, this, [this] { openGeneral(true); });
            }
            row->addWidget(tile);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    // Called here as well, so the spacers have a height before any resize arrives.
    placeGaps();
}

void ConfigOptions::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeGaps();
}

void ConfigOptions::placeGaps()
{
    // 5 % of the screen's height above each row: the window, once the menu sits in one.
    const int gap = qRound(ScreenSize::getHeight(this) * 0.05);
    for (QWidget *spacer : m_gaps)
        spacer->setFixedHeight(gap);
}

ConfigOptions::~ConfigOptions()
{
    --s_live;
    // Recomputed from the count: with two menus alive, destroying the older leaves 1, so the flag
    // stays true.
    NfcListenerService::configAberta = s_live > 0;
}

void ConfigOptions::openRoute(const QString &route)
{
    // Without a claim the tap is dropped and nothing is pushed.
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        return;
    platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePush(std::move(claim), this, Routes::make(route))); });
}

void ConfigOptions::openGeneral(bool avancado)
{
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        return;
    // The same push as openRoute, with the advanced choice carried in the route value.
    platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePush(std::move(claim), this, Routes::make(route::AppConfigsScreen{avancado}))); });
}
