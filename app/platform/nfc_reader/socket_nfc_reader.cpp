/*
 * Drives the scripted fake NFC reader from a local control socket. The constructor listens for
 * control lines and hands each line's words to command(), which checks a tap or switches the
 * reader on or off. A tap reaches a waiting poll at once. Otherwise its UID is kept in m_onReader,
 * and the next poll for the pending handle takes it after the fake's poll has registered itself.
 */
#include "platform/nfc_reader/socket_nfc_reader.h"

#include "platform/console.h"

#include <fake_devices/device_control.h>

#include <QRegularExpression>
#include <utility>

namespace platform::nfc {

SocketNfcReader::SocketNfcReader(const QString &name)
{
    // The callback captures this; the server is kept only in m_control, so it lives no longer than
    // the reader.
    auto control = std::make_unique<fake_devices::ControlServer>([this](const QStringList &words) { return command(words); });
    const QString socket = fake_devices::socketName(name, QStringLiteral("nfc"));
    if (control->listen(socket)) {
        console(QStringLiteral("[NFC] leitor simulado em ") + control->fullServerName());
        m_control = std::move(control);
    } else {
        console(QStringLiteral("[NFC] leitor simulado sem controle: %1: %2").arg(socket, control->errorString()));
    }
}

SocketNfcReader::~SocketNfcReader() = default;

QCoro::Task<QVariant> SocketNfcReader::poll(int handle, qint64 timeoutMillis)
{
    // The fake's poll registers itself before its first wait, so the tag can be handed to it now.
    QCoro::Task<QVariant> reading = FakeNfcReader::poll(handle, timeoutMillis);
    // Only the poll registered for the same handle takes the stored tag, and std::exchange clears
    // m_onReader so the tag is read once.
    if (m_onReader && pending() && pendingHandle() == handle)
        tap(*std::exchange(m_onReader, std::nullopt));
    const QVariant answer = co_await std::move(reading);
    co_return answer;
}

QString SocketNfcReader::command(const QStringList &words)
{
    // Two to 32 hex digits in either case; the UID is upper-cased before use, so "a1b2" is
    // reported as "A1B2".
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2,32}$"));
    if (words.size() == 2 && words.at(0) == u"tap") {
        if (!hex.match(words.at(1)).hasMatch())
            return QStringLiteral("erro: tap <uid em hexadecimal>");
        if (!available.toBool())
            return QStringLiteral("erro: leitor NFC desligado (nfc on)");
        const QString uid = words.at(1).toUpper();
        // A false from tap() leaves the UID on the reader, replacing any tag stored there before.
        if (tap(uid))
            return QStringLiteral("ok: tag ") + uid + QStringLiteral(" lida");
        m_onReader = uid;
        return QStringLiteral("ok: tag ") + uid + QStringLiteral(" no leitor, lida na próxima leitura");
    }
    if (words.size() == 2 && words.at(0) == u"nfc" && (words.at(1) == u"on" || words.at(1) == u"off")) {
        available = words.at(1) == u"on";
        if (!available.toBool()) {
            m_onReader.reset();
            fail(QStringLiteral("leitor desconectado"));
        }
        return QStringLiteral("ok");
    }
    return QStringLiteral("erro: tap <uid>, nfc on|off");
}

} // namespace platform::nfc
