/*
 * Implements the Bizerba scale as calls on the host channel, each Scale override forwarding to a
 * static method. Price and tare live in statics and are always sent together. Connection and tare
 * changes are announced only when the value really changes, and each weight read is announced and
 * left in peso. Reading, sending and zeroing connect first when not connected, unless the last
 * attempt found the control class missing.
 */
#include "ball/bizerba_ball.h"

#include "ball/bizerba_scale_log.h"
#include "platform/bizerba_channel.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "utils/decimal.h"

#include <cmath>
#include <utility>
#include <limits>
#include "platform/async.h"

namespace {

// The host's texts for an error reply; the other failures are not ours to catch.
QString messageOf(const std::exception_ptr &error)
{
    // Rethrows only to pick the type: ChannelError and AppError give their own message, anything
    // else falls back to errorText.
    try {
        std::rethrow_exception(error);
    } catch (const platform::ChannelError &e) {
        return e.message();
    } catch (const platform::AppError &e) {
        return e.message();
    } catch (...) {
    }
    return platform::errorText(error);
}

void report(const QString &place, const std::exception_ptr &error)
{
    platform::console(QStringLiteral("[BIZERBA][") + place + QStringLiteral("] ") + messageOf(error));
    BizerbaScaleLog::writeError(place, error);
}

} // namespace

double BizerbaBall::readNumber(const QString &text)
{
    bool ok = false;
    // For example " 55,90 " gives 55.9, while "abc" or an empty text gives 0.
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QCoro::Task<> BizerbaBall::ensureConnected()
{
    // A missing control class blocks automatic attempts; only an explicit connectTo can clear the
    // flag.
    if (!connected && !comClassMissing)
        co_await connectTo();
}

QCoro::Task<bool> BizerbaBall::connectTo()
{
    platform::checkEffect(QStringLiteral("A conexão da balança Bizerba"));
    std::exception_ptr failure;
    try {
        co_await BizerbaChannel::invoke(QStringLiteral("scaleConnect"));
    } catch (const platform::ChannelError &) {
        failure = std::current_exception();
    }
    if (!failure) {
        definirConexao(true);
        comClassMissing = false;
        co_return true;
    }
    definirConexao(false);
    // Finding 0x80040154 in the error text sets comClassMissing, which stops ensureConnected from
    // retrying.
    comClassMissing = platform::errorText(failure).contains(QLatin1String("0x80040154"));
    report(QStringLiteral("connectTo"), failure);
    co_return false;
}

QCoro::Task<> BizerbaBall::priceTrigger()
{
    co_await ensureConnected();
    std::exception_ptr failure;
    try {
        const engine::Value grams = co_await BizerbaChannel::invoke(QStringLiteral("scaleReadWeight"));
        // The host replies in integer grams: 1234 becomes "1.234" and null counts as zero. Any
        // other type is a TypeError, logged below with peso unchanged.
        if (grams.isNull())
            peso = decimal::format(0, 3);
        else if (grams.isInteger())
            peso = decimal::format(double(grams.toInt64()) / 1000.0, 3);
        else
            throw platform::TypeError(QStringLiteral("peso em gramas não é um inteiro"));
        announceWeight(Kind::bizerba, peso);
    } catch (const platform::ChannelError &) {
        failure = std::current_exception();
    } catch (const platform::TypeError &) {
        failure = std::current_exception();
    }
    if (failure)
        report(QStringLiteral("priceTrigger"), failure);
}

QCoro::Task<> BizerbaBall::sendPrice(QString text)
{
    price = readNumber(text);
    co_await _sendPriceTara();
}

QCoro::Task<> BizerbaBall::sendTara(QString text)
{
    const double tare = readNumber(text);
    // A negative tare is logged and neither stored nor sent.
    if (tare < 0) {
        BizerbaScaleLog::writeError(QStringLiteral("sendTara"), QStringLiteral("Tara negativa bloqueada: ") + text);
        co_return;
    }
    // Converted to thousandths, so "0,040" gives 40 g; a value that does not convert or exceeds
    // int32 is refused.
    const std::optional<qint64> grams = decimal::toUnits(tare, 3);
    if (!grams || *grams > std::numeric_limits<qint32>::max()) {
        BizerbaScaleLog::writeError(QStringLiteral("sendTara"), QStringLiteral("Tara inválida bloqueada: ") + text);
        co_return;
    }
    // taraG changes before the send, so the held tare is the new one even when the send fails.
    definirTara(int(*grams));
    co_await _sendPriceTara();
}

QCoro::Task<> BizerbaBall::_sendPriceTara()
{
    co_await ensureConnected();
    const engine::Value arguments = engine::ValueMap{
        {QStringLiteral("price"), price}, {QStringLiteral("taraG"), taraG}, {QStringLiteral("perKg"), true}};
    std::exception_ptr failure;
    try {
        co_await BizerbaChannel::invoke(QStringLiteral("scaleSendPriceTara"), arguments);
    } catch (const platform::ChannelError &) {
        failure = std::current_exception();
    }
    if (failure)
        report(QStringLiteral("sendPriceTara"), failure);
}

QCoro::Task<> BizerbaBall::resetPriceAndTara()
{
    co_await ensureConnected();
    // Price and tare are zeroed locally before the zero command, so they stay 0 even if it fails;
    // peso is cleared either way.
    price = 0;
    definirTara(0);
    std::exception_ptr failure;
    try {
        co_await BizerbaChannel::invoke(QStringLiteral("scaleZero"));
    } catch (const platform::ChannelError &) {
        failure = std::current_exception();
    }
    peso.clear();
    if (failure)
        report(QStringLiteral("resetPriceAndTara"), failure);
}

QCoro::Task<> BizerbaBall::disconnect()
{
    std::exception_ptr failure;
    try {
        co_await BizerbaChannel::invoke(QStringLiteral("disconnect"));
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    definirConexao(false);
    peso.clear();
    if (failure)
        report(QStringLiteral("disconnect"), failure);
}

void BizerbaBall::definirConexao(bool on)
{
    // std::exchange stores the new value and returns the old, so the announcement fires only on an
    // actual change.
    if (std::exchange(connected, on) != on)
        announceConnection(Kind::bizerba, on);
}

void BizerbaBall::definirTara(int grams)
{
    if (std::exchange(taraG, grams) != grams)
        announceTare(Kind::bizerba, grams);
}

QCoro::Task<> BizerbaBall::setPrice(QString text)
{
    co_await sendPrice(std::move(text));
}

QCoro::Task<> BizerbaBall::setTare(QString text)
{
    co_await sendTara(std::move(text));
}

QCoro::Task<> BizerbaBall::requestWeight()
{
    co_await priceTrigger();
}

QCoro::Task<> BizerbaBall::clearPriceAndTare()
{
    co_await resetPriceAndTara();
}

// The address is unused; the result is whatever connectTo gives.
QCoro::Task<bool> BizerbaBall::connectScale(QString)
{
    co_return co_await connectTo();
}

QCoro::Task<> BizerbaBall::disconnectScale()
{
    co_await disconnect();
}
