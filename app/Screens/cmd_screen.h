#pragma once
// The consumed items of the open comanda. For now its frame only, inside the shell; it is left
// through the menu bar.

#include <QWidget>

class MainScreen;

class Cmd_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Cmd_Screen(QWidget *parent = nullptr);
    MainScreen *shell() const { return m_shell; }

private:
    MainScreen *m_shell;
};
