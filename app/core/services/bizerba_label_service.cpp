/*
 * Builds and sends the Bizerba label requests over BizerbaChannel. fields() turns an item's values
 * into a map of numbered, cleaned texts; imprimirEtiquetaItem adds the QR field and its content to
 * that map and sends printLabel; imprimirEtiquetaTeste reads the live weight first and prints a
 * fixed test item through the same path. The printing and layout calls do nothing, or refuse with
 * foraDoModo, unless isBizerba is set. Numbers use a comma as decimal separator, and non-finite
 * values are written as zero.
 */
#include "core/services/bizerba_label_service.h"

#include "ball/bizerba_scale_log.h"
#include "core/services/bizerba_prefs.h"
#include "platform/bizerba_channel.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "utils/decimal.h"

#include <QDate>
#include <cmath>
#include "platform/async.h"

namespace {

// The field number handed to the host as qrField, beside the numbered text fields.
const int qrField = 31;

} // namespace

QString BizerbaLabelService::cleanText(const QString &text)
{
    // Control characters (category Other_Control) become a blank each, so the text keeps its
    // length before the caret pass.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c.category() == QChar::Other_Control) ? QLatin1Char(' ') : c;
    // "^^[" would leave a "^[" behind after one pass.
    while (out.contains(QLatin1String("^[")))
        out.replace(QLatin1String("^["), QLatin1String("["));
    return out;
}

