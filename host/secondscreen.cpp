/*
 * Runs a customer-facing window on a non-primary monitor. ApplySecondScreen() reads the stored
 * settings, picks a monitor and builds the window through CreateSecondScreenWindow(), which hosts
 * an engine page in a TopWindow with a hidden VideoWindow above it, then starts a player for the
 * configured video. SwitchToVideo() and SwitchToConsumidos() set the mode, tell the page over
 * ChannelName, and let UpdateSecondScreenVisibility() play or pause the player and show or hide
 * the video. Player events reach the live CustomerWindow through the process-wide g_callback and
 * g_window. CloseSecondScreen() tears everything down when a screen is removed, a build fails, or
 * the target changes or disappears.
 */
#include "secondscreen.h"

#include "settings.h"

#include <engine/project.h>
#include <engine/standardcodec.h>
#include <engine/viewcontroller.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>

using engine::Value;
using engine::ValueMap;

namespace {

// Points at the live CustomerWindow so the callback can route player events to it. The constructor
// sets it, and the destructor clears it only while it still points at that window.
CustomerWindow *g_window = nullptr;

// The media player's callback: one object for the process, not reference-counted.
class PlayerCallback final : public mfplay::IMFPMediaPlayerCallback
{
public:
    // Hands out itself for IUnknown and the callback interface, and nullptr with E_NOINTERFACE for
    // anything else.
    win32::HRESULT QueryInterface(mfplay::REFIID riid, void **object) override
    {
        if (!object)
            return win32::E_POINTER;
        if (riid == mfplay::IID_IUnknown || riid == mfplay::IID_IMFPMediaPlayerCallback) {
            *object = this;
            return win32::S_OK;
        }
        *object = nullptr;
        return win32::E_NOINTERFACE;
    }
    // Counts stay at 1 because g_callback is a static object that is never deleted.
    quint32 AddRef() override { return 1; }
    quint32 Release() override { return 1; }
    void OnMediaPlayerEvent(mfplay::MFP_EVENT_HEADER *event) override
    {
        if (g_window)
            g_window->OnMediaPlayerEvent(event);
    }
};

PlayerCallback g_callback;

// The top window: black, never takes the focus; a size change lays its children out again.
class TopWindow final : public QWidget
{
public:
    // A frameless tool window that cannot take the focus, filled black behind its children.
    explicit TopWindow(CustomerWindow *owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("customerWindow"));
        setWindowTitle(QStringLiteral("Quillo - Cliente"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }

    // Shows the window and keeps the focus where it is: a window system that activates every
    // window shown anyway gets the focus handed back to the window that had it.
    void showWithoutActivating()
    {
        m_keepActive = QApplication::activeWindow();
        show();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Resizing re-runs the layout so the page and the video follow the new size.
        m_owner->LayoutSecondScreen();
    }

    bool event(QEvent *event) override
    {
        // Hands activation back to the window saved at show time. The QPointer becomes null if
        // that window was destroyed, and a saved pointer to this window itself is ignored.
        if (event->type() == QEvent::WindowActivate && m_keepActive && m_keepActive != this)
            m_keepActive->activateWindow();
        return QWidget::event(event);
    }

private:
    CustomerWindow *m_owner;
    QPointer<QWidget> m_keepActive;
};

// The video's window: black wherever the player draws nothing.
class VideoWindow final : public QWidget
{
public:
    explicit VideoWindow(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("customerVideo"));
        // The paint event below covers the whole area, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }
    // Set while a player draws into this window, so a resize can tell it to update the video.
    // StopVideo() clears it before that player is released.
    mfplay::IMFPMediaPlayer *player = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter(this).fillRect(event->rect(), Qt::black);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (player)
            player->UpdateVideo();
    }
};

} // namespace

CustomerWindow::CustomerWindow(QString executableDir)
    : m_executableDir(std::move(executableDir))
    , m_watcher(std::make_unique<QObject>())
{
    g_window = this;
    QObject::connect(qApp, &QGuiApplication::screenRemoved, m_watcher.get(),
                     [this](QScreen *screen) { onScreenRemoved(screen); });
}

