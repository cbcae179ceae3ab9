/*
 * Handles the Bluetooth scale's link. connect opens a link and wires its received chunks to
 * receber, which parses each chunk with scale_frames and hands any weight to LinhaBalanca's
 * publicar. soltarLink detaches and drops the current link. The connection, the mailbox, the tare
 * and the generation counter are all statics, so every BlueBall handle shares one link.
 */
#include "ball/blue_ball.h"

#include "ball/scale_frames.h"
#include "platform/bluetooth/bluetooth_serial.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/context.h"
#include "platform/errors.h"
#include "platform/async.h"

bool BlueBall::conectado()
{
    return connection && connection->isConnected();
}

bool BlueBall::escrever(const QByteArray &bytes)
{
    if (!conectado())
        return false;
    return connection->write(bytes);
}

void BlueBall::soltarLink()
{
    const bool estava = conectado();
    // All signals are cut before close so that chunks already queued never reach receber.
    // deleteLater defers the deletion to the event loop.
    if (platform::BluetoothLink *link = connection.data()) {
        // Its chunks, even those already queued, are no longer ours.
        QObject::disconnect(link, nullptr, nullptr, nullptr);
        link->close();
        link->deleteLater();
    }
    connection = nullptr;
    peso.clear();
    taraGramas.reset();
    descartando = false;
    // The disconnect is announced only when the link was actually up, so a release with no link
    // announces nothing.
    if (estava)
        announceConnection(tipo, false);
}

QCoro::Task<> BlueBall::connect(QString address, platform::ScreenContext *context)
{
    platform::checkEffect(QStringLiteral("A conexão bluetooth"));
    // The screen may go away while the link opens (a start-up re-run replaces it): hold its
    // lifetime, not the pointer.
    const std::weak_ptr<const void> vida = context ? context->lifetime() : std::weak_ptr<const void>();
    auto tela = [vida, context]() -> platform::ScreenContext * {
        if (!context || vida.expired() || !context->mounted())
            return nullptr;
        return context;
    };
    // Each connect and disconnectScale bumps the counter, and an open that finds its number stale
    // has been overtaken. For example, connect A takes 1 and connect B takes 2 while A waits; when
    // A's link arrives, 1 != 2, so A closes it.
    const int geracao = ++s_geracao;
    soltarLink();
    try {
        std::unique_ptr<platform::BluetoothLink> link = co_await platform::BluetoothSerial::open(address);
        if (!link)
            throw platform::ConnectionError(QStringLiteral("Bluetooth não disponível neste equipamento"));
        if (geracao != s_geracao) {
            // A newer connect started meanwhile; it owns the scale now.
            link->close();
            co_return;
        }
        // From here the QPointer tracks the link, and soltarLink deletes it. The slots use the
        // link as context, so they die with it.
        platform::BluetoothLink *aberto = link.release();
        connection = aberto;
        QObject::connect(aberto, &platform::BluetoothLink::received, aberto, [](const QByteArray &chunk) { receber(chunk); });
        QObject::connect(aberto, &platform::BluetoothLink::remoteClosed, aberto, [] {
            platform::console(QStringLiteral("Disconnected by remote request"));
            peso.clear();
            announceConnection(tipo, false);
        });
        platform::console(QStringLiteral("Connected to the device"));
        announceConnection(tipo, true);
        if (platform::ScreenContext *ctx = tela())
            ctx->showTitleDialog(QStringLiteral("Balança bluetooth conectada!"));
    } catch (const std::exception &error) {
        const platform::AppError *appError = dynamic_cast<const platform::AppError *>(&error);
        platform::console(appError ? appError->toString() : QString::fromUtf8(error.what()));
        // An overtaken connect still logs its failure to the console but shows no dialog.
        if (geracao != s_geracao)
            co_return;
        if (platform::ScreenContext *ctx = tela())
            ctx->showTitleDialog(QStringLiteral("Falha na conexão bluetooth!"));
    }
}

void BlueBall::receber(const QByteArray &chunk)
{
    const scale_frames::ChunkBluetooth lido = scale_frames::lerChunkBluetooth(chunk);
    platform::console(QStringLiteral("Data incoming: ") + lido.texto);
    if (lido.invalido)
        return;
    if (lido.ignorado)
        platform::console(*lido.ignorado);
    if (lido.peso)
        publicar(*lido.peso);
    // An end frame closes the link from this side. The closed link stays in connection until the
    // next connect.
    if (lido.fim && connection) {
        platform::console(QStringLiteral("Disconnecting by local host"));
        const bool estava = connection->isConnected();
        connection->close();
        if (estava)
            announceConnection(tipo, false);
    }
}

QCoro::Task<bool> BlueBall::connectScale(QString address)
{
    co_await connect(std::move(address), nullptr);
    // False both when the open failed and when a newer connect overtook this one.
    co_return conectado();
}

QCoro::Task<> BlueBall::disconnectScale()
{
    ++s_geracao; // an open still under way is no longer wanted
    soltarLink();
    co_return;
}
