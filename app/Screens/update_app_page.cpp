/*
 * Shows this build's version beside the one a version service announces, and offers the configured
 * store page when the service says an update exists. The constructor builds a fixed settings bar
 * over a body widget and queues the first check. `_checkVersions` sets `m_checking`, redraws to a
 * busy bar, reads the own version, then fetches and interprets the service's answer into
 * `m_available` and `m_updateAvailable`. It finally clears `m_checking` and redraws. `redraw`
 * rebuilds the whole body from those four fields, so any state change must be followed by a
 * `redraw` call to be seen.
 */
#include "Screens/update_app_page.h"

#include "Screens/Config/config_layout.h"
#include "Widgets/navigation.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/http_client.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/pictures.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/url_opener.h"
#include "utils/app_update.h"
#include "utils/app_version_info.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Put in the available-version slot for every failure, whether the answer was unusable or the
// check threw.
const QString kErro = QStringLiteral("Erro ao buscar");

enum class Icone { abrirNoNavegador, atualizar };

// The buttons' icons, drawn on a 24 x 24 grid beside their texts: a box with an arrow leaving it
// (opens in the browser) and a circular arrow (checks again).
QIcon icone(Icone qual, const QColor &color, int side)
{
    return QIcon(platform::ui::drawnIcon(side, [qual, color](QPainter &p) {
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (qual == Icone::abrirNoNavegador) {
            // The box outline stops short of its top-right corner, running from (11,4) round to
            // (20,13), which leaves room for the arrow that leaves it.
            p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
            p.drawLine(QPointF(11, 13), QPointF(20, 4));
            p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
        } else {
            // Qt arc angles are in sixteenths of a degree: a 300-degree sweep from 60 degrees
            // leaves a gap near the top, where the arrowhead sits.
            p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
            p.drawPolyline(QPolygonF({QPointF(15, 2.5), QPointF(17, 5.5), QPointF(13.5, 7.5)}));
        }
    }));
}

} // namespace

UpdateAppPage::UpdateAppPage(QWidget *parent)
    : QWidget(parent)
    , m_portal(app_update::updatePortalUrl())
    , m_service(app_update::versionServiceUrl())
{
    setObjectName(QStringLiteral("UpdateAppPage"));
    // A plain QWidget subclass paints its style-sheet background only with this attribute; without
    // it the white would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("UpdateAppPage { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(config_layout::settingsBar(QStringLiteral("Atualizar Versão"), this, true));
    // Only this body is rebuilt by `redraw`; the settings bar above it stays.
    m_body = new QWidget;
    layout->addWidget(m_body, 1);
    // `m_checking` starts true, so the first drawing is the busy bar until the queued check ends.
    redraw();
    // The first check starts once the page is on its navigator: a page not shown takes no result.
    QMetaObject::invokeMethod(this, [this] { platform::spawnForScreen(this, [&] { return _checkVersions(); }); }, Qt::QueuedConnection);
}

QWidget *UpdateAppPage::_versionInfo(const QString &caption, const QString &version, const QString &name)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *top = new QLabel(caption);
    top->setAlignment(Qt::AlignCenter);
    top->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px;"));
    auto *value = new QLabel;
    // The object name lets the value label be found later, for example as "currentVersion" or
    // "availableVersion".
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(QStringLiteral("color: black; font-size: 28px; font-weight: bold;"));
    // The fixed width matches the elide width of 300, so the label's width does not vary with the
    // text.
    value->setFixedWidth(300);
    // One line: a long announcement is cut with an ellipsis rather than pushing the row apart.
    value->setText(value->fontMetrics().elidedText(version, Qt::ElideRight, 300));
    // `convertFromPlainText` escapes the text, so markup inside an announced version shows
    // literally in the tooltip.
    value->setToolTip(Qt::convertFromPlainText(version));
    value->setAccessibleName(version);
    layout->addWidget(top);
    layout->addWidget(value);
    return column;
}

