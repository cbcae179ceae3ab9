#pragma once
// A line of text with the server-corrected time, "dd/MM/yyyy HH:mm:ss" after a prefix, refreshed
// every second on the application clock. The timer lives and dies with the widget.

#include "platform/clock.h"

#include <QColor>
#include <QFont>
#include <QLabel>

class ServerClockWidget : public QLabel
{
    Q_OBJECT
public:
    explicit ServerClockWidget(QString prefix = QString(), const QFont &font = QFont(),
                               const QColor &color = QColor(Qt::black), QWidget *parent = nullptr);

    static QString format(const QDateTime &time);

private:
    void refresh();

    QString m_prefix;
    platform::Timer m_timer;
};
