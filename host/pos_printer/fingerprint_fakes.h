#pragma once
// Fake fingerprint readers behind the device-services channel: a Control ID iDBio (present or
// not, keeping the templates it is given in its own memory) and a Nitgen whose search memory
// holds only what "biometriaInsertBio" loaded into it since this process started, so a capture
// after a skipped reload fails as it would on the device.
//
// A capture waits for a finger: presentFinger() with an employee code (or "unknown") answers every
// waiting capture with that code when the reader holds a template for it, else "-1". A finger can
// carry the template it matches: then the reader must hold exactly that template under the code
// (a re-enrolled finger is not recognised by a reader still holding the old template). Captures
// can instead be scripted to fail at once or to hang.
//
// Templates never reach the log; only codes and sizes do.

#include <engine/methodcall.h>
#include <engine/methodchannel.h>

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace pos_printer {

class FingerprintFakes
{
public:
    enum class CaptureMode { WaitForFinger, Fail, Hang };

    // Answers the five fingerprint methods; false when `call` is none of them.
    bool handle(const engine::MethodCall &call, engine::MethodReply &reply);

    // A finger on the reader: answers the waiting captures (not hung ones) and gives how many.
    int presentFinger(const QString &code, const std::optional<QString> &fingerprintTemplate = std::nullopt);
    // Plugs or unplugs the iDBio; unplugging fails its waiting captures.
    void setIdbioPresent(bool present);
    bool idbioPresent() const { return m_idbioPresent; }

    // "finger <code>|unknown", "idbio on|off": the answer line of the control socket.
    QString command(const QStringList &words);

    CaptureMode captureMode = CaptureMode::WaitForFinger;
    int waitingCaptures() const { return int(m_waiting.size()); }
    int hungCaptures() const { return int(m_hung.size()); }
    // Every method called, in order (tests).
    QStringList calls;
    const std::map<qint64, QString> &idbioMemory() const { return m_idbio; }
    const std::map<qint64, QString> &nitgenMemory() const { return m_nitgen; }

private:
    struct Waiting
    {
        QString method;
        engine::MethodReply reply;
    };
    void capture(const engine::MethodCall &call, engine::MethodReply &reply);
    void insert(const engine::MethodCall &call, engine::MethodReply &reply);
    QString recognised(const QString &method, const QString &code, const std::optional<QString> &fingerprintTemplate) const;

    bool m_idbioPresent = true;
    std::map<qint64, QString> m_idbio;
    std::map<qint64, QString> m_nitgen;
    std::vector<Waiting> m_waiting;
    std::vector<Waiting> m_hung;
};

} // namespace pos_printer
