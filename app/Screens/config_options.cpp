#include "Screens/config_options.h"

#include "Widgets/navigation.h"
#include "platform/ui/app_bar.h"

#include <QPushButton>
#include <QVBoxLayout>

ConfigOptions::ConfigOptions(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigOptions"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ConfigOptions { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new platform::ui::AppBar(QStringLiteral("Configurações")));
    auto *back = new QPushButton(QStringLiteral("Voltar"));
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QPushButton::clicked, this, [this] { Navigation::pop(this); });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addStretch(1);
}
