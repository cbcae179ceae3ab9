/*
 * Implements the widget context's dialogs. Each one returns without showing anything unless the
 * widget still exists and its navigator reports it mounted. Message boxes use the process-wide
 * factory when one is installed.
 */
#include "platform/ui/widget_context.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/navigator.h"

namespace platform::ui {

namespace {
WidgetContext::MessageBoxFactory g_messageBox = nullptr;
}

void WidgetContext::setMessageBoxFactory(MessageBoxFactory factory)
{
    g_messageBox = factory;
}

bool WidgetContext::mounted() const
{
    return m_widget && Navigator::isMounted(m_widget);
}

void WidgetContext::showTitleDialog(const QString &title)
{
    if (!mounted())
        return;
    // Nobody waits for the user to close it.
    showDialog(m_widget, makeTitleDialog(title));
}

QCoro::Task<> WidgetContext::titleDialog(QString title)
{
    if (!mounted())
        co_return;
    QWidget *content = makeTitleDialog(title);
    co_await showDialog(m_widget, content);
}

void WidgetContext::showMessageBox(const QString &text)
{
    if (!mounted())
        return;
    // Without a factory, the text falls back to the title dialog.
    showDialog(m_widget, g_messageBox ? g_messageBox(m_widget, text) : makeTitleDialog(text));
}

} // namespace platform::ui