void UpdateAppPage::redraw()
{
    // A widget holds only one layout, so the old one is deleted before the new QVBoxLayout is set
    // on `m_body`.
    delete m_body->layout();
    // `deleteLater` is needed because `redraw` can run inside a click on the "Verificar novamente"
    // button, which starts `_checkVersions` and redraws before its first await. Deleting the
    // button at once would destroy it during its own signal.
    for (QWidget *child : m_body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    // The stretches above and below centre the content vertically.
    column->addStretch(1);
    if (m_checking) {
        auto *busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("checkingIndicator"));
        // A range of 0 to 0 makes the progress bar an indeterminate busy indicator.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(160, 8);
        column->addWidget(busy, 0, Qt::AlignCenter);
        column->addStretch(1);
        // While checking, the busy bar is the only content shown; the version row and buttons are
        // not built.
        return;
    }
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(_versionInfo(QStringLiteral("Versão atual"), m_current, QStringLiteral("currentVersion")));
    auto *arrow = new QLabel(QStringLiteral("→"));
    arrow->setStyleSheet(QStringLiteral("color: #757575; font-size: 32px;"));
    row->addWidget(arrow);
    row->addWidget(_versionInfo(QStringLiteral("Versão disponível"), m_available, QStringLiteral("availableVersion")));
    row->addStretch(1);
    column->addLayout(row);
    // The portal button appears only when the last completed check set `m_updateAvailable`;
    // otherwise the up-to-date message shows.
    if (m_updateAvailable) {
        auto *portal = new QPushButton(QStringLiteral("ACESSAR PORTAL"));
        portal->setObjectName(QStringLiteral("portalButton"));
        portal->setIcon(icone(Icone::abrirNoNavegador, Qt::white, 22));
        portal->setIconSize(QSize(22, 22));
        portal->setFocusPolicy(Qt::NoFocus);
        portal->setFixedSize(250, 55);
        portal->setStyleSheet(QStringLiteral("QPushButton { background: #1976d2; color: white; font-size: 16px; font-weight: bold; border-radius: 12px; }"));
        connect(portal, &QPushButton::clicked, this, &UpdateAppPage::_openUpdatePortal);
        column->addWidget(portal, 0, Qt::AlignCenter);
    } else {
        auto *current = new QLabel(QStringLiteral("Seu aplicativo já está atualizado!"));
        current->setObjectName(QStringLiteral("upToDate"));
        current->setStyleSheet(QStringLiteral("color: #2e7d32; font-size: 18px; font-weight: bold;"));
        column->addWidget(current, 0, Qt::AlignCenter);
    }
    auto *again = new QPushButton(QStringLiteral("Verificar novamente"));
    again->setObjectName(QStringLiteral("checkAgain"));
    again->setIcon(icone(Icone::atualizar, QColor(0x19, 0x76, 0xd2), 20));
    again->setIconSize(QSize(20, 20));
    again->setFocusPolicy(Qt::NoFocus);
    again->setFlat(true);
    again->setStyleSheet(QStringLiteral("QPushButton { color: #1976d2; font-size: 15px; border: none; padding: 8px; }"));
    // Each press starts a new check the same way the constructor does, so the busy bar returns
    // until that check ends.
    connect(again, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return _checkVersions(); }); });
    column->addWidget(again, 0, Qt::AlignCenter);
    column->addStretch(1);
}

QCoro::Task<> UpdateAppPage::_checkVersions()
{
    // The page may be destroyed while an await is pending, so `self` is tested after each await
    // before any member is touched.
    QPointer<UpdateAppPage> self = this;
    // Setting the flag and redrawing before the first await makes the busy bar visible for the
    // whole fetch.
    m_checking = true;
    redraw();
    try {
        const AppVersion own = co_await AppVersionInfo::read();
        if (!self)
            co_return;
        // The own version is stored before the service address is checked, so it shows even when
        // the check then fails.
        m_current = own.full();
        // An invalid address is thrown as an AppError, so it ends in the catch below and shows as
        // `kErro`.
        if (!m_service.isValid())
            throw platform::AppError(QStringLiteral("endereço do serviço de versões inválido"));
        const QUrl service = m_service;
        const platform::HttpHeaders none;
        const std::optional<qint64> limit = timeoutMillis;
        const platform::HttpResponse reply = co_await platform::HttpClient::instance().get(service, none, limit);
        if (!self)
            co_return;
        // The status, content type and body together decide the outcome. Any outcome other than
        // Failed or Announced leaves `m_available` and `m_updateAvailable` as they were.
        const app_update::Announcement announced = app_update::announcementFrom(reply.status, reply.contentType, reply.text());
        if (announced.outcome == app_update::Outcome::Failed) {
            platform::console(QStringLiteral("[Atualização] Resposta do serviço de versões não usada, estado ") + QString::number(reply.status));
            m_available = kErro;
        } else if (announced.outcome == app_update::Outcome::Announced) {
            m_available = app_update::formatVersionWithDots(announced.text);
            // The raw announced text is compared, not the dotted form shown to the user.
            m_updateAvailable = app_update::compareAsIntegers(m_current, announced.text);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // An AppError supplies its own message; any other exception is logged with its `what()`
        // text read as UTF-8.
        const auto *app = dynamic_cast<const platform::AppError *>(&error);
        platform::console(QStringLiteral("[Atualização] Falha ao buscar a versão: ")
                          + (app ? app->message() : QString::fromUtf8(error.what())));
        m_available = kErro;
    }
    // The busy state is cleared and the page redrawn only while it is still alive and mounted on
    // its navigator.
    if (!self || !Navigation::mounted(self))
        co_return;
    m_checking = false;
    redraw();
}

void UpdateAppPage::_openUpdatePortal()
{
    // Only the configured store page opens, never an address out of the service's answer.
    const bool opened = app_update::isOpenablePortal(m_portal) && platform::ui::UrlOpener::openExternal(m_portal);
    if (opened)
        return;
    // A message bar is sought in this order: the root key's current one, then one already in the
    // window, then a new one created on the window.
    platform::ui::MessageBarHost *bar = rootScaffoldMessengerKey.currentState();
    if (!bar && window())
        bar = window()->findChild<platform::ui::MessageBarHost *>();
    if (!bar && window())
        bar = new platform::ui::MessageBarHost(window());
    if (bar)
        bar->showMessage(QStringLiteral("Não foi possível abrir o link de atualização."), 4000);
}
