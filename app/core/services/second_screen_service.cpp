/*
 * Drives the customer screen from the open comanda. showConsumidosForCurrentCmd loads the items of
 * LocalCmd::numComanda, and showConsumidos checks that every item belongs to that comanda before
 * building the payload. send passes the result to the host. With no comanda open, the video call
 * is sent instead. Every host call goes through send, which sends nothing outside Bizerba mode and
 * turns failures into console lines.
 */
#include "core/services/second_screen_service.h"

#include "BaseConfigs/local_cmd.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bizerba_prefs.h"
#include "platform/async.h"
#include "platform/bizerba_channel.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "utils/decimal.h"

#include <cmath>

namespace {

// Server numbers are read leniently: a text that is not a number counts as 0.
double lenient(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A value that parses but is not finite also counts as 0, so no NaN or infinity reaches the
    // sums.
    return ok && std::isfinite(value) ? value : 0.0;
}

qint64 cents(const QString &text)
{
    // Amounts become whole cents, so the total is summed exactly in integers; when
    // decimal::toUnits gives no value, 0 is used.
    return decimal::toUnits(lenient(text), 2).value_or(0);
}

QString money(qint64 cents)
{
    // Cents back to text: 1250 is formatted as 12.5 with two places, and then its point becomes a
    // comma.
    return decimal::format(double(cents) / 100.0, 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QCoro::Task<> send(QString method, engine::Value arguments)
{
    platform::checkEffect(QStringLiteral("A tela do cliente (") + method + QLatin1Char(')'));
    // checkEffect runs in every mode; only after it does a non-Bizerba terminal return without
    // sending.
    if (!isBizerba)
        co_return;
    try {
        co_await BizerbaChannel::invoke(method, std::move(arguments));
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        platform::console(QStringLiteral("[SecondScreen] ") + method + QStringLiteral(": ")
                          + platform::errorText(std::current_exception()));
    }
}

// An item that names, as a number, another comanda than `open`.
bool foreign(const CmdProds &item, qint64 open)
{
    bool ok = false;
    const qint64 number = item.numComanda.trimmed().toLongLong(&ok);
    // A number that does not parse never counts as foreign. With 12 open, "12" and "abc" pass,
    // while "15" is foreign.
    return ok && number != open;
}

} // namespace

engine::ValueMap SecondScreenService::payload(qint64 comanda, int mesa, const RecordList<CmdProds> &items)
{
    engine::ValueList list;
    qint64 total = 0;
    // Walked in reverse, so the last record becomes the first entry of "items".
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const CmdProds &item = **it;
        // The total includes each item's ACRESCIMO, but an item's own "total" shows only its
        // VLR_TOTAL.
        total += cents(item.vlrTotal) + cents(item.acrescimo);
        const bool unit = item.flgUnidadeVenda.trimmed() == QLatin1String("UN");
        // Unit "UN" shows no decimals and every other unit three, followed by the unit text: 0.5
        // with "KG" becomes the quantity with three places and then " KG".
        const QString qtd = decimal::format(lenient(item.vlrQtde), unit ? 0 : 3) + QLatin1Char(' ') + item.flgUnidadeVenda;
        list.append(engine::ValueMap{
            {QStringLiteral("descricao"), item.descricao},
            {QStringLiteral("qtd"), qtd},
            {QStringLiteral("total"), money(cents(item.vlrTotal))},
        });
    }
    return engine::ValueMap{
        {QStringLiteral("comanda"), QString::number(comanda)},
        {QStringLiteral("mesa"), QString::number(mesa)},
        {QStringLiteral("total"), money(total)},
        {QStringLiteral("items"), list},
    };
}

QCoro::Task<> SecondScreenService::showConsumidos(RecordList<CmdProds> items)
{
    const qint64 open = LocalCmd::numComanda;
    // Zero or a negative number means no comanda is open.
    if (open <= 0) {
        co_await showVideo();
        co_return;
    }
    for (const auto &item : items) {
        // Null entries are skipped, and one foreign item cancels the whole send, leaving the
        // screen as it was.
        if (item && foreign(*item, open))
            co_return;
    }
    const engine::Value arguments = engine::ValueMap{{QStringLiteral("args"), payload(open, LocalCmd::mesa, items)}};
    co_await send(QStringLiteral("secondScreenConsumidos"), arguments);
}

QCoro::Task<> SecondScreenService::showVideo()
{
    co_await send(QStringLiteral("secondScreenVideo"), engine::Value());
}

QCoro::Task<> SecondScreenService::showConsumidosForCurrentCmd()
{
    const qint64 open = LocalCmd::numComanda;
    if (open <= 0) {
        co_await showVideo();
        co_return;
    }
    RecordList<CmdProds> items = co_await CmdRepository().retornaJsonp(open);
    // "Início" or another comanda came while the items were on their way.
    if (LocalCmd::numComanda != open)
        co_return;
    co_await showConsumidos(std::move(items));
}
