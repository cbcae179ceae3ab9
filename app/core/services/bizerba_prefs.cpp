#include "core/services/bizerba_prefs.h"

// Placeholder: the Bizerba driver fills these with the host's "bizerba" channel calls.
QCoro::Task<> BizerbaPrefs::load()
{
    co_return;
}

QCoro::Task<QString> BizerbaPrefs::hardwareId()
{
    co_return QString();
}
