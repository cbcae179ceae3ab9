/*
 * Records each request the simulator receives and follows it to its outcome. add appends an entry
 * and returns its id. answered, sent and finished then update that entry by id through find, and
 * do nothing when the id is not found. toJson lists the entries in the order they were added, with
 * unset times and status as null.
 */
#include "requestlog.h"

#include <chrono>

namespace storesim {

namespace {

const char *outcomeName(RequestLog::Outcome outcome)
{
    switch (outcome) {
    case RequestLog::Outcome::Pending: return "pending";
    case RequestLog::Outcome::Answered: return "answered";
    case RequestLog::Outcome::Dropped: return "dropped";
    case RequestLog::Outcome::Hung: return "hung";
    case RequestLog::Outcome::Abandoned: return "abandoned";
    }
    return "pending";
}

qint64 systemMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

} // namespace

qint64 RequestLog::add(const QByteArray &method, const QByteArray &path,
                       const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body,
                       bool authorized, qint64 receivedMs)
{
    Entry entry;
    // Ids come from a counter and entries are only appended, so ids rise with position, which find
    // relies on.
    entry.id = m_nextId++;
    entry.method = method;
    entry.path = path;
    for (const auto &[name, value] : headers) {
        // The Authorization value, matched by name in any case, is replaced before it is stored,
        // so the credentials never reach the log or its JSON.
        if (name.compare("authorization", Qt::CaseInsensitive) == 0)
            entry.headers.append({name, QByteArrayLiteral("<redacted>")});
        else
            entry.headers.append({name, value});
    }
    entry.body = body;
    entry.authorized = authorized;
    entry.receivedMs = receivedMs;
    // receivedMs is given by the caller, while receivedUs is read here from the system clock in
    // microseconds.
    entry.receivedUs = systemMicros();
    m_entries.push_back(std::move(entry));
    return m_entries.back().id;
}

void RequestLog::answered(qint64 id, int status, qint64 repliedMs)
{
    if (Entry *entry = find(id)) {
        entry->status = status;
        entry->repliedMs = repliedMs;
        entry->repliedUs = systemMicros();
        // answered sets the status and reply times and marks the entry Answered. sent adds when
        // the bytes went out, and finished may later overwrite the outcome, for example with
        // Dropped.
        entry->outcome = Outcome::Answered;
    }
}

void RequestLog::sent(qint64 id)
{
    if (Entry *entry = find(id))
        entry->sentUs = systemMicros();
}

void RequestLog::finished(qint64 id, Outcome outcome)
{
    if (Entry *entry = find(id))
        entry->outcome = outcome;
}

RequestLog::Entry *RequestLog::find(qint64 id)
{
    // Ids grow with the position, so the entry is found by its distance from the last one.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->id == id)
            return &*it;
        if (it->id < id)
            break;
    }
    return nullptr;
}

Json RequestLog::toJson() const
{
    Json list = Json::array();
    for (const Entry &entry : m_entries) {
        Json headers = Json::array();
        for (const auto &[name, value] : entry.headers)
            headers.push_back(Json::array({text(name), text(value)}));
        Json item = Json::object();
        item["id"] = entry.id;
        item["method"] = text(entry.method);
        item["path"] = text(entry.path);
        item["headers"] = std::move(headers);
        item["body"] = text(entry.body);
        item["authorized"] = entry.authorized;
        item["receivedMs"] = entry.receivedMs;
        // Unset optionals become JSON null, so every item carries the same keys.
        item["repliedMs"] = entry.repliedMs ? Json(*entry.repliedMs) : Json();
        item["receivedUs"] = entry.receivedUs;
        item["repliedUs"] = entry.repliedUs ? Json(*entry.repliedUs) : Json();
        item["sentUs"] = entry.sentUs ? Json(*entry.sentUs) : Json();
        item["status"] = entry.status ? Json(*entry.status) : Json();
        item["outcome"] = outcomeName(entry.outcome);
        list.push_back(std::move(item));
    }
    return list;
}

} // namespace storesim
