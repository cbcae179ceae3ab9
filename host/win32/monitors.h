#pragma once
// The display monitors of the desktop, in the window system's order, as the customer window
// picks one. A monitor's device name is its QScreen::name(), with "#" and its index appended
// when an earlier monitor has the same name, so that every monitor can be named in the settings.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QScreen;

struct MonitorEntry
{
    QString deviceName;
    QRect rect;        // the whole monitor in physical pixels
    QRect logical;     // the same in the logical pixels windows are placed in
    bool primary = false;
    int index = 0;     // 1-based position in the enumeration
    QScreen *screen = nullptr;
};

QList<MonitorEntry> ListMonitors();
// The device names for monitors named `names`, in order: a repeated name gets "#" + its 1-based
// index.
QStringList MonitorDeviceNames(const QStringList &names);
