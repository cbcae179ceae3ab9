#include "win32/monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <cmath>

QList<MonitorEntry> ListMonitors()
{
    QList<MonitorEntry> monitors;
    QSet<QString> seen;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (!screen)
            continue;
        MonitorEntry entry;
        entry.index = int(monitors.size()) + 1;
        entry.deviceName = screen->name();
        if (seen.contains(entry.deviceName))
            entry.deviceName += QLatin1Char('#') + QString::number(entry.index);
        seen.insert(entry.deviceName);
        const QRect logical = screen->geometry();
        const qreal dpr = screen->devicePixelRatio();
        entry.logical = logical;
        entry.rect = QRect(QPoint(int(std::lround(logical.x() * dpr)), int(std::lround(logical.y() * dpr))),
                           QSize(int(std::lround(logical.width() * dpr)), int(std::lround(logical.height() * dpr))));
        entry.primary = screen == primary;
        entry.screen = screen;
        monitors.append(entry);
    }
    return monitors;
}
