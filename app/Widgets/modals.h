#pragma once
// The standard message box: a white rounded box with the message and a green "Continuar" button
// that closes whatever it is shown in. Callers place it in a dialog with no background of its own.

#include <QString>

class QWidget;

class Modals
{
public:
    // Builds the box for the screen of `context`; the caller owns it until it is shown.
    static QWidget *msg(QWidget *context, const QString &text);
};
