#pragma once
// The NFC reader over PC/SC (pcscd and a contactless reader): available when a PC/SC context can
// be had and at least one reader is attached. A poll asks the readers' status without waiting
// (time-out 0) every 250 ms on the application clock, so the UI thread never blocks on the
// reader; a card that appears is asked its UID with the APDU FF CA 00 00 00. A card is reported
// once per presentation: it must leave the reader before it is read again.

#include "platform/nfc_reader/nfc_reader.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace platform::nfc {

class PcscNfcReader : public NfcReader
{
public:
    PcscNfcReader();
    ~PcscNfcReader() override;

    QCoro::Task<QVariant> isAvailable() override;
    QCoro::Task<QVariant> poll(int handle, qint64 timeoutMillis) override;
    QCoro::Task<> release(int handle) override;

    // The command that asks a contactless card for its UID.
    static QByteArray uidCommand() { return QByteArray::fromHex("FFCA000000"); }
    // The UID in the card's answer to uidCommand(): the bytes before the status word 90 00, as
    // upper-case hex. None for any other status or when no UID byte precedes it.
    static std::optional<QString> uidFromResponse(const QByteArray &response);

    // Milliseconds between two status passes of a poll.
    static constexpr qint64 kPassMillis = 250;

private:
    struct State;
    struct Pending
    {
        int handle = 0;
        std::optional<QString> failure;
    };

    bool ensureContext();
    void dropContext();
    // One status pass: the UID of a card newly on a reader, if any. Throws when the readers are gone.
    std::optional<QString> readNewTag();

    std::unique_ptr<State> m_state;
    std::shared_ptr<Pending> m_pending;
    QSet<QString> m_reported;
};

} // namespace platform::nfc
