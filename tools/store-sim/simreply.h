#pragma once

#include "jsonread.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace storesim {

inline const QByteArray jsonContentType = QByteArrayLiteral("application/json; charset=utf-8");

// What the simulator sends back for one request.
struct SimReply
{
    int status = 200;
    QByteArray contentType = jsonContentType;
    QByteArray body;
};

// One request to a store function, after its address has been taken apart.
struct SimCall
{
    QString function;
    QStringList args; // the segments after the database segment, percent-decoded
    QByteArray body;
    QDateTime serverNow; // machine clock plus the configured offset
    qint64 receivedMs = 0;
    std::optional<int> failAtRow; // a catalogue write fails at this row (1-based), set by a fault
};

SimReply jsonReply(const Json &value, int status = 200);
// The answer of a write: {"result":["777"]} when `message` is empty, else {"result":[message]}.
SimReply writeReply(const QString &message);
// The page a server shows when it cannot handle a request: HTML, never JSON.
SimReply errorPage(int status, const QString &message);

QByteArray reasonPhrase(int status);

} // namespace storesim
