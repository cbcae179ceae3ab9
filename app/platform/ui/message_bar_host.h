#pragma once
// The bar at the bottom of the window that tells outcomes needing no answer ("Detalhes copiados").
// Messages queue up: a new one waits until the one shown has run its time or is hidden. Times run
// on the application clock, so tests move a ManualClock instead of waiting.

#include "platform/clock.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <deque>

class QLabel;

namespace platform::ui {

struct MessageBar
{
    QString text;
    qint64 durationMillis = 4000;
    QIcon icon;                 // shown before the text when set
    QColor background;          // the usual dark grey when invalid
};

class MessageBarHost : public QWidget
{
    Q_OBJECT

public:
    // Lives along the bottom edge of `window` and follows its size.
    explicit MessageBarHost(QWidget *window);

    void showMessage(MessageBar bar);
    void showMessage(const QString &text, qint64 durationMillis = 4000) { showMessage(MessageBar{text, durationMillis, {}, {}}); }
    // Hides the bar shown now; the next queued one, if any, follows.
    void hideCurrent();

    // The text shown now; empty while no bar is shown.
    QString currentText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void place();

    std::deque<MessageBar> m_queue;
    bool m_showing = false;
    Timer m_timer;
    QLabel *m_icon;
    QLabel *m_text;
};

} // namespace platform::ui
