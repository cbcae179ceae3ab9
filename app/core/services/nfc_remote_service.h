#pragma once
// The store server's table of NFC tags ("func_GetCmdRfid", "func_PostCmdRfid"), shared by every
// terminal of the store. Each request has 10 seconds. A read that fails is told apart from an
// empty answer, so that a failed look-up never reads as "no row yet" and a failed maximum never
// as id 1.

#include "platform/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class NfcRemoteService
{
public:
    static constexpr qint64 kTimeoutMillis = 10000;

    template<typename T>
    struct Read
    {
        T value{};
        bool failed = false; // the request or its answer failed; value is the "nothing" value
    };

    // The first row of the comanda's tag, or none. `comanda` must be decimal digits only; other
    // text gives none without a request.
    static QCoro::Task<Read<std::optional<platform::JsonValue>>> getComandaRfid(QString comanda);
    // The highest "id" of the table (an "id" that is not a number counts as 0); 0 when empty.
    static QCoro::Task<Read<qint64>> getMaxId();
    // Stores a link: the update form (id, serial_nfc) when `existing` and an id is given, else a
    // new row. True when the server answered status 200.
    static QCoro::Task<bool> postComandaRfid(std::optional<qint64> id, bool existing, QString tagId, QString comanda);

private:
    NfcRemoteService() = delete;
};
