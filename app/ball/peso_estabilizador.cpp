/*
 * Keeps a sliding window of the last readings. A weight becomes stable when the window is full and
 * its spread, in whole grams, is within the tolerance; the stable weight is then the window's
 * median. Once a weight is stable, a reading more than the hysteresis away from it drops the
 * stable weight and restarts the window from that reading alone.
 */
#include "ball/peso_estabilizador.h"

#include "ball/ball_prefs.h"
#include "utils/decimal.h"

#include <algorithm>
#include <cmath>
#include <vector>

PesoEstabilizador::PesoEstabilizador(int leituras, int toleranciaG, int histereseG)
    : m_leituras(std::clamp(leituras, 1, 10))
    , m_toleranciaG(std::max(toleranciaG, 0))
    , m_histereseG(std::max(histereseG, 0))
{
}

PesoEstabilizador PesoEstabilizador::configurado()
{
    return PesoEstabilizador(BallLeituraPrefs::leituras, BallLeituraPrefs::toleranciaG, BallLeituraPrefs::histereseG);
}

PesoEstabilizador PesoEstabilizador::exato()
{
    return PesoEstabilizador(2, 0, 0);
}

// Whole grams of a weight in kilograms, halves away from zero. Kept as a double: a reading can be
// any finite number, and its grams need not fit in an integer to be compared.
double PesoEstabilizador::gramas(double kg)
{
    return std::round(decimal::round(kg, 3) * 1000.0);
}

double PesoEstabilizador::amplitudeG() const
{
    const auto [lowest, highest] = std::minmax_element(m_janela.begin(), m_janela.end());
    return gramas(*highest - *lowest);
}

void PesoEstabilizador::adicionar(double kg)
{
    if (!std::isfinite(kg))
        return;
    ultima = kg;
    m_janela.push_back(kg);
    while (int(m_janela.size()) > m_leituras)
        m_janela.pop_front();

    // Example: stable 1.000, hysteresis 5 g. A reading of 1.006 is 6 g away, so the window
    // restarts with only 1.006, and nothing is stable until the window fills again.
    if (estavel && std::abs(gramas(kg - *estavel)) > m_histereseG) {
        estavel.reset();
        m_janela.assign(1, kg);
    }

    if (int(m_janela.size()) >= m_leituras && amplitudeG() <= m_toleranciaG) {
        std::vector<double> ordenada(m_janela.begin(), m_janela.end());
        std::sort(ordenada.begin(), ordenada.end());
        // With four readings sorted, index (4-1)/2 = 1 takes the lower of the two middle ones.
        estavel = ordenada[(ordenada.size() - 1) / 2];
    }
}

void PesoEstabilizador::reset()
{
    m_janela.clear();
    estavel.reset();
    ultima.reset();
}

QString PesoEstabilizador::peso() const
{
    if (estavel)
        return decimal::format(*estavel, 3);
    if (ultima)
        return decimal::format(*ultima, 3);
    return {};
}
