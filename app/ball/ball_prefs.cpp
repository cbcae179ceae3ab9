/*
 * Reads and writes the scale flag and the four reading parameters in the process-wide Preferences
 * store. The parameters are kept within fixed ranges both on load and on save. Loads fill the
 * static fields of BallPrefs and BallLeituraPrefs; saves set those fields first and then store
 * them.
 */
#include "ball/ball_prefs.h"

#include "platform/preferences.h"

#include <algorithm>
#include "platform/async.h"

namespace {

const QString keyBallOn = QStringLiteral("ballOn");

struct Range
{
    int min;
    int max;
    // Clamps in 64 bits before narrowing, so a stored interval of 5000000000 becomes 3000 rather
    // than a wrapped int.
    int clamp(qint64 value) const { return int(std::clamp<qint64>(value, min, max)); }
};

constexpr Range rangeIntervalo{300, 3000};
constexpr Range rangeLeituras{1, 10};
constexpr Range rangeTolerancia{0, 50};
constexpr Range rangeHisterese{0, 200};

// One parameter: its default when absent, false when the stored value has another type.
bool lerParametro(const QString &key, Range range, int defaultValue, int &target)
{
    auto &store = platform::Preferences::instance();
    if (!store.contains(key)) {
        target = defaultValue;
        return true;
    }
    // A present key whose value is not an integer leaves target untouched and returns false, which
    // ends the && chain in load.
    const std::optional<qint64> value = store.getInt(key);
    if (!value)
        return false;
    target = range.clamp(*value);
    return true;
}

} // namespace

QCoro::Task<> BallPrefs::load()
{
    const std::optional<bool> value = platform::Preferences::instance().getBool(keyBallOn);
    ballOn = value.value_or(false);
    co_return;
}

QCoro::Task<> BallPrefs::save(bool on)
{
    platform::checkEffect(QStringLiteral("ballOn"));
    ballOn = on;
    platform::Preferences::instance().setBool(keyBallOn, on);
    co_return;
}

BallLeituraParams BallLeituraPrefs::clamped(BallLeituraParams params)
{
    // Filled in the struct's order: histerese, intervalo, leituras, tolerancia. For example {500,
    // 100, 0, 60} becomes {200, 300, 1, 50}.
    return {rangeHisterese.clamp(params.histereseG), rangeIntervalo.clamp(params.intervaloMs),
            rangeLeituras.clamp(params.leituras), rangeTolerancia.clamp(params.toleranciaG)};
}

QCoro::Task<> BallLeituraPrefs::load()
{
    // A value of another type stops here, quietly.
    (void)(lerParametro(keyIntervalo, rangeIntervalo, 500, intervaloMs)
                      && lerParametro(keyLeituras, rangeLeituras, 3, leituras)
                      && lerParametro(keyTolerancia, rangeTolerancia, 5, toleranciaG)
                      && lerParametro(keyHisterese, rangeHisterese, 20, histereseG));
    co_return;
}

QCoro::Task<> BallLeituraPrefs::save(BallLeituraParams params)
{
    platform::checkEffect(QStringLiteral("Os parâmetros de leitura"));
    const BallLeituraParams valores = clamped(params);
    histereseG = valores.histereseG;
    intervaloMs = valores.intervaloMs;
    leituras = valores.leituras;
    toleranciaG = valores.toleranciaG;
    auto &store = platform::Preferences::instance();
    store.setInt(keyIntervalo, intervaloMs);
    store.setInt(keyLeituras, leituras);
    store.setInt(keyTolerancia, toleranciaG);
    store.setInt(keyHisterese, histereseG);
    co_return;
}
