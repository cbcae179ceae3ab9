#pragma once
// Pieces shared by the print settings screen tests: taps on cards, the dialog on top, canned answers
// and the request log of the simulator, every connection held by hung reads, and screenshots.

#include "Screens/Config/config_cards.h"
#include "platform/app_context.h"
#include "platform/ui/navigator.h"
#include "storesimfixture.h"
#include "ui_test_support.h"

#include <QDir>
#include <QLabel>
#include <QTest>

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
