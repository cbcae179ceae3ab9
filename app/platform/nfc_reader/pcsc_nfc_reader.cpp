/*
 * Reads tag UIDs through PC/SC. A context is opened on demand and dropped after failures. Each
 * pass reads every attached reader's state without waiting, connects to a card newly present,
 * sends uidCommand and turns the bytes before the two status bytes into upper-case hex. A poll
 * repeats passes every kPassMillis until it gets a UID, reaches its deadline on the monotonic
 * clock, or finds a failure text set by a newer poll or by release. m_reported marks readers whose
 * present card was already read, so a card left in place is read once.
 */
#include "platform/nfc_reader/pcsc_nfc_reader.h"

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <winscard.h>

#include <QVariantMap>
#include <vector>

namespace platform::nfc {

struct PcscNfcReader::State
{
    SCARDCONTEXT context = 0;
    bool hasContext = false;
};

namespace {

QString pcscError(LONG code)
{
    return QString::fromUtf8(pcsc_stringify_error(code));
}

// The reader names of the context; empty when none is attached.
QStringList listReaders(SCARDCONTEXT context, LONG *result)
{
    DWORD size = 0;
    *result = SCardListReaders(context, nullptr, nullptr, &size);
    // A failure, or a size of 0 when no reader is attached, gives an empty list and leaves the
    // code in *result for the caller.
    if (*result != SCARD_S_SUCCESS || size == 0)
        return {};
    std::vector<char> names(size);
    *result = SCardListReaders(context, nullptr, names.data(), &size);
    if (*result != SCARD_S_SUCCESS)
        return {};
    QStringList out;
    // A multi-string: names separated by NUL, ended by an empty one.
    for (const char *name = names.data(); name < names.data() + size && *name; name += qstrlen(name) + 1)
        out << QString::fromUtf8(name);
    return out;
}

} // namespace

PcscNfcReader::PcscNfcReader()
    : m_state(std::make_unique<State>())
{
}

PcscNfcReader::~PcscNfcReader()
{
    dropContext();
}

std::optional<QString> PcscNfcReader::uidFromResponse(const QByteArray &response)
{
    // Needs at least one byte before the trailing 90 00; for example 04 A1 B2 C3 90 00 gives
    // "04A1B2C3".
    if (response.size() < 3 || quint8(response.at(response.size() - 2)) != 0x90 || quint8(response.back()) != 0x00)
        return std::nullopt;
    return QString::fromLatin1(response.left(response.size() - 2).toHex()).toUpper();
}

bool PcscNfcReader::ensureContext()
{
    // A context the service no longer accepts is released and a new one established; if that
    // fails, hasContext stays false.
    if (m_state->hasContext && SCardIsValidContext(m_state->context) == SCARD_S_SUCCESS)
        return true;
    dropContext();
    const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m_state->context);
    m_state->hasContext = result == SCARD_S_SUCCESS;
    return m_state->hasContext;
}

void PcscNfcReader::dropContext()
{
    if (m_state->hasContext)
        SCardReleaseContext(m_state->context);
    m_state->hasContext = false;
    // A new context has read no card yet, so every present card counts as new again.
    m_reported.clear();
}

QCoro::Task<QVariant> PcscNfcReader::isAvailable()
{
    LONG result = SCARD_S_SUCCESS;
    const bool available = ensureContext() && !listReaders(m_state->context, &result).isEmpty();
    co_return QVariant(available);
}

