#include "second_screen/second_screen_app.h"

SecondScreenApp::SecondScreenApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SecondScreenApp"));
}
