#pragma once
// The root of the customer-screen engine. For now an empty page: the customer page with its
// items and video comes with its own work. It owns its engine's context: whatever it shows
// reaches it through that context's "second_screen" channel, never from the main engine's state.

#include "platform/app_context.h"

#include <QWidget>
#include <memory>

class SecondScreenApp : public QWidget
{
    Q_OBJECT

public:
    explicit SecondScreenApp(QWidget *parent = nullptr);
    explicit SecondScreenApp(std::unique_ptr<platform::AppContext> context, QWidget *parent = nullptr);
    ~SecondScreenApp() override;

    // This engine's context; null when built without one (tests).
    platform::AppContext *context() const { return m_context.get(); }

private:
    std::unique_ptr<platform::AppContext> m_context;
};
