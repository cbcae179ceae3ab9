#pragma once
// The serial scale: one port at a time, a read loop that publishes each weight frame in a
// one-slot mailbox, and the price, tare and weight-request frames. All state is process-wide.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class QSerialPort;

class SerialBall
{
    Q_DISABLE_COPY_MOVE(SerialBall)
public:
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
    // Moves each time a different tare is written: weights read before it are void.
    static inline int trocasTara = 0;

    // Bytes the port buffers for reading, and the most that may wait to be written.
    static constexpr qint64 bufferLeitura = 4096;
    static constexpr qint64 maxPendente = 4096;

    // Opens `name` at 9600 8N1 after closing any port held; sends a weight request and starts the
    // read loop. False when the port does not open.
    static QCoro::Task<bool> connectTo(QString name);
    static QCoro::Task<> disconnect();

    // Asks for a weight now.
    static void priceTrigger();
    // The unit price ("55.90") and the tare in kg ("0.040" or "0,040"), written one second after
    // the call on the port open then.
    static void sendPrice(const QString &price);
    static void sendTara(const QString &tare);

private:
    SerialBall() = delete;
    static QCoro::Task<> readLoop(QPointer<QSerialPort> mine);
    static bool escrever(const QByteArray &bytes);
    // Frames read after a tare change answer requests sent before it: dropped until the next one.
    static inline bool s_descartando = false;
};
