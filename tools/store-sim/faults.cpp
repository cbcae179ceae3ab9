/*
 * Keeps the faults set for each store function and converts them to and from their
 * control-interface JSON. parseFault checks one JSON object and returns a function name with a
 * Fault, which the caller stores in a FaultTable with set. lookup returns the fault for a
 * function, falling back to the "*" entry. toJson lists the stored faults under the same key names
 * that parseFault accepts.
 */
#include "faults.h"

namespace storesim {

std::optional<Fault> FaultTable::lookup(const QString &function) const
{
    auto it = m_faults.constFind(function);
    // An exact entry wins over "*". "*" is consulted only when the function has no entry, so
    // removing a function's entry makes it fall back to "*" if one is set.
    if (it == m_faults.constEnd())
        it = m_faults.constFind(QStringLiteral("*"));
    if (it == m_faults.constEnd())
        return std::nullopt;
    return *it;
}

Json FaultTable::toJson() const
{
    Json list = Json::array();
    // QHash iteration order is not defined, so the list need not follow the order in which faults
    // were set.
    for (auto it = m_faults.constBegin(); it != m_faults.constEnd(); ++it) {
        const Fault &fault = it.value();
        Json entry = Json::object();
        entry["function"] = it.key().toStdString();
        // delayMs and the four flags are always written. The optional fields are written only when
        // set, so an unset status is absent rather than null.
        entry["delayMs"] = fault.delayMs;
        if (fault.status)
            entry["status"] = *fault.status;
        if (fault.body)
            entry["body"] = fault.body->toStdString();
        if (fault.contentType)
            entry["contentType"] = fault.contentType->toStdString();
        entry["hang"] = fault.hang;
        entry["drop"] = fault.drop;
        entry["dropMidBody"] = fault.dropMidBody;
        entry["dropAfterApply"] = fault.dropAfterApply;
        if (fault.failAtRow)
            entry["failAtRow"] = *fault.failAtRow;
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<std::pair<QString, Fault>> parseFault(const Json &json, QString *error)
{
    if (!json.is_object()) {
        *error = QStringLiteral("a fault is a JSON object");
        return std::nullopt;
    }
    const auto function = json.find("function");
    // The name is checked before the loop, so later errors can assume it exists. Any non-empty
    // string is accepted, "*" included.
    if (function == json.end() || !function->is_string() || function->get<std::string>().empty()) {
        *error = QStringLiteral("\"function\" must be a non-empty string");
        return std::nullopt;
    }
    Fault fault;
    // Each key must match one branch with the right type and range. Anything else, including a
    // known key with a wrong value such as "status": 700 or "hang": 1, rejects the whole fault.
    for (const auto &[key, value] : json.items()) {
        if (key == "function")
            continue;
        // The range is tested as qint64 before narrowing to int, so 5000000000 is refused instead
        // of wrapping. The cap, 3600000 ms, is one hour.
        if (key == "delayMs" && value.is_number_integer() && value.get<qint64>() >= 0 && value.get<qint64>() <= 3600000) {
            fault.delayMs = value.get<int>();
        } else if (key == "status" && value.is_number_integer() && value.get<int>() >= 100 && value.get<int>() <= 599) {
            fault.status = value.get<int>();
        } else if (key == "body" && value.is_string()) {
            fault.body = QByteArray::fromStdString(value.get<std::string>());
        } else if (key == "contentType" && value.is_string()) {
            fault.contentType = QByteArray::fromStdString(value.get<std::string>());
        } else if (key == "hang" && value.is_boolean()) {
            fault.hang = value.get<bool>();
        } else if (key == "drop" && value.is_boolean()) {
            fault.drop = value.get<bool>();
        } else if (key == "dropMidBody" && value.is_boolean()) {
            fault.dropMidBody = value.get<bool>();
        } else if (key == "dropAfterApply" && value.is_boolean()) {
            fault.dropAfterApply = value.get<bool>();
        } else if (key == "failAtRow" && value.is_number_integer() && value.get<qint64>() >= 1 && value.get<qint64>() <= 1000000) {
            fault.failAtRow = value.get<int>();
        } else {
            *error = QStringLiteral("unknown key or wrong value: \"%1\"").arg(QString::fromStdString(key));
            return std::nullopt;
        }
    }
    // At most one of the four connection behaviours may be set. For example, hang and drop both
    // true sum to 2 and are refused. A status or delay can still combine with any one of them.
    if (int(fault.hang) + int(fault.drop) + int(fault.dropMidBody) + int(fault.dropAfterApply) > 1) {
        *error = QStringLiteral("\"hang\", \"drop\", \"dropMidBody\" and \"dropAfterApply\" exclude each other");
        return std::nullopt;
    }
    return std::pair{QString::fromStdString(function->get<std::string>()), fault};
}

} // namespace storesim
