#include "ball/ball_prefs.h"

// Placeholders: the weight stabiliser's preferences fill these from the preferences store.
QCoro::Task<> BallPrefs::load()
{
    co_return;
}

QCoro::Task<> BallLeituraPrefs::load()
{
    co_return;
}
