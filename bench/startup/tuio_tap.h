#pragma once
// A finger on a touch screen, for the benchmark: TUIO 1.1 cursor messages (OSC bundles over UDP)
// to Qt's own TUIO touch plug-in, which the measured program loads with
// QT_QPA_GENERIC_PLUGINS=tuiotouch:udp=PORT and turns into the touch events of a real touch
// screen for its active window. Positions are fractions of that window's width and height.

#include <QByteArray>
#include <QtGlobal>

namespace tuio {

// The datagram of one frame: the finger `id` down at (x, y), or no finger at all when `down` is
// false, as frame number `frame`.
QByteArray frame(qint32 id, bool down, float x, float y, qint32 frame);

// Sends one datagram to 127.0.0.1:port; false when it could not be sent.
bool send(quint16 port, const QByteArray &datagram);

} // namespace tuio
