#pragma once
// The scale-reading preferences at their built-in values (a read every 500 ms, 3 equal readings
// within 5 g, 20 g of hysteresis), where the scale tests start whatever the test before changed.

#include "ball/ball_prefs.h"

namespace scaletest {

inline void readingDefaults()
{
    BallLeituraPrefs::intervaloMs = 500;
    BallLeituraPrefs::leituras = 3;
    BallLeituraPrefs::toleranciaG = 5;
    BallLeituraPrefs::histereseG = 20;
}

} // namespace scaletest
