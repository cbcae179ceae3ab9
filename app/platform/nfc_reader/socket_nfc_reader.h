#pragma once
// The demo's NFC reader: the scripted fake, driven from outside through its control socket
// ("<name>-nfc", see devices/fake_devices): "tap <uid>" presents a tag, "nfc on|off" plugs the
// reader in or out. A tag tapped while no poll waits stays on the reader for the next poll.

#include "platform/nfc_reader/fake_nfc_reader.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform::nfc {

class SocketNfcReader : public FakeNfcReader
{
public:
    // Listens on "<name>-nfc"; without the socket it still works as a fake nobody drives.
    explicit SocketNfcReader(const QString &name);
    ~SocketNfcReader() override;

    QCoro::Task<QVariant> poll(int handle, qint64 timeoutMillis) override;

    // One control line's words; gives the answer line.
    QString command(const QStringList &words);

private:
    std::unique_ptr<QObject> m_control;
    std::optional<QString> m_onReader;
};

} // namespace platform::nfc
