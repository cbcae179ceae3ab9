#pragma once
// Every free connection of the terminal's HTTP client held by reads the store simulator never
// answers, and as many more waiting in the client's own queue, until release(): then their owner
// goes, they are aborted and their connections serve what waits behind them. So a test can tell a
// request that waits for a connection from one that is sent, as on a terminal whose server is slow
// on every line.

#include "core/services/store_server.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/http_client.h"
#include "storesimfixture.h"

#include <QObject>
#include <QTest>
#include <algorithm>
#include <memory>

class HeldConnections
{
public:
    // The reads go to `function`, which the simulator holds while they are held.
    explicit HeldConnections(StoreSimFixture &sim, QString function = QStringLiteral("func_MostrarComandasAbertas"))
        : m_sim(sim)
        , m_function(std::move(function))
    {
    }
    ~HeldConnections() { release(); }
    HeldConnections(const HeldConnections &) = delete;
    HeldConnections &operator=(const HeldConnections &) = delete;

    static constexpr int kConnections = platform::HttpClient::kLanes * platform::HttpClient::kConnectionsPerLane;

    // Holds every connection free now but `spare`, and `queued` reads more behind them; true once
    // the simulator has the held ones and the queued ones wait. A later call holds more under the
    // same release().
    bool hold(int queued = 0, int spare = 0)
    {
        platform::HttpClient &client = platform::HttpClient::instance();
        const int sent = client.inFlight() - client.waiting();
        const int free = std::max(0, kConnections - sent - spare);
        StoreSimFault hang;
        hang.hang = true;
        if (!m_sim.setFault(m_function, hang))
            return false;
        const int before = arrived();
        const int waitingBefore = client.waiting();
        if (!m_owner)
            m_owner = std::make_unique<QObject>();
        const QUrl url = StoreServer::address(m_function);
        for (int i = 0; i < free + queued; ++i)
            platform::spawnForScreen(m_owner.get(), [url] { return swallow(url); });
        return QTest::qWaitFor([&] { return arrived() == before + free && client.waiting() == waitingBefore + queued; }, 5000);
    }

    // The held reads are aborted; the simulator answers that function again.
    void release()
    {
        if (!m_owner)
            return;
        m_owner.reset();
        m_sim.send("DELETE", QStringLiteral("/__sim/faults/") + m_function, {}, false);
    }

    // The reads of the held function the simulator has received.
    int arrived()
    {
        int n = 0;
        for (const auto &entry : m_sim.requests())
            if (QString::fromStdString(entry["path"].get<std::string>()).contains(m_function))
                ++n;
        return n;
    }

private:
    static QCoro::Task<> swallow(QUrl url)
    {
        try {
            co_await StoreServer::get(url);
        } catch (const std::exception &) {
        }
    }

    StoreSimFixture &m_sim;
    QString m_function;
    std::unique_ptr<QObject> m_owner;
};