CustomerWindow::~CustomerWindow()
{
    CloseSecondScreen();
    if (g_window == this)
        g_window = nullptr;
}

bool CustomerWindow::GetSecondScreenConfig(Value *config)
{
    engine::ValueList monitors;
    // Only non-primary monitors are offered. For example, index 2 at 1920x1080 is listed as
    // "Monitor 2 (1920x1080)", with its device name as the id.
    for (const MonitorEntry &m : ListMonitors()) {
        if (m.primary)
            continue;
        const QString name = QStringLiteral("Monitor %1 (%2x%3)").arg(m.index).arg(m.rect.width()).arg(m.rect.height());
        monitors.append(ValueMap{{QStringLiteral("id"), m.deviceName}, {QStringLiteral("name"), name}});
    }
    *config = ValueMap{
        {QStringLiteral("enabled"), ReadSettingDword(QStringLiteral("SecondScreen"), 0) != 0},
        {QStringLiteral("monitor"), ReadSettingString(QStringLiteral("SecondScreenMonitor"))},
        {QStringLiteral("video"), ReadSettingString(QStringLiteral("SecondScreenVideo"))},
        {QStringLiteral("monitors"), monitors},
    };
    return true;
}

bool CustomerWindow::SetSecondScreenConfig(const Value &arguments)
{
    // Non-map arguments change nothing. A key that is absent or of another kind is left as stored,
    // and a failed write is logged while the call still returns true.
    if (!arguments.isMap())
        return true;
    const Value enabled = arguments.find(QStringLiteral("enabled"));
    if (enabled.isBool() && !WriteSettingDword(QStringLiteral("SecondScreen"), enabled.toBool() ? 1 : 0))
        std::fprintf(stderr, "[quillo] customer window: the setting SecondScreen could not be stored\n");
    for (const char *key : {"monitor", "video"}) {
        const Value value = arguments.find(QString::fromLatin1(key));
        // The first letter tells the two keys apart.
        const QString name = key[0] == 'm' ? QStringLiteral("SecondScreenMonitor") : QStringLiteral("SecondScreenVideo");
        if (value.isString() && !WriteSettingString(name, value.toString()))
            std::fprintf(stderr, "[quillo] customer window: the setting %s could not be stored\n", qPrintable(name));
    }
    return true;
}

bool CustomerWindow::ApplySecondScreen(bool bizerbaMode)
{
    // The window is shown only when both bizerbaMode and the stored SecondScreen flag are set.
    const bool enabled = bizerbaMode && ReadSettingDword(QStringLiteral("SecondScreen"), 0) != 0;
    const QList<MonitorEntry> monitors = ListMonitors();
    std::optional<MonitorEntry> target;
    if (enabled) {
        const QString wanted = ReadSettingString(QStringLiteral("SecondScreenMonitor"));
        for (const MonitorEntry &m : monitors) {
            if (!m.primary && m.deviceName == wanted) {
                target = m;
                break;
            }
        }
        // When the stored monitor is absent or primary, the first non-primary monitor is used
        // instead.
        if (!target) {
            for (const MonitorEntry &m : monitors) {
                if (!m.primary) {
                    target = m;
                    break;
                }
            }
        }
    }
    if (!target) {
        CloseSecondScreen();
        return true;
    }
    // A window on another monitor is closed so it is rebuilt on the target; one already on the
    // target is kept.
    if (m_top && m_monitor != target->deviceName)
        CloseSecondScreen();
    if (!m_top && !CreateSecondScreenWindow(*target)) {
        // CreateSecondScreenWindow() may leave a half-built window in m_top, and this closes it.
        CloseSecondScreen();
        return true;
    }

    const QString path = ReadSettingString(QStringLiteral("SecondScreenVideo"));
    // The player is rebuilt when there is none or the video setting changed. An empty path leaves
    // no player, and a failed creation leaves m_currentVideo empty so the next call tries again.
    if (!m_player || path != m_currentVideo) {
        StopVideo();
        if (!path.isEmpty() && m_video) {
            mfplay::IMFPMediaPlayer *created = nullptr;
            // The player's module sits beside the program, in the folder this window was given.
            mfplay::SetModuleFolder(m_executableDir);
            // A path only, never a URL: the stand-in opens local files alone.
            const win32::HRESULT hr = mfplay::MFPCreateMediaPlayer(path, false, mfplay::MFP_OPTION_NONE, &g_callback,
                                                                   m_video.data(), &created);
            if (hr == win32::S_OK && created) {
                m_player = created;
                m_currentVideo = path;
                static_cast<VideoWindow *>(m_video.data())->player = m_player;
            }
        }
    }
    UpdateSecondScreenVisibility();
    return true;
}

