// Fuzz target of the NFC reader's answers: any bytes as a card's answer to the UID command, and,
// read as JSON, as the loose value a reader hands back for a poll or an availability check. A UID
// is exactly the bytes before the status word 90 00, in upper-case hex; a tag answer that is no
// map with a text "id" reads as the id "-1"; only a true boolean means available.
//
// The normal build replays the seeds in fuzz-seeds/nfc; with clang and -DQUILLO_FUZZ=ON it is
// also a libFuzzer program (`fuzz_nfc_answer tests/scan/fuzz-seeds/nfc -max_total_time=60`).

#include "platform/nfc_reader/nfc_reader.h"
#include "platform/nfc_reader/pcsc_nfc_reader.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QVariant>
#include <cstdint>
#include <cstdio>

using platform::nfc::NfcHandle;
using platform::nfc::PcscNfcReader;

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_nfc_answer: %s\n", what);
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<QString> uid = PcscNfcReader::uidFromResponse(bytes);
    const bool answered = bytes.size() >= 3 && bytes.endsWith(QByteArray::fromHex("9000"));
    if (uid.has_value() != answered)
        fault(answered ? "a card's UID was not read" : "a UID read from a refusal");
    if (uid) {
        static const QRegularExpression upperHex(QStringLiteral("^([0-9A-F]{2})+$"));
        if (!upperHex.match(*uid).hasMatch() || QByteArray::fromHex(uid->toLatin1()) + QByteArray::fromHex("9000") != bytes)
            fault("a UID that is not the card's bytes in upper-case hex");
    }

    const QVariant answer = QJsonDocument::fromJson(bytes).toVariant();
    for (const QVariant &value : {answer, QVariant(bytes), QVariant(QString::fromUtf8(bytes))}) {
        const QString id = NfcHandle::readTag(value).id;
        const QVariant given = value.typeId() == QMetaType::QVariantMap ? value.toMap().value(QStringLiteral("id")) : QVariant();
        const QString expected = given.typeId() == QMetaType::QString ? given.toString() : QStringLiteral("-1");
        if (id != expected)
            fault("a tag answer read otherwise than given");
        if (NfcHandle::readAvailable(value) != (value.typeId() == QMetaType::Bool && value.toBool()))
            fault("availability read from what is no true boolean");
    }
    return 0;
}
