#pragma once
// Screens open one another through the route table, which the application's entry fills. Every
// screen test gets the same table as soon as its application object exists.

#include "app_routes.h"

#include <QCoreApplication>

namespace {

void fillRouteTableForTests()
{
    app_routes::fill();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(fillRouteTableForTests)
