/*
 * Builds the datagrams of one TUIO cursor frame as an OSC bundle and sends them to the local host.
 * frame() writes a bundle header, then an alive message, then a set message only while the finger
 * is down, then an fseq message carrying the frame number. Each message is built in its own buffer
 * by the add helpers, with every number big-endian as OSC needs, and addMessage wraps it with its
 * byte length.
 */
#include "tuio_tap.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QtEndian>

#include <cstring>

namespace tuio {

namespace {

// OSC strings end with a zero byte and are padded with zeros to a multiple of four.
void addString(QByteArray &out, const char *text)
{
    out.append(text);
    out.append('\0');
    // Padding is counted from the start of `out`, so each string must begin at a four-byte
    // boundary. "alive" takes 5 bytes plus its zero, 6, and is padded to 8; "#bundle" with its
    // zero is already 8.
    while (out.size() % 4)
        out.append('\0');
}

void addInt(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void addFloat(QByteArray &out, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[4];
    qToBigEndian(bits, bytes);
    out.append(bytes, 4);
}

void addMessage(QByteArray &bundle, const QByteArray &message)
{
    addInt(bundle, qint32(message.size()));
    bundle.append(message);
}

} // namespace

QByteArray frame(qint32 id, bool down, float x, float y, qint32 number)
{
    QByteArray bundle;
    addString(bundle, "#bundle");
    addInt(bundle, 0); // time tag 1: at once
    addInt(bundle, 1);

    QByteArray alive;
    addString(alive, "/tuio/2Dcur");
    addString(alive, down ? ",si" : ",s");
    addString(alive, "alive");
    if (down)
        addInt(alive, id);
    addMessage(bundle, alive);

    if (down) {
        QByteArray set;
        addString(set, "/tuio/2Dcur");
        addString(set, ",sifffff");
        addString(set, "set");
        addInt(set, id);
        addFloat(set, x);
        addFloat(set, y);
        addFloat(set, 0); // velocity along x and y, acceleration
        addFloat(set, 0);
        addFloat(set, 0);
        addMessage(bundle, set);
    }

    QByteArray fseq;
    addString(fseq, "/tuio/2Dcur");
    addString(fseq, ",si");
    addString(fseq, "fseq");
    addInt(fseq, number);
    addMessage(bundle, fseq);
    return bundle;
}

bool send(quint16 port, const QByteArray &datagram)
{
    QUdpSocket socket;
    return socket.writeDatagram(datagram, QHostAddress::LocalHost, port) == datagram.size();
}

} // namespace tuio
