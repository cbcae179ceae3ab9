#pragma once
// The customer window: a borderless window on a monitor other than the primary one, running a
// second engine on the application's "secondScreenMain" (the customer page) under a looping
// video that leaves a strip along the right edge uncovered. The application drives it through
// the "bizerba" channel; the host talks to the page on the second engine's "second_screen".
//
// SecondScreen is what the channel and the shutdown see; UnavailableSecondScreen answers for a
// host without the window (every method not available, which the channel answers as
// not-implemented).

#include "mfplay/mfplay.h"
#include "win32/monitors.h"

#include <engine/methodchannel.h>
#include <engine/value.h>

#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>

namespace engine {
class ViewController;
}
class QObject;
class QScreen;
class QWidget;

class SecondScreen
{
public:
    virtual ~SecondScreen() = default;
    // Each gives false when the customer window is not available on this machine.
    virtual bool GetSecondScreenConfig(engine::Value *config) = 0;
    virtual bool SetSecondScreenConfig(const engine::Value &arguments) = 0;
    virtual bool ApplySecondScreen(bool bizerbaMode) = 0;
    virtual bool SwitchToVideo() = 0;
    virtual bool SwitchToConsumidos(const engine::Value &payload) = 0;
    // At exit, after the message loop.
    virtual void CloseSecondScreen() = 0;
};

class UnavailableSecondScreen final : public SecondScreen
{
public:
    bool GetSecondScreenConfig(engine::Value *) override { return false; }
    bool SetSecondScreenConfig(const engine::Value &) override { return false; }
    bool ApplySecondScreen(bool) override { return false; }
    bool SwitchToVideo() override { return false; }
    bool SwitchToConsumidos(const engine::Value &) override { return false; }
    void CloseSecondScreen() override {}
};

// The customer window of this host. One per process (the player callback reaches it); it must be
// closed, or destroyed, before the QApplication ends.
class CustomerWindow final : public SecondScreen
{
public:
    // `executableDir` holds the "data" folder with the application library.
    explicit CustomerWindow(QString executableDir);
    ~CustomerWindow() override;
    Q_DISABLE_COPY_MOVE(CustomerWindow)

    static inline const QString ChannelName = QStringLiteral("second_screen");
    static constexpr int StripWidth = 220; // logical pixels

    bool GetSecondScreenConfig(engine::Value *config) override;
    bool SetSecondScreenConfig(const engine::Value &arguments) override;
    bool ApplySecondScreen(bool bizerbaMode) override;
    bool SwitchToVideo() override;
    bool SwitchToConsumidos(const engine::Value &payload) override;
    void CloseSecondScreen() override;

    bool CreateSecondScreenWindow(const MonitorEntry &monitor);
    void LayoutSecondScreen();
    void UpdateSecondScreenVisibility();
    void StopVideo();
    void InvokeOnSecondScreen(const QString &method, const engine::Value &value);
    engine::Value ReadyReply() const;

    // What the window is doing, for tests and the demo.
    QWidget *topWindow() const { return m_top.data(); }
    QWidget *videoWindow() const { return m_video.data(); }
    engine::ViewController *viewController() const { return m_viewController.get(); }
    mfplay::IMFPMediaPlayer *player() const { return m_player; }
    bool playerError() const { return m_playerError; }
    bool videoMode() const { return m_videoMode; }
    const QString &currentMonitor() const { return m_monitor; }
    const QString &currentVideo() const { return m_currentVideo; }
    int playerEvents(mfplay::MFP_EVENT_TYPE type) const { return m_events.value(type); }

    void OnMediaPlayerEvent(mfplay::MFP_EVENT_HEADER *event);

private:
    void onScreenRemoved(QScreen *screen);

    QString m_executableDir;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_video;
    std::unique_ptr<engine::ViewController> m_viewController;
    std::unique_ptr<engine::MethodChannel> m_channel;
    QString m_monitor;
    QPointer<QScreen> m_screen;
    mfplay::IMFPMediaPlayer *m_player = nullptr;
    QString m_currentVideo;
    bool m_playerError = false;
    bool m_videoMode = true;
    engine::Value m_lastPayload;
    QHash<int, int> m_events;
    std::unique_ptr<QObject> m_watcher; // screen removals
};
