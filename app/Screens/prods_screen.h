#pragma once
// The screen of an open comanda. For now its frame only: the shell with the open comanda in the
// status bar and the keypad at the right, which types product codes; the categories and the
// product grid come with their own work.

#include "mapClass/categorias.h"

#include <QWidget>
#include <memory>

class Keyboard;
class MainScreen;

struct Prods_ScreenState
{
    Prods_ScreenState() = delete;
    // The category chosen in the strip; the empty category shows the whole list.
    static inline std::shared_ptr<const Categorias> catSelected = std::make_shared<const Categorias>();
};

class Prods_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Prods_Screen(QWidget *parent = nullptr);

    MainScreen *shell() const { return m_shell; }
    Keyboard *keyboard() const { return m_keyboard; }

private:
    MainScreen *m_shell;
    Keyboard *m_keyboard;
};
