/*
 * Reads and writes the customer-screen settings through the host channel. load turns whatever
 * secondScreenGetConfig answers into settings through fromConfig. save stores the three fields and
 * then calls apply, so the window is opened from the new values. apply and load log channel errors
 * to the console and go on, while save and pickVideo let them reach the caller.
 */
#include "core/services/second_screen_prefs.h"

#include "platform/async.h"
#include "platform/bizerba_channel.h"
#include "platform/console.h"
#include "platform/errors.h"

namespace {

// Must run inside a catch block: it prints std::current_exception() after the method name.
void ignored(const QString &method)
{
    platform::console(QStringLiteral("[SecondScreen] ") + method + QStringLiteral(": ")
                      + platform::errorText(std::current_exception()));
}

QString text(const engine::Value &map, const QString &key)
{
    const engine::Value value = map.find(key);
    // A missing key and a value of another type read alike, as an empty text.
    return value.isString() ? value.toString() : QString();
}

} // namespace

SecondScreenPrefs SecondScreenPrefs::fromConfig(const engine::Value &config)
{
    SecondScreenPrefs prefs;
    if (!config.isMap())
        return prefs;
    const engine::Value enabled = config.find(QStringLiteral("enabled"));
    // Only a real boolean true turns the screen on; a text "true" or a number leaves it off.
    prefs.enabled = enabled.isBool() && enabled.toBool();
    prefs.monitor = text(config, QStringLiteral("monitor"));
    prefs.video = text(config, QStringLiteral("video"));
    const engine::Value monitors = config.find(QStringLiteral("monitors"));
    if (monitors.isList()) {
        for (const engine::Value &entry : monitors.toList()) {
            // Entries that are not maps are skipped. A map lacking "id" or "name" still adds a
            // monitor, with that field empty.
            if (entry.isMap())
                prefs.monitors.append({text(entry, QStringLiteral("id")), text(entry, QStringLiteral("name"))});
        }
    }
    return prefs;
}

QCoro::Task<SecondScreenPrefs> SecondScreenPrefs::load()
{
    engine::Value config;
    try {
        config = co_await BizerbaChannel::invoke(QStringLiteral("secondScreenGetConfig"));
    } catch (...) {
        ignored(QStringLiteral("secondScreenGetConfig"));
    }
    SecondScreenPrefs prefs = fromConfig(config);
    co_return prefs;
}

QCoro::Task<> SecondScreenPrefs::save() const
{
    // The host keeps the settings and opens the window from them: both, or the window shows what
    // was saved before.
    platform::checkEffect(QStringLiteral("secondScreenSetConfig"));
    const engine::Value arguments = engine::ValueMap{
        {QStringLiteral("enabled"), enabled}, {QStringLiteral("monitor"), monitor}, {QStringLiteral("video"), video}};
    co_await BizerbaChannel::invoke(QStringLiteral("secondScreenSetConfig"), arguments);
    co_await apply();
}

QCoro::Task<> SecondScreenPrefs::apply()
{
    try {
        co_await BizerbaChannel::invoke(QStringLiteral("secondScreenApply"));
    } catch (...) {
        ignored(QStringLiteral("secondScreenApply"));
    }
}

QCoro::Task<std::optional<QString>> SecondScreenPrefs::pickVideo()
{
    const engine::Value answer = co_await BizerbaChannel::invoke(QStringLiteral("secondScreenPickVideo"));
    // A non-text answer and an empty path both count as no file chosen.
    if (!answer.isString() || answer.toString().isEmpty())
        co_return std::nullopt;
    std::optional<QString> path = answer.toString();
    co_return path;
}
