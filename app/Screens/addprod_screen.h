#pragma once
// The screen on which one product is added to the open comanda. For now its frame only: the shell,
// the chosen product and the quantity the keypad types, and "Cancelar".

#include "platform/text_controller.h"

#include <QWidget>

class Keyboard;
class MainScreen;
class QLabel;

struct AddProd_ScreenState
{
    AddProd_ScreenState() = delete;
    // The quantity being entered; "1" at first.
    static platform::TextController &addController();
    // The next keypad key replaces the preset quantity.
    static inline bool primeiraTecla = true;
};

class AddProd_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit AddProd_Screen(QWidget *parent = nullptr);
    ~AddProd_Screen() override;

    MainScreen *shell() const { return m_shell; }
    Keyboard *keyboard() const { return m_keyboard; }
    void cancel();

private:
    MainScreen *m_shell;
    Keyboard *m_keyboard;
    QLabel *m_quantity;
};
