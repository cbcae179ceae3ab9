// The control interface under "/__sim/", for tests and diagnostics. It needs no
// authorization and is never logged with the store requests.
#include "simserver.h"

#include <QHttpServerRequest>

namespace storesim {

namespace {

// Control calls that succeed answer {"ok":true}.
SimReply ok()
{
    Json body = Json::object();
    body["ok"] = true;
    return jsonReply(body);
}

// Control errors come back as JSON {"error": message} with the given status, not as the store's
// error pages.
SimReply problem(int status, const QString &message)
{
    Json body = Json::object();
    body["error"] = message.toStdString();
    return jsonReply(body, status);
}

// Builds one entry per recorded kitchen print, with its item autonums as a list of strings and
// receivedMs as it was recorded.
Json kitchenPrintsJson(const std::vector<KitchenPrint> &prints)
{
    Json list = Json::array();
    for (const KitchenPrint &print : prints) {
        Json autonums = Json::array();
        for (const QString &autonum : print.autonums)
            autonums.push_back(autonum.toStdString());
        Json entry = Json::object();
        entry["comanda"] = print.comanda.toStdString();
        entry["lista"] = print.lista.toStdString();
        entry["itens"] = std::move(autonums);
        entry["resposta"] = print.resposta.toStdString();
        entry["receivedMs"] = print.receivedMs;
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace

SimReply SimServer::handleControl(const QHttpServerRequest &request, const QStringList &segments)
{
    using M = QHttpServerRequest::Method;
    const M method = request.method();
    // With no segment, value(0) gives an empty string, which matches no branch and ends as a 404.
    const QString what = segments.value(0);

    if (what == QLatin1String("faults")) {
        // GET lists the faults, DELETE clears them all, DELETE faults/<name> removes one (404 when
        // none is set), and POST sets one from the body.
        if (segments.size() == 1 && method == M::Get)
            return jsonReply(m_faults.toJson());
        if (segments.size() == 1 && method == M::Delete) {
            m_faults.clear();
            return ok();
        }
        if (segments.size() == 2 && method == M::Delete) {
            if (!m_faults.remove(segments[1]))
                return problem(404, QStringLiteral("no fault set for %1").arg(segments[1]));
            return ok();
        }
        if (segments.size() == 1 && method == M::Post) {
            const QByteArray body = request.body();
            const auto json = readJson(std::string_view(body.constData(), size_t(body.size())));
            if (!json)
                return problem(400, QStringLiteral("the body is not JSON"));
            QString error;
            // On success parseFault gives a key and a value that are stored in m_faults. On
            // failure, error holds the reason that is returned with status 400.
            const auto fault = parseFault(*json, &error);
            if (!fault)
                return problem(400, error);
            m_faults.set(fault->first, fault->second);
            return ok();
        }
    } else if (what == QLatin1String("requests") && segments.size() == 1) {
        if (method == M::Get)
            return jsonReply(m_log.toJson());
        if (method == M::Delete) {
            m_log.clear();
            return ok();
        }
    } else if (what == QLatin1String("kitchen-prints") && segments.size() == 1 && method == M::Get) {
        return jsonReply(kitchenPrintsJson(m_state.kitchenPrints()));
    } else if (what == QLatin1String("print-routing") && segments.size() == 1 && method == M::Get) {
        return jsonReply(m_state.roteamento());
    } else if (what == QLatin1String("reset") && segments.size() == 1 && method == M::Post) {
        // After the state reset, the catalogue flag, the changed answers, the faults and the
        // request log are cleared too, so the server answers as it did at start.
        m_state.reset();
        // The store holds the seed again, whose answers were kept.
        m_catalogueChanged = false;
        m_changedAnswers.clear();
        m_faults.clear();
        m_log.clear();
        return ok();
    }
    // Every unmatched path ends here, including a known path called with another method, such as
    // PUT on faults.
    return problem(404, QStringLiteral("unknown control request: %1").arg(segments.join(QLatin1Char('/'))));
}

} // namespace storesim
