/*
 * Recognises the filter strings the terminal sends by matching each one against a single fixed,
 * anchored pattern and taking out only its numbers. Any text that does not match exactly gives
 * nothing, or false.
 */
#include "filters.h"

#include <QRegularExpression>

namespace storesim {

std::optional<std::vector<int>> parseTipoProdFilter(const QString &filter)
{
    // Each number has at most six digits, so toInt cannot overflow. "COD_TIPO_PROD in (0,4)" gives
    // {0, 4}, while a space after the comma fails the match.
    static const QRegularExpression form(QStringLiteral(R"(^COD_TIPO_PROD in \((\d{1,6}(?:,\d{1,6})*)\)$)"));
    const auto match = form.match(filter);
    if (!match.hasMatch())
        return std::nullopt;
    std::vector<int> tipos;
    for (const QString &part : match.captured(1).split(QLatin1Char(',')))
        tipos.push_back(part.toInt());
    return tipos;
}

std::optional<std::pair<int, int>> parseComandaRangeFilter(const QString &filter)
{
    static const QRegularExpression form(QStringLiteral(R"(^cmd_nota\.NUM_COMANDA between (-?\d{1,9}) and (-?\d{1,9})$)"));
    const auto match = form.match(filter);
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1).toInt(), match.captured(2).toInt()};
}

bool isActiveObservationFilter(const QString &filter)
{
    // This is an exact comparison, so any change of spacing or case is refused.
    return filter == QLatin1String("ID_DEPARTAMENTO IS NOT NULL and (CHK_ATIVO='T' or CHK_ATIVO is null)");
}

std::optional<int> parseComandaNumber(const QString &text)
{
    // Nine digits at most keep the value inside int (999999999 < 2^31). The sign is optional, so
    // "-5" gives -5.
    static const QRegularExpression form(QStringLiteral(R"(^-?\d{1,9}$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

} // namespace storesim
