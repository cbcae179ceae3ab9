// The player of mfplay.h over Qt Multimedia, built as the module the host loads on first use.

#include "mfplay/module.h"

#include <QAudioOutput>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace mfplay {

namespace {

// Players built and not yet destroyed in this module: the constructor adds one and the destructor
// takes one away.
int g_live = 0;

class Player final : public QObject, public IMFPMediaPlayer
{
public:
    Player(const QString &path, IMFPMediaPlayerCallback *callback, QWidget *window)
        : m_callback(callback), m_window(window)
    {
        ++g_live;
        // The sink and media player are children of this object, so the QObject base deletes them
        // after ~Player has run detach().
        m_sink = new QVideoSink(this);
        m_media = new QMediaPlayer(this);
        m_media->setVideoSink(m_sink);
        // The customer hears nothing: no audio output is attached.
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // Each new frame replaces the last one kept; update() only schedules a paint, which
            // eventFilter draws.
            m_frame = frame.toImage();
            if (m_window)
                m_window->update();
        });
        connect(m_media, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // The item-set event is sent only on the first LoadedMedia, while each EndOfMedia
            // sends another playback-ended event.
            if (status == QMediaPlayer::LoadedMedia && !m_itemSet) {
                m_itemSet = true;
                post(MFP_EVENT_TYPE_MEDIAITEM_SET, win32::S_OK);
            } else if (status == QMediaPlayer::EndOfMedia) {
                post(MFP_EVENT_TYPE_PLAYBACK_ENDED, win32::S_OK);
            } else if (status == QMediaPlayer::InvalidMedia) {
                failed();
            }
        });
        // One bad file can bring both an InvalidMedia status and an error signal; failed() lets
        // only the first reach the callback.
        connect(m_media, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &) {
            if (error != QMediaPlayer::NoError)
                failed();
        });
        if (m_window)
            m_window->installEventFilter(this);
        // The source is set after every connection is made, so the status changes from loading
        // reach the handlers above.
        m_media->setSource(QUrl::fromLocalFile(path));
    }

    ~Player() override
    {
        detach();
        --g_live;
    }

    HRESULT Play() override
    {
        if (m_shutdown)
            return win32::E_FAIL;
        m_media->play();
        return win32::S_OK;
    }
    HRESULT Pause() override
    {
        if (m_shutdown)
            return win32::E_FAIL;
        m_media->pause();
        return win32::S_OK;
    }
    // Positions come in 100-nanosecond units and QMediaPlayer takes milliseconds: 50,000,000
    // becomes 5,000 ms, and any remainder under a millisecond is dropped. After shutdown this
    // returns E_INVALIDARG.
    HRESULT SetPosition(MFP_POSITION_TYPE type, qint64 position) override
    {
        if (m_shutdown || type != MFP_POSITIONTYPE_100NS)
            return win32::E_INVALIDARG;
        m_media->setPosition(position / 10000);
        return win32::S_OK;
    }
    HRESULT UpdateVideo() override
    {
        if (m_window)
            m_window->update();
        return win32::S_OK;
    }
    HRESULT Shutdown() override
    {
        detach();
        return win32::S_OK;
    }
    // The count starts at 1 and nothing here raises it, so the first Release frees the player.
    quint32 Release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return m_refs;
    }

protected:
    // The player draws into its window as the native one does: the newest frame, scaled to fit,
    // on black.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the window paint as usual: for other objects or events, after
        // shutdown, or before the first frame.
        if (watched != m_window || event->type() != QEvent::Paint || m_shutdown || m_frame.isNull())
            return false;
        QPainter painter(m_window);
        painter.fillRect(m_window->rect(), Qt::black);
        // Example: a 1920x1080 frame in an 800x600 window scales to 800x450 and is placed at (0,
        // 75), with black bands above and below.
        const QSize size = m_frame.size().scaled(m_window->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((m_window->width() - size.width()) / 2, (m_window->height() - size.height()) / 2), size);
        painter.drawImage(target, m_frame);
        return true;
    }

private:
    void failed()
    {
        if (m_errorSent)
            return;
        m_errorSent = true;
        post(MFP_EVENT_TYPE_ERROR, win32::E_FAIL);
    }

    // Events pass through the event loop, never straight to the callback. The QPointer drops an
    // event whose player was freed in the meantime, and shutdown is checked both when posting and
    // when delivering.
    void post(MFP_EVENT_TYPE type, HRESULT hr)
    {
        if (m_shutdown)
            return;
        QPointer<Player> self(this);
        QMetaObject::invokeMethod(this, [self, type, hr] {
            if (!self || self->m_shutdown || !self->m_callback)
                return;
            MFP_EVENT_HEADER header{type, hr, self.data()};
            self->m_callback->OnMediaPlayerEvent(&header);
        }, Qt::QueuedConnection);
    }

    // Stop first, then take the sink away, before anything is deleted.
    void detach()
    {
        // Shutdown followed by Release runs this twice, and the flag makes the second run do
        // nothing.
        if (m_shutdown)
            return;
        m_shutdown = true;
        m_media->stop();
        m_media->setVideoSink(nullptr);
        if (m_window) {
            m_window->removeEventFilter(this);
            // After the filter is removed, the repaint shows the window's own background instead
            // of the last frame.
            m_window->update();
        }
        m_frame = QImage();
    }

    IMFPMediaPlayerCallback *m_callback;
    QPointer<QWidget> m_window;
    QVideoSink *m_sink = nullptr;
    QMediaPlayer *m_media = nullptr;
    QImage m_frame;
    quint32 m_refs = 1;
    bool m_itemSet = false;
    bool m_errorSent = false;
    bool m_shutdown = false;
};

} // namespace

} // namespace mfplay

// The module's entry points (module.h); the only symbols it exports.
extern "C" Q_DECL_EXPORT mfplay::IMFPMediaPlayer *quillo_mfplay_create_v1(const QString &absolutePath,
                                                                         mfplay::IMFPMediaPlayerCallback *callback,
                                                                         QWidget *window)
{
    // The caller owns the returned player and frees it with Release.
    return new mfplay::Player(absolutePath, callback, window);
}

extern "C" Q_DECL_EXPORT int quillo_mfplay_live_v1()
{
    return mfplay::g_live;
}