bool CustomerWindow::CreateSecondScreenWindow(const MonitorEntry &monitor)
{
    auto *top = new TopWindow(this);
    // Stored before anything can fail, so CloseSecondScreen() can delete a half-built window.
    m_top = top;
    if (monitor.screen)
        top->setScreen(monitor.screen);
    // Logical pixels, as the main window's mode is applied: the monitor less one pixel of height.
    top->setGeometry(monitor.logical.x(), monitor.logical.y(), monitor.logical.width(), monitor.logical.height() - 1);

    const engine::Project project = engine::Project::fromDataFolder(m_executableDir, {}, QStringLiteral("secondScreenMain"));
    // The page is sized from the window geometry just set.
    m_viewController = std::make_unique<engine::ViewController>(top->width(), top->height(), project);
    if (!m_viewController->engine() || !m_viewController->view()) {
        std::fprintf(stderr, "[quillo] customer window: %s\n", qUtf8Printable(m_viewController->errorString()));
        return false;
    }
    QWidget *view = m_viewController->view();
    view->setParent(top);
    view->setGeometry(top->rect());
    view->setFocusPolicy(Qt::NoFocus);

    m_channel = std::make_unique<engine::MethodChannel>(m_viewController->hostMessenger(), ChannelName);
    // The page gets an answer only for "ready", carrying the current mode and last payload; every
    // other method is not implemented.
    m_channel->setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
        if (call.method == QLatin1String("ready"))
            reply.success(ReadyReply());
        else
            reply.notImplemented();
    });

    auto *video = new VideoWindow(top);
    video->setGeometry(top->rect());
    // The video window starts hidden; UpdateSecondScreenVisibility() shows it only while a player
    // runs in video mode.
    video->hide();
    m_video = video;

    // The screen is recorded for onScreenRemoved(), and the layout is done before showing so the
    // first frame is laid out correctly.
    m_screen = monitor.screen;
    LayoutSecondScreen();
    top->showWithoutActivating();
    m_monitor = monitor.deviceName;
    return true;
}

void CustomerWindow::LayoutSecondScreen()
{
    if (!m_top)
        return;
    const QRect client = m_top->rect();
    if (m_viewController && m_viewController->view())
        m_viewController->view()->setGeometry(client);
    if (!m_video)
        return;
    // The strip is worked out in physical pixels, as the window system sizes it.
    const qreal dpr = m_top->devicePixelRatioF();
    // For example, with a ratio of 1.5, a client 1280 wide and a StripWidth of 200, the strip is
    // 300 and the full width 1920. The video is then 1620 physical or 1080 logical pixels wide,
    // leaving the right-hand strip to the page beneath. A strip as wide as the window or wider
    // gives the video the full width.
    const int strip = int(dpr * StripWidth);
    const int width = int(std::lround(client.width() * dpr));
    const int videoWidth = strip < width ? width - strip : width;
    m_video->setGeometry(0, 0, int(std::lround(videoWidth / dpr)), client.height());
}

void CustomerWindow::UpdateSecondScreenVisibility()
{
    if (!m_top || !m_viewController || !m_viewController->view())
        return;
    QWidget *view = m_viewController->view();
    // With no player or a failed one, the page shows alone. Outside video mode the player is
    // paused and the video hidden. In video mode it plays and the video is raised above the page.
    if (!m_player || m_playerError) {
        view->show();
        if (m_video)
            m_video->hide();
    } else if (!m_videoMode) {
        m_player->Pause();
        view->show();
        if (m_video)
            m_video->hide();
    } else {
        m_player->Play();
        view->show();
        if (m_video) {
            m_video->show();
            m_video->raise();
        }
    }
}

