#pragma once
// The live weight panel of the scale settings, without its view: polls the scale in use at the
// reading interval, feeds each weight to a stabiliser made with the current reading parameters,
// and tells what the panel shows. Parameter changes reach it at its next tick: a new interval
// restarts its timer, new stabiliser parameters give it a fresh stabiliser.
//
// It consumes the same last-weight mailboxes as the add-product screen, through the same weight
// feed (ball/scales.h): it subscribes when made, so while it lives the add-product weighing left
// running below the settings neither polls nor takes weights, and it leaves when it dies.

#include "ball/peso_estabilizador.h"
#include "platform/clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Scales;

class PesoBalancaAoVivo : public QObject
{
    Q_OBJECT

public:
    enum class Status { SemBalanca, Estavel, Oscilando, Aguardando };

    // A reading stays fresh this long.
    static constexpr qint64 frescorMs = 3000;

    // `mostrado` tells whether the panel is still on screen; a tick of a panel that is not
    // does nothing. The timer starts at once and dies with the object.
    explicit PesoBalancaAoVivo(std::function<bool()> mostrado = {}, QObject *parent = nullptr);
    ~PesoBalancaAoVivo() override;

    void _iniciarTimer();
    void _tick();
    void _aplicarParametros();
    // leituras/toleranciaG/histereseG of the current reading preferences.
    static QString _paramsAtuais();
    // With a Bluetooth scale, its link is up; otherwise a serial port is connected.
    bool _conectada() const;

    // What the panel shows, judged now (freshness included).
    Status status() const;
    QString statusTexto() const;
    // "1.001 kg" while connected with a reading held, else "-- kg".
    QString figuras() const;
    bool fresca() const;

    int intervalo() const { return m_intervalo; }
    bool timerAtivo() const { return m_timer.isActive(); }
    const PesoEstabilizador &estabilizador() const { return m_estabilizador; }
    const std::optional<QString> &ultimaLeitura() const { return m_ultima; }

signals:
    // Something shown may have changed.
    void changed();

private:
    std::shared_ptr<Scales> m_dono;
    Scales &m_balancas;
    std::function<bool()> m_mostrado;
    platform::Timer m_timer;
    int m_intervalo;
    PesoEstabilizador m_estabilizador;
    QString m_assinatura;
    std::optional<QString> m_ultima;
    std::optional<qint64> m_horaLeitura; // monotonic ms of the application clock
};
