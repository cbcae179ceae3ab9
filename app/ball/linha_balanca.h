#pragma once
// The steps the two byte-stream scales (serial and Bluetooth) share: a weight request written at
// once; price and tare built at once and written one second after the call, on the link open
// then; a negative tare never written; a different tare on the scale voiding the weight in the
// mailbox and the frames still on their way. The drivers give the bytes and the link (`Driver`
// supplies quadroPedido, quadroPreco, quadroTara, escrever and its statics peso, taraGramas and
// descartando, and its kind).

#include "ball/scale.h"
#include "ball/scale_frames.h"
#include "platform/clock.h"
#include "platform/console.h"

template<typename Driver>
class LinhaBalanca : public Scale
{
public:
    // Asks for a weight now; frames read after it answer this tare.
    static void priceTrigger()
    {
        if (Driver::escrever(Driver::quadroPedido()))
            Driver::descartando = false;
    }

    // The unit price ("55.90"), written one second after the call.
    static void sendPrice(const QString &price)
    {
        const QByteArray bytes = Driver::quadroPreco(price);
        platform::Clock::instance().startTimer(atrasoEnvioMs, false, [bytes] { Driver::escrever(bytes); });
    }

    // The tare in kg ("0.040" or "0,040"), written one second after the call.
    static void sendTara(const QString &tare)
    {
        const qint64 gramas = scale_frames::taraGramas(tare);
        if (gramas < 0) {
            // A field of digits cannot carry a sign: "000-40" would reach the scale as garbage.
            platform::console(QStringLiteral("[BALANÇA] Tara negativa bloqueada: ") + tare);
            return;
        }
        const QByteArray bytes = Driver::quadroTara(gramas);
        platform::Clock::instance().startTimer(atrasoEnvioMs, false, [bytes, gramas] {
            if (!Driver::escrever(bytes) || Driver::taraGramas == gramas)
                return;
            Driver::taraGramas = gramas;
            // Weights read so far, and frames already on their way, answer another tare.
            Driver::peso.clear();
            Driver::descartando = true;
            announceTare(Driver::tipo, gramas);
        });
    }

    QString &mailbox() const override { return Driver::peso; }
    std::optional<qint64> tareGrams() const override { return Driver::taraGramas; }
    QCoro::Task<> setPrice(QString price) override
    {
        sendPrice(price);
        co_return;
    }
    QCoro::Task<> setTare(QString tare) override
    {
        sendTara(tare);
        co_return;
    }
    QCoro::Task<> requestWeight() override
    {
        priceTrigger();
        co_return;
    }

protected:
    explicit LinhaBalanca(QObject *parent)
        : Scale(Driver::tipo, parent)
    {
    }

    // A weight read from the link: into the mailbox unless it answers a request made before the
    // tare changed.
    static void publicar(const QString &kg)
    {
        if (Driver::descartando)
            return;
        Driver::peso = kg;
        announceWeight(Driver::tipo, kg);
    }

private:
    static constexpr int atrasoEnvioMs = 1000;
};