QString BizerbaLabelService::_fmt2(double value)
{
    // NaN or infinity prints as zero, never as a non-number text; the dot becomes a comma, so a
    // text such as 55.90 becomes 55,90.
    return decimal::format(std::isfinite(value) ? value : 0.0, 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString BizerbaLabelService::_fmt3(double value)
{
    // Same as _fmt2 with three places, for the weights: a weight shown as 1.250 becomes 1,250.
    return decimal::format(std::isfinite(value) ? value : 0.0, 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

engine::ValueMap BizerbaLabelService::fields(const QString &numComanda, const QString &descricao, double pesoKg,
                                             double precoKg, double taraKg, double total, const QString &obs,
                                             const QDate &today)
{
    // Cleaned once, so the empty check below sees the cleaned text; a comanda made only of control
    // characters becomes blanks, not empty.
    const QString comanda = cleanText(numComanda);
    const auto field = [](int number, const QString &text) {
        // Even the fixed captions go through cleanText, so every text in the map obeys the same
        // field rule.
        return engine::ValueMap::Entry{QString::number(number), cleanText(text)};
    };
    // Fields 28, 224 and 225 are sent empty. Field 226 is empty when there is no comanda number,
    // else "Comanda nº " followed by it.
    return engine::ValueMap{
        field(73, descricao),
        field(27, today.toString(QStringLiteral("dd/MM/yy"))),
        field(28, QString()),
        field(25, QStringLiteral("Peso Líq. (kg)")),
        field(10, QStringLiteral("Tara (kg)")),
        field(21, QStringLiteral("R$/kg")),
        field(1, _fmt3(pesoKg)),
        field(9, _fmt3(taraKg)),
        field(5, _fmt2(precoKg)),
        field(7, _fmt2(total)),
        field(223, obs),
        field(224, QString()),
        field(225, QString()),
        field(226, comanda.isEmpty() ? QString() : QStringLiteral("Comanda nº ") + comanda),
    };
}

QCoro::Task<std::optional<QString>> BizerbaLabelService::imprimirEtiquetaItem(QString numComanda, QString descricao,
                                                                              double pesoKg, double precoKg,
                                                                              double taraKg, double total, QString obs)
{
    // Checked before the mode test, so this gate applies to the call even outside Bizerba mode.
    platform::checkEffect(QStringLiteral("A etiqueta do item"));
    if (!isBizerba) {
        std::optional<QString> refusal = foraDoModo;
        co_return refusal;
    }
    // The label date comes from platform::Clock, not the system clock directly, and is formatted
    // dd/MM/yy in fields().
    const QDate today = platform::Clock::instance().now().date();
    const engine::Value arguments = engine::ValueMap{
        {QStringLiteral("fields"), fields(numComanda, descricao, pesoKg, precoKg, taraKg, total, obs, today)},
        {QStringLiteral("qrField"), qrField},
        {QStringLiteral("qrContent"), cleanText(numComanda)},
    };
    // Only a ChannelError is turned into a message; any other exception, cancellation among them,
    // passes to the caller.
    std::exception_ptr failure;
    QString message;
    try {
        co_await BizerbaChannel::invoke(QStringLiteral("printLabel"), arguments);
    } catch (const platform::ChannelError &e) {
        failure = std::current_exception();
        message = e.message();
    }
    if (!failure)
        co_return std::nullopt;
    // The error is logged with its captured exception, and the message returned to the screen
    // carries the channel's own text after the prefix.
    BizerbaScaleLog::writeError(QStringLiteral("printLabel"), failure);
    std::optional<QString> result = QStringLiteral("Falha ao imprimir a etiqueta: ") + message;
    co_return result;
}

QCoro::Task<std::optional<qint64>> BizerbaLabelService::_lerPesoGramas()
{
    std::optional<qint64> grams;
    try {
        // An integer answer is the weight in grams; null counts as 0 g. Any other kind of answer,
        // a string for example, leaves grams empty, the same as a failed read.
        const engine::Value answer = co_await BizerbaChannel::invoke(QStringLiteral("scaleReadWeight"));
        if (answer.isInteger())
            grams = answer.toInt64();
        else if (answer.isNull())
            grams = 0; // no answer counts as 0 g, and the scale did answer
    } catch (const platform::TaskEnded &) {
        // The end of the task is rethrown so cancelling it is not mistaken for a failed read.
        throw;
    } catch (...) {
        grams.reset();
    }
    co_return grams;
}

QCoro::Task<QString> BizerbaLabelService::imprimirEtiquetaTeste()
{
    platform::checkEffect(QStringLiteral("A etiqueta de teste"));
    if (!isBizerba) {
        QString refusal = foraDoModo;
        co_return refusal;
    }
    // A failed read still prints (the label tests printer and layout), at 0 g; the message says
    // so, or a 0,000 kg label would pass for a good weighing.
    const std::optional<qint64> grams = co_await _lerPesoGramas();
    // Grams to kilograms: 1250 g gives 1.25 kg, and the total sent is 1.25 × 55.9 = 69.875 before
    // formatting.
    const double peso = double(grams.value_or(0)) / 1000.0;
    const std::optional<QString> failure = co_await imprimirEtiquetaItem(
        QStringLiteral("123"), QStringLiteral("ETIQUETA DE TESTE"), peso, 55.9, 0.04, peso * 55.9);
    // A print failure's message wins; otherwise the success text only when the weight was read, so
    // a 0 g label from a failed read is reported as such.
    QString result = failure.value_or(grams ? QStringLiteral("Etiqueta impressa!") : pesoNaoLido);
    co_return result;
}

QCoro::Task<QString> BizerbaLabelService::getLayout()
{
    if (!isBizerba)
        co_return QString();
    const engine::Value answer = co_await BizerbaChannel::invoke(QStringLiteral("labelGetLayout"));
    // Any answer that is not a string gives "", the same as no layout; channel failures reach the
    // caller.
    QString path = answer.isString() ? answer.toString() : QString();
    co_return path;
}

QCoro::Task<> BizerbaLabelService::setLayout(QString path)
{
    platform::checkEffect(QStringLiteral("setLabelLayout"));
    // Outside Bizerba mode this returns quietly, after the effect check, without telling the
    // caller it did nothing.
    if (!isBizerba)
        co_return;
    const engine::Value arguments = engine::ValueMap{{QStringLiteral("path"), path}};
    co_await BizerbaChannel::invoke(QStringLiteral("labelSetLayout"), arguments);
}

QCoro::Task<std::optional<QString>> BizerbaLabelService::pickLayout()
{
    if (!isBizerba)
        co_return std::nullopt;
    const engine::Value answer = co_await BizerbaChannel::invoke(QStringLiteral("labelPickLayout"));
    // An empty path counts as a cancelled dialog, so callers never get an empty layout.
    if (!answer.isString() || answer.toString().isEmpty())
        co_return std::nullopt;
    std::optional<QString> path = answer.toString();
    co_return path;
}
