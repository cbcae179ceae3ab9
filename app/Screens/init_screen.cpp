#include "Screens/init_screen.h"

InitScreen::InitScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InitScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("InitScreen { background: white; }"));
}
