/*
 * Connects to a serial scale at 9600 baud, 8N1, writes commands with a cap on pending bytes, and
 * runs a read loop that turns incoming frames into weights. connectTo first disconnects, then
 * opens the port, announces the connection, asks for a weight and spawns readLoop. disconnect
 * clears the weight, tare and port and bumps loopGeneration. A running loop then sees it is no
 * longer current and stops without disconnecting again. A port error is recorded once as a
 * property; verificarErro turns it into an exception that the loop catches.
 */
#include "ball/serial_ball.h"

#include "ball/scale_frames.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"

#include <QSerialPort>
#include <QMetaObject>

namespace {

// Set on a port by its first real error; the read loop reports it and ends.
constexpr char propriedadeErro[] = "quilloErroFatal";

constexpr qint64 maxLeitura = 1024;
constexpr int passoEsperaMs = 20;
constexpr int esperaMaximaMs = 300;
constexpr int pausaMs = 120;

void verificarErro(const QPointer<QSerialPort> &porta)
{
    if (!porta)
        return;
    const QVariant erro = porta->property(propriedadeErro);
    // Raised as ConnectionError so the read loop's catch ends the loop.
    if (erro.isValid())
        throw platform::ConnectionError(erro.toString());
}

// A hung-up pty (a pulled USB adapter) keeps the port "open" and reports ReadError in a tight
// loop: the first real error closes the port, once, from the event loop.
void vigiarErros(QSerialPort *porta)
{
    QObject::connect(porta, &QSerialPort::errorOccurred, porta, [porta](QSerialPort::SerialPortError erro) {
        // No-error and timeout reports are not fatal; only the first other error is recorded.
        if (erro == QSerialPort::NoError || erro == QSerialPort::TimeoutError)
            return;
        if (porta->property(propriedadeErro).isValid())
            return;
        porta->setProperty(propriedadeErro, porta->errorString());
        // The port is closed through a queued call, outside the error handler, and only once. The
        // read loop then ends at its next isOpen check.
        QMetaObject::invokeMethod(porta, [porta] { porta->close(); }, Qt::QueuedConnection);
    });
}

} // namespace

bool SerialBall::escrever(const QByteArray &bytes)
{
    QSerialPort *porta = port.data();
    if (!porta || !porta->isOpen() || porta->property(propriedadeErro).isValid())
        return false;
    // A scale that stops reading must not make us queue without end.
    if (porta->bytesToWrite() > maxPendente)
        return false;
    // A partial write counts as failure.
    return porta->write(bytes) == bytes.size();
}

QCoro::Task<bool> SerialBall::connectTo(QString name)
{
    platform::checkEffect(QStringLiteral("A conexão serial"));
    // Any previous port and read loop are dropped before the new port is made.
    co_await disconnect();
    try {
        auto *porta = new QSerialPort;
        porta->setPortName(name);
        porta->setBaudRate(QSerialPort::Baud9600);
        porta->setDataBits(QSerialPort::Data8);
        porta->setParity(QSerialPort::NoParity);
        porta->setStopBits(QSerialPort::OneStop);
        porta->setReadBufferSize(bufferLeitura);
        // Set before open so that a failed open can clear it again.
        port = porta;
        if (!porta->open(QIODevice::ReadWrite)) {
            platform::console(QStringLiteral("Failed to open port on Windows"));
            portName.reset();
            port = nullptr;
            porta->deleteLater();
            co_return false;
        }
        vigiarErros(porta);
        platform::console(QStringLiteral("Connected to ") + name);
        portName = name;
        descartando = false;
        announceConnection(tipo, true);
        // The first weight request goes out as soon as the port is open; its answer is what the
        // read loop picks up.
        escrever(scale_frames::serialPedido());
        // Ownerless: the port's reader belongs to the scale link, not to a screen; it ends with the port.
        platform::spawnEffect([&] { return readLoop(port); });
        co_return true;
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("Error on Windows: ") + QString::fromUtf8(error.what()));
    }
    co_await disconnect();
    co_return false;
}

QCoro::Task<> SerialBall::disconnect()
{
    const bool estava = portName.has_value();
    portName.reset();
    // Bumping the generation stops a running read loop at its next check, even before the port is
    // closed.
    ++loopGeneration;
    peso.clear();
    taraGramas.reset();
    descartando = false;
    if (QSerialPort *porta = port.data()) {
        if (porta->isOpen())
            porta->close();
        porta->deleteLater();
    }
    port = nullptr;
    // Disconnection is announced only when a port name was held, so a disconnect with nothing
    // connected emits nothing.
    if (estava)
        announceConnection(tipo, false);
    co_return;
}

QCoro::Task<> SerialBall::readLoop(QPointer<QSerialPort> mine)
{
    // Taking a new generation makes this loop the current one; an earlier loop sees the number
    // change and stops.
    const int geracao = ++loopGeneration;
    scale_frames::SerialFrameReader leitor;
    auto atual = [&] { return geracao == loopGeneration; };
    try {
        while (atual() && mine && (verificarErro(mine), mine->isOpen())) {
            // Wait up to 300 ms for a full read, looking every 20 ms; then take what is there.
            QByteArray bytes;
            bool aberta = true;
            for (int esperado = 0;; esperado += passoEsperaMs) {
                verificarErro(mine);
                if (!mine || !mine->isOpen()) {
                    aberta = false;
                    break;
                }
                // Example: with fewer than 1024 bytes waiting, the inner loop looks at 0, 20 and
                // so on up to 300 ms, and reads whatever is there at 300. A full 1024 bytes are
                // read at once.
                if (mine->bytesAvailable() >= maxLeitura || esperado >= esperaMaximaMs) {
                    bytes = mine->read(maxLeitura);
                    break;
                }
                co_await platform::delay(passoEsperaMs);
                if (!atual())
                    break;
            }
            if (!atual() || !aberta)
                break;
            const scale_frames::LeituraSerial leitura = leitor.ler(bytes);
            for (const QString &linha : leitura.ignorados)
                platform::console(linha);
            // Of several weights in one read, only the last is published.
            if (!leitura.pesos.isEmpty())
                publicar(leitura.pesos.last());
            co_await platform::delay(pausaMs);
        }
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("Error during Windows read loop: ") + QString::fromUtf8(error.what()));
    }
    platform::console(QStringLiteral("Windows reading loop finished."));
    // Only a loop that is still current disconnects, so a loop replaced by a new connection leaves
    // the new port alone.
    if (atual())
        co_await disconnect();
}

QCoro::Task<bool> SerialBall::connectScale(QString address)
{
    co_return co_await connectTo(std::move(address));
}

QCoro::Task<> SerialBall::disconnectScale()
{
    co_await disconnect();
}
