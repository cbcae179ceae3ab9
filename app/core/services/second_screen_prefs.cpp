#include "core/services/second_screen_prefs.h"

// Placeholder: the customer-screen service fills this with its host calls.
QCoro::Task<> SecondScreenPrefs::apply()
{
    co_return;
}
