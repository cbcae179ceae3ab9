#pragma once
// Shared pieces of the flow tests: a screen as a flow sees it (shown or not, the title dialogs it
// was asked for, held open until the test closes them when it asks), and the bodies the
// simulator received for one store function.

#include "platform/async.h"
#include "platform/context.h"
#include "scan_store.h"
#include "storesimfixture.h"

#include <QStringList>
#include <memory>

namespace flowtest {

class FakeTela : public platform::ScreenContext
{
public:
    bool mounted() const override { return shown; }
    void showTitleDialog(const QString &title) override { titles << title; }
    QCoro::Task<> titleDialog(QString title) override
    {
        titles << title;
        if (!holdDialogs)
            co_return;
        auto closed = std::make_shared<platform::Event>();
        m_open.push_back(closed);
        co_await *closed;
    }
    // Closes every dialog held open.
    void closeDialogs()
    {
        for (const auto &dialog : std::exchange(m_open, {}))
            dialog->set();
    }
    int openDialogs() const { return int(m_open.size()); }

    bool shown = true;
    bool holdDialogs = false;
    QStringList titles;

private:
    std::vector<std::shared_ptr<platform::Event>> m_open;
};

// Starts `task` without waiting for it; the flag turns true when it has ended.
inline std::shared_ptr<bool> start(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<> running, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await running;
        *flag = true;
    }(std::move(task), done);
    return done;
}

// The bodies the simulator received for `function`, oldest first.
inline QStringList bodiesOf(StoreSimFixture &sim, const QString &function)
{
    return scantest::bodiesOf(sim.requests(), function);
}

} // namespace flowtest
