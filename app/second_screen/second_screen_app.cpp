#include "second_screen/second_screen_app.h"

#include "platform/ui/plain_labels.h"
#include "second_screen/second_screen_page.h"

#include <QVBoxLayout>

SecondScreenApp::SecondScreenApp(QWidget *parent)
    : SecondScreenApp(nullptr, parent)
{
}

SecondScreenApp::SecondScreenApp(std::unique_ptr<platform::AppContext> context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("SecondScreenApp"));
    // No navigator here, and the customer may be shown before the main window has one: the
    // product names its labels show are outside text.
    platform::ui::showLabelsAsPlainText();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new SecondScreenPage(m_context.get(), this);
    layout->addWidget(m_page);
}

// The page goes first: its channel handler must be removed while the context still exists.
SecondScreenApp::~SecondScreenApp()
{
    delete m_page;
}
