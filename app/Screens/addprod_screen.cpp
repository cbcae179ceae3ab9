#include "Screens/addprod_screen.h"

#include "BaseConfigs/local_cmd.h"
#include "Screens/main_screen.h"
#include "Screens/order_body.h"
#include "Widgets/keyboard.h"
#include "Widgets/navigation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

platform::TextController &AddProd_ScreenState::addController()
{
    static auto *controller = [] {
        auto *c = new platform::TextController;
        c->setText(QStringLiteral("1"));
        return c;
    }();
    return *controller;
}

AddProd_Screen::AddProd_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AddProd_Screen"));
    AddProd_ScreenState::addController().setText(QStringLiteral("1"));
    AddProd_ScreenState::primeiraTecla = true;
    LocalCmd::addProdAberto = true;

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("addProdPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QWidget#addProdPanel { background: black; border: 2px solid white; } QLabel { color: white; font-size: 24px; }"));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(new QLabel(LocalCmd::prodSelected->descricao));
    m_quantity = new QLabel;
    m_quantity->setObjectName(QStringLiteral("addProdQuantity"));
    column->addWidget(m_quantity);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #c62828; color: white; padding: 12px; border-radius: 8px; }"));
    connect(cancel, &QPushButton::clicked, this, &AddProd_Screen::cancel);
    column->addWidget(cancel);
    column->addStretch(1);
    auto show = [this] { m_quantity->setText(QStringLiteral("Quantidade: ") + AddProd_ScreenState::addController().text()); };
    connect(&AddProd_ScreenState::addController(), &platform::TextController::changed, this, show);
    show();

    m_keyboard = new Keyboard;
    m_shell = new MainScreen(new OrderBody(panel, m_keyboard, 0.30));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
}

AddProd_Screen::~AddProd_Screen()
{
    AddProd_ScreenState::primeiraTecla = true;
}

void AddProd_Screen::cancel()
{
    LocalCmd::addProdAberto = false;
    LocalCmd::cmdAberta = true;
    Navigation::pop(this);
}
