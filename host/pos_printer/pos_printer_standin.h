#pragma once
// The device services of a POS terminal, as far as this machine can offer them: it lists one
// printer of each kind and "prints" a receipt by writing its text to
// <spool>/recibo-NNNN-<kind>.txt, atomically. The fingerprint methods stay not implemented.
//
// A script in the spool folder, "pos_printer.json", read again at every call, changes the
// answers: {"printers": <sent as given>, "errors": {"<method>": {"code": "...", "message": "..."}},
// "notImplemented": ["<method>", ...]}. A script that cannot be read is reported once per call
// and ignored.

#include <engine/entry.h>
#include <engine/methodcall.h>
#include <engine/methodchannel.h>

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace pos_printer {

inline constexpr const char *kSpoolVariable = "QUILLO_POS_SPOOL_DIR";
inline const QString kChannel = QStringLiteral("pos_printer");

class StandIn : public std::enable_shared_from_this<StandIn>
{
public:
    // Answers the channel on `messenger` (the host end of an engine), writing into `spoolDir`.
    // The messenger keeps the stand-in alive; the pointer returned is for tests.
    static std::shared_ptr<StandIn> install(engine::BinaryMessenger *messenger, const QString &spoolDir);
    // Installs it when QUILLO_POS_SPOOL_DIR names an existing folder; otherwise nothing answers
    // the channel and every call is not implemented, as on a machine without device services.
    static std::shared_ptr<StandIn> installFromEnvironment(engine::BinaryMessenger *messenger);

    QString spoolDir() const { return m_spoolDir; }

    // For tests: while holding, calls wait unanswered until releaseHeld().
    void setHolding(bool holding) { m_holding = holding; }
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    StandIn(QString spoolDir, engine::BinaryMessenger *messenger);

private:
    void handle(const engine::MethodCall &call, engine::MethodReply reply);
    void print(const engine::MethodCall &call, const engine::MethodReply &reply);

    QString m_spoolDir;
    engine::BinaryMessenger *m_messenger;
    bool m_holding = false;
    std::vector<std::pair<engine::MethodCall, engine::MethodReply>> m_held;
};

} // namespace pos_printer
