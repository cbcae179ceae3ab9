#pragma once
// The calling screen as services see it: a widget inside a route. It is mounted while that route
// is on its navigator's stack; dialogs open over the whole window.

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

private:
    QPointer<QWidget> m_widget;
};

} // namespace platform::ui
