#pragma once
// A stand-in for the simple media player the customer window is written against: a player made
// for one file and one window, with play, pause, seek to a position in 100-nanosecond units,
// "update the video" and shutdown, reporting its events to a callback object. Underneath,
// QMediaPlayer decodes into a QVideoSink and the newest frame is painted into the given window
// (a plain widget: it shows in grab(), which a QVideoWidget offscreen does not).
//
// Events reach the callback from the event loop, never from inside a call on the player, so the
// callback may shut the player down. Only the three events the customer window handles are sent.
//
// The player itself lives in a module of its own (libquillo-mfplay.so, see module.h), loaded by
// the first player made: the program starts without Qt Multimedia and the two dozen libraries it
// brings (sound server, codecs), which only a customer window that plays a video needs.

#include "win32/com.h"

#include <QUuid>

class QWidget;

namespace mfplay {

using win32::HRESULT;
using REFIID = const QUuid &;
using HWND = QWidget *;
using BOOL = int;

// Interface ids of this stand-in (its own values).
inline const QUuid IID_IUnknown{QStringLiteral("{6f1c0a52-3b7e-4c1d-9a55-2f0d8e4b7a01}")};
inline const QUuid IID_IMFPMediaPlayerCallback{QStringLiteral("{6f1c0a52-3b7e-4c1d-9a55-2f0d8e4b7a02}")};

enum MFP_EVENT_TYPE {
    MFP_EVENT_TYPE_PLAY = 0,
    MFP_EVENT_TYPE_PAUSE = 1,
    MFP_EVENT_TYPE_STOP = 2,
    MFP_EVENT_TYPE_POSITION_SET = 3,
    MFP_EVENT_TYPE_RATE_SET = 4,
    MFP_EVENT_TYPE_MEDIAITEM_CREATED = 5,
    MFP_EVENT_TYPE_MEDIAITEM_SET = 6,
    MFP_EVENT_TYPE_FRAME_STEP = 7,
    MFP_EVENT_TYPE_MEDIAITEM_CLEARED = 8,
    MFP_EVENT_TYPE_MF = 9,
    MFP_EVENT_TYPE_ERROR = 10,
    MFP_EVENT_TYPE_PLAYBACK_ENDED = 11,
    MFP_EVENT_TYPE_ACQUIRE_USER_CREDENTIAL = 12,
};

enum MFP_CREATION_OPTIONS { MFP_OPTION_NONE = 0 };

// The one position type the window uses.
enum MFP_POSITION_TYPE { MFP_POSITIONTYPE_100NS = 0 };

class IMFPMediaPlayer;

struct MFP_EVENT_HEADER
{
    MFP_EVENT_TYPE eEventType;
    HRESULT hrEvent;
    IMFPMediaPlayer *pMediaPlayer;
};

class IMFPMediaPlayerCallback
{
public:
    virtual HRESULT QueryInterface(REFIID riid, void **object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;
    virtual void OnMediaPlayerEvent(MFP_EVENT_HEADER *event) = 0;

protected:
    ~IMFPMediaPlayerCallback() = default;
};

class IMFPMediaPlayer
{
public:
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT SetPosition(MFP_POSITION_TYPE type, qint64 position) = 0;
    virtual HRESULT UpdateVideo() = 0;
    // Stops playback, detaches the video output and sends no further events.
    virtual HRESULT Shutdown() = 0;
    // The player is freed when its count reaches 0 (it starts at 1).
    virtual quint32 Release() = 0;

protected:
    virtual ~IMFPMediaPlayer() = default;
};

// Where the player's module is looked for: the program's folder unless set (the customer window
// sets the folder it was given).
void SetModuleFolder(const QString &folder);

// A player for the local file `path` (never a URL) drawing into `window`. Fails, with no player,
// when `path` names no readable file, or when the player's module cannot be loaded (a line on
// stderr says why); a file that cannot be decoded gives a player that reports
// MFP_EVENT_TYPE_ERROR instead.
HRESULT MFPCreateMediaPlayer(const QString &path, BOOL startPlayback, MFP_CREATION_OPTIONS options,
                             IMFPMediaPlayerCallback *callback, HWND window, IMFPMediaPlayer **player);

// Players alive now (tests of leaks); 0 while the module is not loaded.
int LivePlayers();

} // namespace mfplay
