#pragma once
// The Bluetooth scale: one link at a time, each received chunk read by itself into a one-slot
// mailbox, and the price, tare and weight-request frames. All state is process-wide.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace platform {
class BluetoothLink;
class ScreenContext;
} // namespace platform

class BlueBall
{
    Q_DISABLE_COPY_MOVE(BlueBall)
public:
    // The link opened by the last connect (closed links stay until the next connect).
    static inline QPointer<platform::BluetoothLink> connection;
    // Last weight in kg ("1.250"); a consumer takes it and sets it back to "".
    static inline QString peso;
    // Tare last written, in grams; none since the last connect.
    static inline std::optional<qint64> taraGramas;
    // Moves each time a different tare is written.
    static inline int trocasTara = 0;

    // Opens the link to `address` and tells the user the outcome in a dialog over `context`, if
    // that screen is still there by then. Closes the previous link first.
    static QCoro::Task<> connect(QString address, platform::ScreenContext *context);
    static bool conectado();

    static void priceTrigger();
    // Written one second after the call on the link open then.
    static void sendPrice(const QString &price);
    static void sendTara(const QString &tare);

private:
    BlueBall() = delete;
    static void receber(const QByteArray &chunk);
    static void soltarLink();
    static bool escrever(const QByteArray &bytes);
    static inline int s_geracao = 0;
    static inline bool s_descartando = false;
};
