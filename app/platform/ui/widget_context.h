#pragma once
// The calling screen as services see it: a widget inside a route. It is mounted while that route
// is on its navigator's stack; dialogs open over the whole window.
//
// The standard message box is a screen element (Widgets/modals.h), above this layer: the root of
// the window installs it with setMessageBoxFactory. Until one is installed the text is shown in
// the plain title dialog, so that a refusal is never silent.

#include "platform/modal_context.h"

#include <QPointer>
#include <QWidget>

namespace platform::ui {

class WidgetContext : public ModalContext
{
public:
    explicit WidgetContext(QWidget *widget)
        : m_widget(widget)
    {
    }

    QWidget *widget() const { return m_widget.data(); }

    bool mounted() const override;
    void showTitleDialog(const QString &title) override;
    QCoro::Task<> titleDialog(QString title) override;
    void showMessageBox(const QString &text) override;

    // Builds the content of the message box for the screen of `context`.
    using MessageBoxFactory = QWidget *(*)(QWidget *context, const QString &text);
    static void setMessageBoxFactory(MessageBoxFactory factory);

private:
    QPointer<QWidget> m_widget;
};

} // namespace platform::ui
