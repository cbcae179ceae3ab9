#pragma once

#include "jsonread.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace storesim {

// A misbehaviour of the server for one function, set by a test through the control interface.
struct Fault
{
    int delayMs = 0;                        // wait this long before answering (or dropping)
    std::optional<int> status;              // answer this status and `body` instead of the store's answer
    std::optional<QByteArray> body;
    std::optional<QByteArray> contentType;  // send this content type, whatever the answer
    bool hang = false;                      // never answer; the connection stays open
    bool drop = false;                      // close the connection without an answer
    bool dropMidBody = false;               // send the status line, the headers and half the body, then close
    bool dropAfterApply = false;            // run the function (a write takes effect), then close without an answer
    std::optional<int> failAtRow;           // a catalogue write applies the rows before this one (1-based), then fails

    bool replacesAnswer() const { return status.has_value() || body.has_value(); }
};

// Faults by function name; "*" applies to every function that has none of its own.
class FaultTable
{
    Q_DISABLE_COPY_MOVE(FaultTable)
public:
    FaultTable() = default;

    void set(const QString &function, const Fault &fault) { m_faults.insert(function, fault); }
    void clear() { m_faults.clear(); }
    bool remove(const QString &function) { return m_faults.remove(function) > 0; }
    std::optional<Fault> lookup(const QString &function) const;
    Json toJson() const;

private:
    QHash<QString, Fault> m_faults;
};

// Reads a fault from its control-interface form; gives nothing, with the reason, when it is wrong.
std::optional<std::pair<QString, Fault>> parseFault(const Json &json, QString *error);

} // namespace storesim
