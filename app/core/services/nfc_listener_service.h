#pragma once
// The NFC listener: while NFC is enabled it polls the reader in the background for the whole run
// and opens the comanda linked to a presented tag, as a scanned comanda card would; an unlinked
// tag gets a notice. It rests while the settings are open (configAberta, set by the settings
// menu) or a scan is being handled (`modal`), and leaves two seconds between tags.

#include "platform/modal_context.h"

#include "mapClass/comanda.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class NfcListenerService
{
public:
    // Starts the loop unless it is already running, and returns at once.
    static void start();

    static inline bool started = false;
    // Monotonic milliseconds (application clock) before which no new poll starts.
    static inline std::optional<qint64> debounceUntil;
    // Set while the settings menu or a screen above it is open: the listener then starts no poll
    // and drops a tag a running poll reads, so a tag shown there opens no comanda.
    static inline bool configAberta = false;

    // Handles one tag: opens its comanda, or shows the unlinked-tag notice.
    static QCoro::Task<> _processNfcScan(QString tagId);

    // Ends the loop at its next wait and forgets it was started. For tests.
    static void stopForTests();

private:
    NfcListenerService() = delete;
    static QCoro::Task<> loop(int generation);
    static QCoro::Task<> _showUnlinkedTagDialog(std::shared_ptr<platform::ModalContext> context);
    // Opens the tag's comanda through the one opener (no range check on this path); prints its
    // kitchen order when its product screen is popped back.
    static QCoro::Task<> _doNavigate(std::shared_ptr<platform::ModalContext> context, std::shared_ptr<const Comanda> record);
    static inline int s_generation = 0;
};
