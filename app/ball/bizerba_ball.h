#pragma once
// The Bizerba scale, driven by the host over the "bizerba" channel (OPOS on the scale PC). Beside
// the serial and Bluetooth drivers; all state is process-wide, and the object is the app
// context's handle on it (ball/scale.h).
//
// The host's error replies are caught here: a console line "[BIZERBA][<place>] <message>" and an
// entry in BizerbaScaleLog, and the weight mailbox keeps its value. Other failures (no host
// answering the channel) reach the caller, except in disconnect, which logs them too.

#include "ball/scale.h"

#include <QCoroTask>
#include <QString>

class BizerbaBall : public Scale
{
    Q_DISABLE_COPY_MOVE(BizerbaBall)
public:
    explicit BizerbaBall(QObject *parent = nullptr)
        : Scale(Kind::bizerba, parent)
    {
    }

    // The host reported a successful connection.
    static inline bool connected = false;
    // The last connection failed because the scale's control class is not registered on this PC
    // (0x80040154): no automatic connection is tried until a later connectTo succeeds.
    static inline bool comClassMissing = false;
    // Unit price per kg and tare in grams last given.
    static inline double price = 0;
    static inline int taraG = 0;
    // Last weight read, kg with three decimals and a point ("1.234"); a consumer takes it and
    // sets it back to "".
    static inline QString peso;

    // True when the host connected the scale.
    static QCoro::Task<bool> connectTo();
    // Reads the weight into peso.
    static QCoro::Task<> priceTrigger();
    // The unit price ("55,90" or "55.90"); sends price and tare.
    static QCoro::Task<> sendPrice(QString price);
    // The tare in kg ("0,040"); a negative one, or one past 32-bit grams, is refused unsent.
    static QCoro::Task<> sendTara(QString tare);
    // Zero price and tare on the scale; empties peso.
    static QCoro::Task<> resetPriceAndTara();
    // Never fails: any failure is logged; afterwards not connected and peso is "".
    static QCoro::Task<> disconnect();

    // A price or tare text as a number: "," read as ".", anything that is not a finite number 0.
    static double readNumber(const QString &text);

    bool isConnected() const override { return connected; }
    QString &mailbox() const override { return peso; }
    // Sent at once: the tare held is the tare on the scale.
    std::optional<qint64> tareGrams() const override { return taraG; }
    QCoro::Task<> setPrice(QString price) override;
    QCoro::Task<> setTare(QString tare) override;
    QCoro::Task<> requestWeight() override;
    QCoro::Task<> clearPriceAndTare() override;
    QCoro::Task<bool> connectScale(QString address) override;
    QCoro::Task<> disconnectScale() override;

private:
    static QCoro::Task<> ensureConnected();
    static void definirConexao(bool on);
    static void definirTara(int grams);
    static QCoro::Task<> _sendPriceTara();
};
