/*
 * Keeps the process's one NfcReader in a function-local static slot and gives each NfcHandle its
 * own number from a counter starting at 1. A handle fetches the current reader on every call, so a
 * reader installed after the handle was made is still the one used. The reader's answers are read
 * leniently: availability needs a real boolean true, and a tag needs a map whose "id" is text,
 * otherwise the id is "-1".
 */
#include "platform/nfc_reader/nfc_reader.h"

#include "platform/console.h"
#include "platform/errors.h"

namespace platform::nfc {

namespace {

class NoReader : public NfcReader
{
public:
    QCoro::Task<QVariant> isAvailable() override { co_return QVariant(false); }
    QCoro::Task<QVariant> poll(int, qint64) override
    {
        throw NotImplementedError(QStringLiteral("NFC não disponível neste terminal"));
        co_return QVariant();
    }
    QCoro::Task<> release(int) override { co_return; }
};

std::shared_ptr<NfcReader> &slot()
{
    static std::shared_ptr<NfcReader> reader;
    return reader;
}

int nextHandle()
{
    static int next = 0;
    return ++next;
}

} // namespace

void NfcReader::install(std::shared_ptr<NfcReader> reader)
{
    slot() = std::move(reader);
}

std::shared_ptr<NfcReader> NfcReader::current()
{
    // Filled on first use with a reader that reports false and whose poll throws
    // NotImplementedError.
    if (!slot())
        slot() = std::make_shared<NoReader>();
    return slot();
}

NfcHandle::NfcHandle()
    : m_id(nextHandle())
{
}

bool NfcHandle::readAvailable(const QVariant &answer)
{
    // A text "true" or the number 1 gives false: only a boolean value counts.
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

NfcTag NfcHandle::readTag(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap) {
        console(QStringLiteral("[NFC] resposta do leitor não é um mapa: ") + QString::fromLatin1(answer.typeName() ? answer.typeName() : "null"));
        return {QStringLiteral("-1")};
    }
    const QVariant id = answer.toMap().value(QStringLiteral("id"));
    // A missing "id" gives an invalid QVariant here and so takes this branch too.
    if (id.typeId() != QMetaType::QString) {
        console(QStringLiteral("[NFC] resposta do leitor sem \"id\" de texto"));
        return {QStringLiteral("-1")};
    }
    return {id.toString()};
}

QCoro::Task<bool> NfcHandle::isAvailable()
{
    const auto reader = NfcReader::current();
    const QVariant answer = co_await reader->isAvailable();
    co_return readAvailable(answer);
}

QCoro::Task<NfcTag> NfcHandle::poll(qint64 timeoutMillis)
{
    const auto reader = NfcReader::current();
    const QVariant answer = co_await reader->poll(m_id, timeoutMillis);
    co_return readTag(answer);
}

QCoro::Task<> NfcHandle::release()
{
    const auto reader = NfcReader::current();
    co_await reader->release(m_id);
}

} // namespace platform::nfc
