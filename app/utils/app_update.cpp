/*
 * Checks for app updates. announcementFrom turns a version-service response into an outcome and
 * version text, formatVersionWithDots normalises a version for display, and compareAsIntegers
 * decides whether the announced version is newer. Both service addresses come from an environment
 * variable, then a stored preference, then a built-in host, and are refused when the setting is
 * more than a host and an optional port.
 */
#include "utils/app_update.h"

#include "platform/json.h"
#include "platform/preferences.h"

#include <QStringList>
#include <optional>

namespace app_update {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool hasDigit(const QString &text)
{
    for (QChar c : text) {
        if (isDigit(c))
            return true;
    }
    return false;
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (isDigit(c))
            digits += c;
    }
    return digits;
}

// "VERSAO" as text, else the first value's text, else "".
QString versaoOrFirst(const platform::JsonValue &object)
{
    if (const platform::JsonValue *versao = object.find(u"VERSAO"))
        return versao->toText();
    const auto &members = object.members();
    return members.empty() ? QString() : members.front().second.toText();
}

QString fromArrayRow(const platform::JsonValue &row)
{
    // The first member whose text holds a digit and is not the literal "ZKN" is the version;
    // otherwise the row falls back to VERSAO or its first value.
    for (const auto &[key, value] : row.members()) {
        const QString text = value.toText();
        if (hasDigit(text) && text != QLatin1String("ZKN"))
            return text;
    }
    return versaoOrFirst(row);
}

// Empty text, or a run too long for 64 bits, fails, and callers treat that as not comparable.
std::optional<qint64> toInt64(const QString &digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The digit runs of a version; a single run splits like the formatter does (one digit each for
// the first three parts, the rest as the fourth).
QStringList partsOf(const QString &text)
{
    // Example: "1.2.30" gives 1, 2, 30; "12345" gives 1, 2, 3, 45; "12" gives 1, 2.
    QStringList runs;
    QString run;
    for (QChar c : text) {
        if (isDigit(c)) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    if (runs.size() == 1) {
        const QString lone = runs.front();
        runs.clear();
        qsizetype i = 0;
        for (; i < 3 && i < lone.size(); ++i)
            runs << lone.mid(i, 1);
        if (i < lone.size())
            runs << lone.mid(i);
    }
    return runs;
}

QString hostSetting(const char *variable, const QString &preference, const QString &fallback)
{
    // Both sources are trimmed, and a blank value falls through to the next source.
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const auto stored = platform::Preferences::instance().getString(preference); stored && !stored->trimmed().isEmpty())
        return stored->trimmed();
    return fallback;
}

// "host" or "host:port" as the authority of `scheme`, with `path` and `query`; invalid when the
// setting holds anything else (a user, a path).
QUrl addressOn(const QString &scheme, const QString &authority, const QString &path, const QString &query)
{
    QUrl url;
    url.setScheme(scheme);
    // StrictMode leaves a malformed authority invalid; a user part, an empty host or a slash is
    // also refused.
    url.setAuthority(authority, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || authority.contains(QLatin1Char('/')))
        return QUrl();
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

} // namespace

Announcement announcementFrom(int status, const QByteArray &contentType, const QString &text)
{
    // Statuses outside 2xx fail, other 2xx codes such as 204 mean nothing new, and only 200
    // carries a version.
    if (status < 200 || status > 299)
        return {Outcome::Failed, {}};
    if (status != 200)
        return {Outcome::Unchanged, {}};
    if (!contentType.toLower().contains("json"))
        return {Outcome::Announced, text.trimmed()};
    platform::JsonValue body;
    try {
        body = platform::parseJson(text);
    } catch (const std::exception &) {
        // Unparseable JSON counts as a failed check, not an empty announcement.
        return {Outcome::Failed, {}};
    }
    // An array uses only its first row, which must be an object; an empty array falls through to
    // the final text conversion.
    if (body.isArray() && !body.items().empty()) {
        const platform::JsonValue &first = body.items().front();
        if (!first.isObject())
            return {Outcome::Failed, {}};
        return {Outcome::Announced, fromArrayRow(first)};
    }
    if (body.isObject())
        return {Outcome::Announced, versaoOrFirst(body)};
    return {Outcome::Announced, body.toText().trimmed()};
}

QString formatVersionWithDots(const QString &version)
{
    const QString digits = digitsOf(version);
    if (digits.isEmpty())
        return version;
    // Text of only digits and dots, with at least one dot, is kept; anything else is rebuilt from
    // its digits alone.
    bool dottedDigits = version.contains(QLatin1Char('.'));
    for (QChar c : version) {
        if (!isDigit(c) && c != QLatin1Char('.'))
            dottedDigits = false;
    }
    if (dottedDigits)
        return version;
    QString shown;
    int parts = 1;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        shown += digits[i];
        if (i < 3 && i + 1 < digits.size()) {
            shown += QLatin1Char('.');
            ++parts;
        }
    }
    for (; parts < 4; ++parts)
        shown += QStringLiteral(".0");
    return shown;
}

bool compareAsIntegers(const QString &current, const QString &announced)
{
    const QStringList have = partsOf(current);
    const QStringList offered = partsOf(announced);
    // True only when the announced version is newer; a side with no digits makes the result false.
    if (have.isEmpty() || offered.isEmpty())
        return false;
    // The first three parts compare as numbers, and a missing part counts as 0.
    for (int i = 0; i < 3; ++i) {
        const auto a = i < have.size() ? toInt64(have[i]) : std::optional<qint64>(0);
        const auto b = i < offered.size() ? toInt64(offered[i]) : std::optional<qint64>(0);
        if (!a || !b)
            return false;
        if (*a != *b)
            return *b > *a;
    }
    QString restHave = have.mid(3).join(QString());
    QString restOffered = offered.mid(3).join(QString());
    const qsizetype width = std::max(restHave.size(), restOffered.size());
    if (width == 0)
        return false;
    restHave = restHave.leftJustified(width, QLatin1Char('0'));
    restOffered = restOffered.leftJustified(width, QLatin1Char('0'));
    const auto a = toInt64(restHave);
    const auto b = toInt64(restOffered);
    return a && b && *b > *a;
}

QUrl versionServiceUrl()
{
    const QString host = hostSetting("QUILLO_VERSION_SERVICE_HOST", QStringLiteral("version_service_host"),
                                     QStringLiteral("versoes.quillo.invalid"));
    return addressOn(QStringLiteral("http"), host, QStringLiteral("/getdadosfuncao/torvaversaoapp/ZKN"), QString());
}

QUrl updatePortalUrl()
{
    const QString host = hostSetting("QUILLO_UPDATE_PORTAL_HOST", QStringLiteral("update_portal_host"),
                                     QStringLiteral("loja.quillo.invalid"));
    return addressOn(QStringLiteral("https"), host, QStringLiteral("/AppDetail"), QStringLiteral("slug=quillo"));
}

bool isOpenablePortal(const QUrl &url)
{
    // An empty QUrl returned by addressOn for a bad setting fails here and is never opened.
    return url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace app_update
