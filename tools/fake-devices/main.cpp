// Sends one command to the demo's fake devices and prints their answer:
//   fake-devices [--name NAME] tap <uid> | nfc on|off | finger <code>|unknown | idbio on|off
// NAME defaults to QUILLO_FAKE_DEVICES. Exits 0 when the device answered "ok".

#include <fake_devices/device_control.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "uso: fake-devices [--name NOME] tap <uid> | nfc on|off | finger <codigo>|unknown | idbio on|off\n"
                         "     NOME vem de QUILLO_FAKE_DEVICES quando --name falta\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString name = fake_devices::selectedName();
    if (args.size() >= 2 && args.first() == u"--name") {
        name = args.at(1);
        args = args.mid(2);
    }
    if (name.isEmpty() || args.size() != 2)
        return usage();
    const QString &command = args.at(0);
    QString device;
    if (command == u"tap" || command == u"nfc")
        device = QStringLiteral("nfc");
    else if (command == u"finger" || command == u"idbio")
        device = QStringLiteral("bio");
    else
        return usage();

    QLocalSocket socket;
    socket.connectToServer(fake_devices::socketName(name, device));
    if (!socket.waitForConnected(3000)) {
        std::fprintf(stderr, "fake-devices: %s: %s\n", qPrintable(fake_devices::socketName(name, device)),
                     qPrintable(socket.errorString()));
        return 1;
    }
    socket.write((args.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8());
    // A command-line tool: waiting here blocks nobody.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(3000)) {
            std::fprintf(stderr, "fake-devices: sem resposta: %s\n", qPrintable(socket.errorString()));
            return 1;
        }
    }
    const QString answer = QString::fromUtf8(socket.readLine()).trimmed();
    std::printf("%s\n", qPrintable(answer));
    return answer.startsWith(QLatin1String("ok")) ? 0 : 1;
}
