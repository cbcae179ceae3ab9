#pragma once
// The Bluetooth scale: one link at a time, each received chunk read by itself into a one-slot
// mailbox, and the price, tare and weight-request frames (ball/linha_balanca.h). All state is
// process-wide; the object is the app context's handle on it (ball/scale.h).

#include "ball/linha_balanca.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace platform {
class BluetoothLink;
class ScreenContext;
} // namespace platform

class BlueBall : public LinhaBalanca<BlueBall>
{
    Q_DISABLE_COPY_MOVE(BlueBall)
public:
    explicit BlueBall(QObject *parent = nullptr)
        : LinhaBalanca(parent)
    {
    }
    static constexpr Kind tipo = Kind::bluetooth;

    // The link opened by the last connect (closed links stay until the next connect).
    static inline QPointer<platform::BluetoothLink> connection;
    // Last weight in kg ("1.250"); a consumer takes it and sets it back to "".
    static inline QString peso;
    // Tare last written, in grams; none since the last connect.
    static inline std::optional<qint64> taraGramas;

    // Opens the link to `address` and tells the user the outcome in a dialog over `context`, if
    // that screen is still there by then. Closes the previous link first.
    static QCoro::Task<> connect(QString address, platform::ScreenContext *context);
    static bool conectado();

    // priceTrigger, sendPrice and sendTara: LinhaBalanca's.

    bool isConnected() const override { return conectado(); }
    // No dialog: the result says how it went.
    QCoro::Task<bool> connectScale(QString address) override;
    // Closes the link from this side (the scale settings and the start-up never do).
    QCoro::Task<> disconnectScale() override;

private:
    friend class LinhaBalanca<BlueBall>;
    static void receber(const QByteArray &chunk);
    static void soltarLink();
    static bool escrever(const QByteArray &bytes);
    static QByteArray quadroPedido() { return scale_frames::bluePedido(); }
    static QByteArray quadroPreco(const QString &price) { return scale_frames::bluePreco(price); }
    static QByteArray quadroTara(qint64 grams) { return scale_frames::blueTara(grams); }
    static inline int s_geracao = 0;
    static inline bool descartando = false;
};
