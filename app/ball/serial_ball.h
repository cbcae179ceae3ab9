#pragma once
// The serial scale: one port at a time, a read loop that publishes each weight frame in a
// one-slot mailbox, and the price, tare and weight-request frames (ball/linha_balanca.h). All
// state is process-wide; the object is the app context's handle on it (ball/scale.h).

#include "ball/linha_balanca.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class QSerialPort;

class SerialBall : public LinhaBalanca<SerialBall>
{
    Q_DISABLE_COPY_MOVE(SerialBall)
public:
    explicit SerialBall(QObject *parent = nullptr)
        : LinhaBalanca(parent)
    {
    }
    static constexpr Kind tipo = Kind::serial;

    // The port opened by the last connect.
    static inline QPointer<QSerialPort> port;
    // The connected port's name; none when not connected.
    static inline std::optional<QString> portName;
    // Every connect, disconnect and loop start moves it; a loop that sees another number stops.
    static inline int loopGeneration = 0;
    // Last weight in kg ("1.250"); a consumer takes it and sets it back to "".
    static inline QString peso;
    // Tare last written to the scale, in grams; none since the last connect or disconnect.
    static inline std::optional<qint64> taraGramas;

    // Bytes the port buffers for reading, and the most that may wait to be written.
    static constexpr qint64 bufferLeitura = 4096;
    static constexpr qint64 maxPendente = 4096;

    // Opens `name` at 9600 8N1 after closing any port held; sends a weight request and starts the
    // read loop. False when the port does not open.
    static QCoro::Task<bool> connectTo(QString name);
    static QCoro::Task<> disconnect();

    // priceTrigger, sendPrice and sendTara: LinhaBalanca's.

    bool isConnected() const override { return portName.has_value(); }
    QCoro::Task<bool> connectScale(QString address) override;
    QCoro::Task<> disconnectScale() override;

private:
    friend class LinhaBalanca<SerialBall>;
    static QCoro::Task<> readLoop(QPointer<QSerialPort> mine);
    static bool escrever(const QByteArray &bytes);
    static QByteArray quadroPedido() { return scale_frames::serialPedido(); }
    static QByteArray quadroPreco(const QString &price) { return scale_frames::serialPreco(price); }
    static QByteArray quadroTara(qint64 grams) { return scale_frames::serialTara(grams); }
    // Frames read after a tare change answer requests sent before it: dropped until the next one.
    static inline bool descartando = false;
};
