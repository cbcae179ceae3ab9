#pragma once
// The boundary between the host program and the application library. Both sides compile this
// header; neither links against the other. Only plain Qt types and abstract classes cross it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace engine {

// One end of an engine's byte channels. Messages are opaque bytes; the method-channel layer
// encodes and decodes them with the standard codec.
class BinaryMessenger
{
public:
    using Reply = std::function<void(const QByteArray &reply)>;
    using Handler = std::function<void(const QByteArray &message, Reply reply)>;

    virtual ~BinaryMessenger() = default;

    // Sends a message to the handler registered on the other end. `reply` is called exactly once,
    // later on the event loop, with the handler's answer; an empty answer means that nobody
    // handles the channel (not implemented).
    virtual void send(const QString &channel, const QByteArray &message, Reply reply) = 0;

    // Installs (or, with an empty handler, removes) the handler for messages arriving on `channel`.
    virtual void setMessageHandler(const QString &channel, Handler handler) = 0;
};

// The engine's first frame. The host shows nothing of the view before it, as a window without a
// background brush shows nothing before its view draws. The frame is due once the entry point has
// returned and nothing holds it back: an application with work that must come before its first
// paint (on one thread the paint would go first) holds it and lets it go when that work is out.
class FirstFrame
{
public:
    virtual ~FirstFrame() = default;
    virtual void hold() = 0;    // one more hold
    virtual void release() = 0; // one hold fewer; a release without a hold does nothing
};

// What an entry point of the application receives from the engine that starts it.
struct EntryContext
{
    QStringList arguments;          // entry-point arguments, unchanged
    QString assetsPath;             // folder holding the application's assets
    QWidget *view = nullptr;        // the engine's view; the application fills it
    BinaryMessenger *messenger = nullptr; // application side of the engine's channels
    FirstFrame *firstFrame = nullptr;     // the view's first frame; lives as long as the engine
};

// An entry point returns 0 when it started; anything else means it could not.
using EntryFunction = int (*)(const EntryContext *context);

// Symbol under which the entry point called `name` is exported by the application library.
inline QByteArray entrySymbol(const QString &name)
{
    return QByteArrayLiteral("quillo_entry_") + name.toUtf8();
}

} // namespace engine

#define QUILLO_ENTRY_POINT extern "C" __attribute__((visibility("default")))
