#pragma once
// Decides when a scale's readings may be taken as the final weight: a run of consecutive readings
// within a tolerance makes the weight stable; a jump beyond the hysteresis throws it away again.
// One instance per weighing screen; its parameters are fixed when it is made.

#include <QString>
#include <deque>
#include <optional>

class PesoEstabilizador
{
public:
    // Parameters out of range are brought back in: a window of 1..10 readings (a window of 0
    // would take the spread of nothing), no negative tolerance or hysteresis.
    PesoEstabilizador(int leituras, int toleranciaG, int histereseG);

    // From the current reading preferences.
    static PesoEstabilizador configurado();
    // For the Bizerba terminal's own scale, which settles its weight itself.
    static PesoEstabilizador exato();

    // Feeds one reading in kilograms; a value that is not finite is skipped.
    void adicionar(double kg);
    void reset();

    // The stable weight, else the last reading, with three decimals and a point; "" when none.
    QString peso() const;

    std::optional<double> estavel;
    std::optional<double> ultima;

    int leituras() const { return m_leituras; }
    int toleranciaG() const { return m_toleranciaG; }
    int histereseG() const { return m_histereseG; }
    const std::deque<double> &janela() const { return m_janela; }

private:
    static double gramas(double kg);
    double amplitudeG() const;

    int m_leituras;
    int m_toleranciaG;
    int m_histereseG;
    std::deque<double> m_janela;
};
