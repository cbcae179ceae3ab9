#pragma once
// What the engine gives the application when it starts one of its entry points: the engine's
// messenger, the folder of the bundled assets and the entry's arguments. The entry makes one
// context per engine and keeps it for the engine's life; the method channels to the host
// ("bizerba", the customer screen's "second_screen") and to the device services ("pos_printer")
// are made from it, on that engine's messenger.
//
// The main window's context is the process-wide one (mainEngine()), for services that have no
// screen to start from. The customer window runs a second engine in the same process with the
// same library: it gets a context of its own, which it does not register, and its page learns
// what to show only through its own channel, never from the main engine's statics.
//
// Widget-free.

#include <engine/entry.h>
#include <engine/methodchannel.h>

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>

namespace platform {

class AppContext
{
public:
    AppContext(engine::BinaryMessenger *messenger, QString assetsPath, QStringList arguments = {});
    explicit AppContext(const engine::EntryContext &entry);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The channel names of this system.
    static inline const QString bizerbaChannel = QStringLiteral("bizerba");
    static inline const QString posPrinterChannel = QStringLiteral("pos_printer");
    static inline const QString secondScreenChannel = QStringLiteral("second_screen");

    // The engine's side of its channels; null outside an engine (then every call made on a
    // channel of this context answers not-implemented).
    engine::BinaryMessenger *messenger() const { return m_messenger; }
    const QString &assetsPath() const { return m_assetsPath; }
    const QStringList &arguments() const { return m_arguments; }
    // The engine's first frame, for a first page that must hold it back; null outside an engine.
    engine::FirstFrame *firstFrame() const { return m_firstFrame; }

    // A method channel called `name` on this engine's messenger.
    engine::MethodChannel channel(const QString &name) const { return engine::MethodChannel(m_messenger, name); }

    // The full path of a bundled asset named as the screens name it, from the application's
    // root: "assets/imgs/back.png" inside this context's assets folder, "images/ok.png" in the
    // folder beside it. Without a folder: the fallback folder, if one was set
    // (see setFallbackAssetsPath), else the name unchanged.
    QString assetPath(const QString &name) const;

    // A widget-free object that lives as long as this engine, one of each type, made on first use
    // (the order being taken is one: each engine has its own).
    template<typename T>
    T &part()
    {
        std::shared_ptr<void> &slot = m_parts[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    // The main window's context: the one the default entry made. Null before it, in tests that
    // build screens without an entry, and once that context is gone.
    static AppContext *mainEngine();
    void makeMainEngine();

    // The assets folder used when there is no context or it has no folder: for tests and tools
    // that build screens straight from the source tree. Empty by default.
    static void setFallbackAssetsPath(const QString &path);

private:
    engine::BinaryMessenger *m_messenger;
    QString m_assetsPath;
    QStringList m_arguments;
    engine::FirstFrame *m_firstFrame = nullptr;
    std::map<std::type_index, std::shared_ptr<void>> m_parts;
};

// assetPath() of the main window's context, or of the fallback folder when there is none.
QString assetPath(const QString &name);

} // namespace platform
