/*
 * Keeps the Bizerba mode flag in step with the host over BizerbaChannel. load() reads the mode,
 * save() writes it, and hardwareId() reads the host's identifier.
 */
#include "core/services/bizerba_prefs.h"

#include "ball/ball_prefs.h"
#include "ball/bizerba_ball.h"
#include "ball/serial_ball.h"
#include "platform/async.h"
#include "platform/bizerba_channel.h"

QCoro::Task<> BizerbaPrefs::load()
{
    bool mode = false;
    try {
        const engine::Value answer = co_await BizerbaChannel::invoke(QStringLiteral("getBizerbaMode"));
        // Only a true bool turns the mode on; a missing, null or text answer reads as off.
        mode = answer.isBool() && answer.toBool();
    } catch (...) {
        mode = false;
    }
    // The global is written only after the host answered or failed, so it never holds a half-read
    // value.
    isBizerba = mode;
    // ballOn is only ever set here, never cleared when the mode is off.
    if (isBizerba)
        BallPrefs::ballOn = true;
}

QCoro::Task<> BizerbaPrefs::save(bool enabled)
{
    // Mode, scales and window change together or the terminal is left half in one mode.
    platform::checkEffect(QStringLiteral("setBizerbaMode"));
    const engine::Value arguments = engine::ValueMap{{QStringLiteral("enabled"), enabled}};
    co_await BizerbaChannel::invoke(QStringLiteral("setBizerbaMode"), arguments);
    // Set only after the host stored it: if setBizerbaMode fails, isBizerba keeps its old value.
    isBizerba = enabled;
    co_await BizerbaBall::disconnect();
    co_await SerialBall::disconnect();
    // The same {"enabled"} arguments are reused for the window switch.
    co_await BizerbaChannel::invoke(QStringLiteral("applyWindowMode"), arguments);
}

QCoro::Task<QString> BizerbaPrefs::hardwareId()
{
    const engine::Value answer = co_await BizerbaChannel::invoke(QStringLiteral("getHardwareId"));
    QString id = answer.isString() ? answer.toString() : QString();
    co_return id;
}
