#include "Screens/prods_screen.h"

#include "BaseConfigs/local_cmd.h"
#include "Screens/main_screen.h"
#include "Screens/order_body.h"
#include "Widgets/keyboard.h"
#include "Widgets/screen_size.h"

#include <QLabel>
#include <QVBoxLayout>

Prods_Screen::Prods_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Prods_Screen"));
    auto *panel = new QLabel(QStringLiteral("Comanda %1").arg(LocalCmd::numComanda));
    panel->setObjectName(QStringLiteral("prodsPanel"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setStyleSheet(QStringLiteral("QLabel { background: black; color: white; border: 2px solid white; font-size: 28px; font-weight: bold; }"));
    m_keyboard = new Keyboard;
    m_shell = new MainScreen(new OrderBody(panel, m_keyboard, 0.29));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
}