std::optional<QString> PcscNfcReader::readNewTag()
{
    if (!ensureContext())
        throw NotImplementedError(QStringLiteral("NFC não disponível neste terminal"));
    LONG result = SCARD_S_SUCCESS;
    const QStringList names = listReaders(m_state->context, &result);
    if (names.isEmpty()) {
        // Having no readers attached is a normal state; any other listing failure drops the
        // context so the next pass establishes a new one.
        if (result != SCARD_S_SUCCESS && result != SCARD_E_NO_READERS_AVAILABLE)
            dropContext();
        throw ChannelError(QStringLiteral("nfc"), QStringLiteral("leitor NFC desconectado"));
    }
    std::vector<QByteArray> encoded;
    std::vector<SCARD_READERSTATE> states(names.size());
    encoded.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        encoded.push_back(names.at(i).toUtf8());
        // UNAWARE asks for the current state with no prior one; encoded keeps each UTF-8 name
        // alive while szReader points into it.
        states[i] = {};
        states[i].szReader = encoded.back().constData();
        states[i].dwCurrentState = SCARD_STATE_UNAWARE;
    }
    // Time-out 0: the current state at once, never a wait on the UI thread.
    result = SCardGetStatusChange(m_state->context, 0, states.data(), DWORD(states.size()));
    if (result != SCARD_S_SUCCESS && result != SCARD_E_TIMEOUT) {
        dropContext();
        throw ChannelError(QStringLiteral("nfc"), pcscError(result));
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const DWORD state = states[i].dwEventState;
        // An empty reader or a mute card clears the mark, so the next card placed there is read.
        if (!(state & SCARD_STATE_PRESENT) || (state & SCARD_STATE_MUTE)) {
            m_reported.remove(name);
            continue;
        }
        if (m_reported.contains(name))
            continue;
        // Read once per presentation, even when the answer is no UID.
        m_reported.insert(name);
        SCARDHANDLE card = 0;
        DWORD protocol = 0;
        result = SCardConnect(m_state->context, encoded[i].constData(), SCARD_SHARE_SHARED,
                              SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
        if (result != SCARD_S_SUCCESS) {
            console(QStringLiteral("[NFC] cartão sem conexão: ") + pcscError(result));
            continue;
        }
        const QByteArray command = uidCommand();
        // Room for up to 256 data bytes plus the two status bytes.
        BYTE answer[258];
        DWORD answerSize = sizeof(answer);
        result = SCardTransmit(card, protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1,
                               reinterpret_cast<const BYTE *>(command.constData()), DWORD(command.size()), nullptr, answer,
                               &answerSize);
        SCardDisconnect(card, SCARD_LEAVE_CARD);
        if (result != SCARD_S_SUCCESS) {
            console(QStringLiteral("[NFC] cartão não respondeu: ") + pcscError(result));
            continue;
        }
        const QByteArray response(reinterpret_cast<const char *>(answer), qsizetype(answerSize));
        if (const std::optional<QString> uid = uidFromResponse(response))
            return uid;
        console(QStringLiteral("[NFC] cartão sem UID: ") + QString::fromLatin1(response.toHex(' ')));
    }
    return std::nullopt;
}

QCoro::Task<QVariant> PcscNfcReader::poll(int handle, qint64 timeoutMillis)
{
    // The replaced poll sees this text only at its next pass, after its delay, and throws then.
    if (m_pending)
        m_pending->failure = QStringLiteral("leitura substituída por outra");
    auto pending = std::make_shared<Pending>();
    pending->handle = handle;
    m_pending = pending;
    const qint64 deadline = Clock::instance().monotonicMillis() + timeoutMillis;
    // Clears the slot only while this poll still owns it, so a newer poll's entry survives.
    const auto done = [this, pending] {
        if (m_pending == pending)
            m_pending.reset();
    };
    for (;;) {
        if (pending->failure) {
            done();
            throw ChannelError(QStringLiteral("nfc"), *pending->failure);
        }
        std::optional<QString> uid;
        try {
            uid = readNewTag();
        } catch (...) {
            done();
            throw;
        }
        if (uid) {
            done();
            QVariantMap tag;
            tag.insert(QStringLiteral("id"), *uid);
            const QVariant answer = tag;
            co_return answer;
        }
        if (Clock::instance().monotonicMillis() >= deadline) {
            done();
            throw TimeoutError(QStringLiteral("nenhuma tag no tempo de leitura"));
        }
        // Waits on the event loop between passes; the failure text is checked again at the top of
        // the next one.
        co_await platform::delay(kPassMillis);
    }
}

QCoro::Task<> PcscNfcReader::release(int handle)
{
    if (m_pending && m_pending->handle == handle)
        m_pending->failure = QStringLiteral("leitor liberado");
    co_return;
}

} // namespace platform::nfc
