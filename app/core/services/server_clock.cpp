/*
 * Keeps the offset between server time and local time. load restores it from the preferences,
 * syncDatasnapServerTime measures it against the server, and now and nowMicros add it to the local
 * clock. The server's text is parsed as local time, so the offset also takes in any time-zone
 * difference between the two. Until load or a sync runs, the offset is zero.
 */
#include "core/services/server_clock.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/preferences.h"

#include <QStringList>

using namespace std::chrono;

std::chrono::microseconds ServerClock::_offset{0};

qint64 ServerClock::nowMicros()
{
    return platform::Clock::instance().nowMicros() + _offset.count();
}

QDateTime ServerClock::now()
{
    // Floor division keeps times before the epoch on the right millisecond too.
    const qint64 micros = nowMicros();
    qint64 millis = micros / 1000;
    // Example: micros -1500 divides to -1 with remainder -500, so millis becomes -2, the floor.
    if (micros % 1000 < 0)
        --millis;
    return QDateTime::fromMSecsSinceEpoch(millis);
}

void ServerClock::load()
{
    const auto stored = platform::Preferences::instance().getInt(QString::fromLatin1(preferenceKey));
    // The stored milliseconds are widened to microseconds. When getInt gives nothing, the offset
    // is reset to zero even if one was already in memory.
    _offset = stored ? duration_cast<microseconds>(milliseconds(*stored)) : microseconds(0);
}

namespace {

int readField(const QString &field)
{
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    // Any field that is not a whole decimal number throws, so "1a" fails rather than reading as 1.
    if (!ok)
        throw platform::FormatError(QStringLiteral("Campo de data/hora inválido: \"%1\"").arg(field));
    return value;
}

} // namespace

QDateTime ServerClock::_parseBrDateTime(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        throw platform::FormatError(QStringLiteral("Data/hora vazia"));
    // Only the first three slash fields are read, and any more are ignored. Words after the time
    // are ignored too.
    const QStringList date = parts.at(0).split(QLatin1Char('/'));
    if (date.size() < 3)
        throw platform::FormatError(QStringLiteral("Data incompleta: \"%1\"").arg(parts.at(0)));
    const int day = readField(date.at(0));
    const int month = readField(date.at(1));
    const int year = readField(date.at(2));
    int hours = 0, minutes = 0, seconds = 0;
    if (parts.size() > 1) {
        const QStringList time = parts.at(1).split(QLatin1Char(':'));
        if (time.size() < 3)
            throw platform::FormatError(QStringLiteral("Hora incompleta: \"%1\"").arg(parts.at(1)));
        hours = readField(time.at(0));
        minutes = readField(time.at(1));
        seconds = readField(time.at(2));
    }
    const QDate d(year, month, day);
    const QTime t(hours, minutes, seconds);
    // Out-of-range numbers, such as day 31 of month 2 or hour 25, give an invalid QDate or QTime.
    // They are rejected here rather than rolled over.
    if (!d.isValid() || !t.isValid())
        throw platform::FormatError(QStringLiteral("Data/hora inexistente: \"%1\"").arg(text));
    return QDateTime(d, t, Qt::LocalTime);
}

QCoro::Task<> ServerClock::syncDatasnapServerTime(platform::HttpHeaders headers, QString address)
{
    auto &clock = platform::Clock::instance();
    // t0 is taken before the request, so the measured round trip covers the whole wait, time-out
    // included.
    const qint64 t0 = clock.nowMicros();
    const platform::HttpResponse response =
        co_await platform::HttpClient::instance().get(QUrl(address), std::move(headers), requestTimeoutMillis);
    if (response.status < 200 || response.status > 299)
        throw platform::AppError(QStringLiteral("Falha ao buscar hora do servidor. HTTP ") + QString::number(response.status));

    const qint64 t1 = platform::Clock::instance().nowMicros();
    // The server is taken to have read its clock halfway through the round trip, counted in whole
    // milliseconds. A round trip of 301500 µs gives 301 ms, halved to 150, so serverReadMicros is
    // t0 plus 150000.
    const qint64 halfRoundTripMillis = ((t1 - t0) / 1000) / 2;
    const qint64 serverReadMicros = t0 + halfRoundTripMillis * 1000;

    const QString body = response.text();
    const platform::JsonValue json = platform::parseJson(body);
    if (!json.isObject())
        throw platform::TypeError(QStringLiteral("Resposta de hora não é um objeto: ") + json.kindName());
    const platform::JsonValue *result = json.find(u"result");
    // A missing or null "result" passes this check and is then rejected below as an answer without
    // an item. Only a present value that is not a list is a TypeError.
    if (result && !result->isNull() && !result->isArray())
        throw platform::TypeError(QStringLiteral("\"result\" não é uma lista: ") + result->kindName());
    if (!result || result->isNull() || result->items().empty())
        throw platform::AppError(QStringLiteral("Resposta sem result[0]. Body: ") + body);

    const QDateTime serverTime = _parseBrDateTime(result->items().front().toText());
    // The server time has millisecond precision. The stored copy is cut to whole milliseconds, so
    // the microsecond part is kept only until the next restart.
    const microseconds offset(serverTime.toMSecsSinceEpoch() * 1000 - serverReadMicros);
    _offset = offset;
    platform::Preferences::instance().setInt(QString::fromLatin1(preferenceKey), duration_cast<milliseconds>(offset).count());
}
