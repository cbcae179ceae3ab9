#include "Screens/cmd_screen.h"

#include "BaseConfigs/local_cmd.h"
#include "Screens/main_screen.h"

#include <QLabel>
#include <QVBoxLayout>

Cmd_Screen::Cmd_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Cmd_Screen"));
    auto *panel = new QLabel(QStringLiteral("Consumidos da comanda %1").arg(LocalCmd::numComanda));
    panel->setAlignment(Qt::AlignCenter);
    panel->setStyleSheet(QStringLiteral("QLabel { background: black; color: white; border: 2px solid white; font-size: 28px; }"));
    m_shell = new MainScreen(panel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
}
