#include "core/services/second_screen_service.h"

QCoro::Task<> SecondScreenService::showVideo()
{
    co_return;
}

QCoro::Task<> SecondScreenService::showConsumidosForCurrentCmd()
{
    co_return;
}