bool CustomerWindow::SwitchToVideo()
{
    m_videoMode = true;
    // The page is told first, then the player and windows follow the new mode.
    InvokeOnSecondScreen(QStringLiteral("video"), Value());
    UpdateSecondScreenVisibility();
    return true;
}

bool CustomerWindow::SwitchToConsumidos(const Value &payload)
{
    m_videoMode = false;
    // The payload is kept so a page that becomes ready later gets it through ReadyReply().
    m_lastPayload = payload;
    InvokeOnSecondScreen(QStringLiteral("consumidos"), payload);
    UpdateSecondScreenVisibility();
    return true;
}

void CustomerWindow::InvokeOnSecondScreen(const QString &method, const Value &value)
{
    if (!m_channel || !m_viewController)
        return;
    // Sent without waiting for an answer: the page may not be listening yet, and learns the state
    // from "ready" then.
    const QByteArray message = engine::StandardCodec::encodeMethodCall(engine::MethodCall{method, value});
    m_viewController->hostMessenger()->send(ChannelName, message, [](const QByteArray &) {});
}

Value CustomerWindow::ReadyReply() const
{
    return ValueMap{{QStringLiteral("mode"), m_videoMode ? QStringLiteral("video") : QStringLiteral("consumidos")},
                    {QStringLiteral("args"), m_lastPayload}};
}

void CustomerWindow::OnMediaPlayerEvent(mfplay::MFP_EVENT_HEADER *event)
{
    // Events from any player other than the current one are ignored.
    if (!m_player || !event || event->pMediaPlayer != m_player)
        return;
    // Counts each event type since the current player was set up; StopVideo() clears the counts.
    ++m_events[event->eEventType];
    switch (event->eEventType) {
    case mfplay::MFP_EVENT_TYPE_MEDIAITEM_SET:
        if (m_videoMode)
            m_player->Play();
        break;
    case mfplay::MFP_EVENT_TYPE_ERROR:
        m_playerError = true;
        UpdateSecondScreenVisibility();
        break;
    case mfplay::MFP_EVENT_TYPE_PLAYBACK_ENDED:
        // Rewinding to the start and playing again makes the video loop while in video mode.
        m_player->SetPosition(mfplay::MFP_POSITIONTYPE_100NS, 0);
        if (m_videoMode)
            m_player->Play();
        break;
    default:
        break;
    }
}

void CustomerWindow::StopVideo()
{
    // The video window forgets the player first, so its resize handler cannot reach a released
    // player.
    if (m_video)
        static_cast<VideoWindow *>(m_video.data())->player = nullptr;
    if (m_player) {
        // Stops and detaches the video output before the player goes.
        m_player->Shutdown();
        m_player->Release();
        m_player = nullptr;
    }
    m_currentVideo.clear();
    m_playerError = false;
    // The error flag and event counts are reset so the next player starts fresh.
    m_events.clear();
}

void CustomerWindow::CloseSecondScreen()
{
    StopVideo();
    if (m_channel) {
        // The handler is removed before the channel goes, so calls from the page no longer reach
        // this window.
        m_channel->setMethodCallHandler({});
        m_channel.reset();
    }
    // The page goes, then its engine; then the window with the video window.
    m_viewController.reset();
    // Deleting the top window also deletes the video window, its child; the pointers are then
    // cleared explicitly.
    delete m_top.data();
    m_top.clear();
    m_video.clear();
    m_monitor.clear();
    m_screen.clear();
}

// Closes when the removed screen is the one recorded at creation or the one the window now sits
// on; a null screen is ignored.
void CustomerWindow::onScreenRemoved(QScreen *screen)
{
    // Left on its own, the window would drop onto the attendant's screen.
    if (m_top && screen && (screen == m_screen || m_top->screen() == screen))
        CloseSecondScreen();
}
