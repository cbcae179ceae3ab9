#pragma once
// The device services of a POS terminal, as far as this machine can offer them: it lists one
// printer of each kind and "prints" a receipt by writing its text to
// <spool>/recibo-NNNN-<kind>.txt, atomically. With fingerprint fakes (fingerprint_fakes.h) it
// answers the fingerprint methods with them; without, those stay not implemented, and without a
// spool folder so do the printing methods.
//
// A script in the spool folder, "pos_printer.json", read again at every call, changes the
// answers: {"printers": <sent as given>, "errors": {"<method>": {"code": "...", "message": "..."}},
// "notImplemented": ["<method>", ...]}. A script that cannot be read is reported once per call
// and ignored.

#include <engine/entry.h>
#include <engine/methodcall.h>
#include <engine/methodchannel.h>

#include "fingerprint_fakes.h"

#include <QObject>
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
    // Answers the channel on `messenger` (the host end of an engine), writing into `spoolDir`
    // (none: printing is not implemented) and reading fingers with `fingerprints` (none: not
    // implemented). The messenger keeps the stand-in alive; the pointer returned is for tests.
    static std::shared_ptr<StandIn> install(engine::BinaryMessenger *messenger, const QString &spoolDir,
                                            std::shared_ptr<FingerprintFakes> fingerprints = nullptr);
    // Installs it when QUILLO_POS_SPOOL_DIR names an existing folder or QUILLO_FAKE_DEVICES
    // selects the fake devices (their control socket is "<name>-bio"); otherwise nothing answers
    // the channel and every call is not implemented, as on a machine without device services.
    static std::shared_ptr<StandIn> installFromEnvironment(engine::BinaryMessenger *messenger);

    QString spoolDir() const { return m_spoolDir; }
    std::shared_ptr<FingerprintFakes> fingerprints() const { return m_fingerprints; }

    // For tests: while holding, calls wait unanswered until releaseHeld().
    void setHolding(bool holding) { m_holding = holding; }
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    StandIn(QString spoolDir, engine::BinaryMessenger *messenger, std::shared_ptr<FingerprintFakes> fingerprints);
    ~StandIn();

private:
    void handle(const engine::MethodCall &call, engine::MethodReply reply);
    void print(const engine::MethodCall &call, const engine::MethodReply &reply);

    QString m_spoolDir;
    engine::BinaryMessenger *m_messenger;
    std::shared_ptr<FingerprintFakes> m_fingerprints;
    // The control socket of the fingerprint fakes, when the environment selected them.
    std::unique_ptr<QObject> m_control;
    bool m_holding = false;
    std::vector<std::pair<engine::MethodCall, engine::MethodReply>> m_held;
};

} // namespace pos_printer
