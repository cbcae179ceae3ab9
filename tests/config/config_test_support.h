#pragma once
// Pieces shared by the print settings screen tests: taps on cards, the dialog on top, canned answers
// and the request log of the simulator, every connection held by hung reads, and screenshots.

#include "Screens/Config/config_cards.h"
#include "core/services/store_server.h"
#include "platform/app_context.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/http_client.h"
#include "platform/ui/navigator.h"
#include "storesimfixture.h"
#include "ui_test_support.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <memory>

namespace configtest {

inline QString text(const storesim::Json &json, const char *key)
{
    return QString::fromStdString(json.at(key).get<std::string>());
}

inline void tap(CardView *view, int row, bool onSwitch = false)
{
    const QRect cell = view->cardRect(row);
    const QPoint at = onSwitch ? CardDelegate::switchRect(cell).center() : cell.topLeft() + QPoint(30, cell.height() / 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The title of the message dialog on top, or "" when the top route is none.
inline QString topDialog(platform::ui::Navigator *navigator)
{
    const auto *route = navigator->topRoute();
    if (!route || route->kind != platform::ui::RouteKind::Dialog)
        return {};
    auto *label = route->page->findChild<QLabel *>(QStringLiteral("titleDialogText"));
    return label ? label->text() : QString();
}

// A fault that answers `body` with status 200 in place of the store's answer.
inline StoreSimFault answering(const QByteArray &body)
{
    StoreSimFault fault;
    fault.status = 200;
    fault.body = body;
    return fault;
}

// The requests of `function` in the simulator's log, oldest first.
inline storesim::Json requestsOf(StoreSimFixture &sim, const QString &function)
{
    storesim::Json out = storesim::Json::array();
    for (const storesim::Json &entry : sim.requests()) {
        if (text(entry, "path").contains(QLatin1Char('/') + function + QLatin1Char('/'))
            || text(entry, "path").endsWith(QLatin1Char('/') + function))
            out.push_back(entry);
    }
    return out;
}

// Waits until the simulator has answered every request and the answers were taken in, so that no
// request of one test is still out when the next starts or the program ends.
inline void settle(StoreSimFixture &sim)
{
    const auto pending = [&sim] {
        for (const storesim::Json &entry : sim.requests()) {
            if (text(entry, "outcome") == QLatin1String("pending"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!pending(), 10000);
    QTest::qWait(30);
}

// Connections of the terminal's HTTP client held by reads of `function`, which the simulator never
// answers, until release(): while all of them are held, a request asked for waits in the client's
// queue. The function should be one the screens under test never read.
class HeldConnections
{
public:
    explicit HeldConnections(StoreSimFixture &sim, QString function = QStringLiteral("func_GetEnroll"))
        : m_sim(sim)
        , m_function(std::move(function))
        , m_scope(std::make_shared<platform::CancelScope>())
    {
        StoreSimFault hang;
        hang.hang = true;
        m_sim.setFault(m_function, hang);
    }
    ~HeldConnections() { release(); }
    HeldConnections(const HeldConnections &) = delete;
    HeldConnections &operator=(const HeldConnections &) = delete;

    static constexpr int kAll = platform::HttpClient::kLanes * platform::HttpClient::kConnectionsPerLane;

    // `count` more hung reads; true once each holds a connection at the server, or, beyond the
    // connections there are, waits in the client's queue.
    bool hold(int count = kAll)
    {
        {
            platform::CancelScope::Enter enter(m_scope);
            for (int i = 0; i < count; ++i)
                holdOne(StoreServer::address(m_function));
        }
        m_count += count;
        const int atServer = std::min(m_count, kAll);
        return QTest::qWaitFor([&] { return hung() == atServer; }, 5000);
    }

    // The hung reads at the server now.
    int hung()
    {
        int n = 0;
        for (const storesim::Json &entry : requestsOf(m_sim, m_function))
            n += text(entry, "outcome") == QLatin1String("hung");
        return n;
    }

    // Aborts the hung reads: their connections go to the requests waiting for one.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_scope->cancel(std::make_exception_ptr(platform::ConnectionError(QStringLiteral("liberada pelo teste"))));
        m_sim.setFault(m_function, StoreSimFault());
    }

private:
    static platform::detail::Detached holdOne(QUrl url)
    {
        try {
            co_await StoreServer::get(std::move(url));
        } catch (...) {
        }
    }

    StoreSimFixture &m_sim;
    QString m_function;
    std::shared_ptr<platform::CancelScope> m_scope;
    int m_count = 0;
    bool m_released = false;
};

inline void shot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
    window->grab().save(QStringLiteral(QUILLO_SHOTS_DIR) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline void useSourceAssets()
{
    platform::AppContext::setFallbackAssetsPath(QStringLiteral(QUILLO_SOURCE_ASSETS_DIR));
}

} // namespace configtest
