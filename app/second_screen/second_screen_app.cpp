#include "second_screen/second_screen_app.h"

SecondScreenApp::SecondScreenApp(QWidget *parent)
    : SecondScreenApp(nullptr, parent)
{
}

SecondScreenApp::SecondScreenApp(std::unique_ptr<platform::AppContext> context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("SecondScreenApp"));
}

SecondScreenApp::~SecondScreenApp() = default;
