#pragma once
// The root of the customer-screen engine: the customer page and nothing else. It owns its
// engine's context: what the page shows reaches it through that context's "second_screen"
// channel, never from the main engine's state.

#include "platform/app_context.h"

#include <QWidget>
#include <memory>

class SecondScreenPage;

class SecondScreenApp : public QWidget
{
    Q_OBJECT

public:
    explicit SecondScreenApp(QWidget *parent = nullptr);
    // `context` may be null or have no messenger (tests): the page then shows its defaults.
    explicit SecondScreenApp(std::unique_ptr<platform::AppContext> context, QWidget *parent = nullptr);
    ~SecondScreenApp() override;

    // This engine's context; null when built without one (tests).
    platform::AppContext *context() const { return m_context.get(); }
    SecondScreenPage *page() const { return m_page; }

private:
    std::unique_ptr<platform::AppContext> m_context;
    SecondScreenPage *m_page = nullptr;
};
