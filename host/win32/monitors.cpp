/*
 * Turns the application's screens into numbered monitor entries. ListMonitors drops null screens
 * and gathers their names for MonitorDeviceNames to make unique. It then builds each entry with a
 * 1-based index, the logical geometry, and that geometry scaled by the screen's device pixel
 * ratio.
 */
#include "win32/monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <cmath>

QStringList MonitorDeviceNames(const QStringList &names)
{
    QStringList out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names[i];
        if (seen.contains(name))
            name += QLatin1Char('#') + QString::number(i + 1);
        seen.insert(name);
        out << name;
    }
    return out;
}

QList<MonitorEntry> ListMonitors()
{
    QList<MonitorEntry> monitors;
    QList<QScreen *> screens;
    QStringList names;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen) {
            screens << screen;
            names << screen->name();
        }
    }
    const QStringList deviceNames = MonitorDeviceNames(names);
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : screens) {
        MonitorEntry entry;
        entry.index = int(monitors.size()) + 1;
        // monitors.size() is still this screen's position, because one entry is appended per
        // screen, so each name stays with its screen.
        entry.deviceName = deviceNames.at(monitors.size());
        const QRect logical = screen->geometry();
        const qreal dpr = screen->devicePixelRatio();
        entry.logical = logical;
        // Each coordinate is rounded on its own: at ratio 1.5, a 1280 x 800 screen at x 1280
        // becomes 1920 x 1200 at x 1920.
        entry.rect = QRect(QPoint(int(std::lround(logical.x() * dpr)), int(std::lround(logical.y() * dpr))),
                           QSize(int(std::lround(logical.width() * dpr)), int(std::lround(logical.height() * dpr))));
        entry.primary = screen == primary;
        entry.screen = screen;
        monitors.append(entry);
    }
    return monitors;
}
