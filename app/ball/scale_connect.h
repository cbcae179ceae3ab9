#pragma once
// The three scale drivers, as the start-up screen and the weighing screens reach them.

#include "ball/bizerba_ball.h"
#include "ball/blue_ball.h"
#include "ball/serial_ball.h"

#include <QCoroTask>
#include <QString>
