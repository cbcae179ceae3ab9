/*
 * Installs an application-wide filter that turns each label still guessing its format into plain
 * text when it is polished.
 */
#include "platform/ui/plain_labels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace platform::ui {

namespace {

class PlainLabels : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *label = qobject_cast<QLabel *>(watched))
                plainUnlessRich(label);
        }
        // It never consumes the event, so polishing carries on.
        return false;
    }
};

} // namespace

void plainUnlessRich(QLabel *label)
{
    // Tooltips are labels too, in windows of their own; Qt sets their format itself.
    if (label->isWindow() || label->textFormat() != Qt::AutoText)
        return;
    label->setTextFormat(Qt::PlainText);
}

void showLabelsAsPlainText()
{
    // The filter is parented to qApp; if it is destroyed, the pointer clears and a later call
    // installs it again.
    static QPointer<PlainLabels> installed;
    if (installed || !qApp)
        return;
    installed = new PlainLabels(qApp);
    qApp->installEventFilter(installed);
}

} // namespace platform::ui
