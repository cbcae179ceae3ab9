#pragma once
// The update check, without screens: where the maker's version service and store page are, what
// version an answer of the service announces, how a version is shown and whether it is newer.

#include <QString>
#include <QUrl>

namespace app_update {

enum class Outcome {
    Announced, // the text is the announced version
    Unchanged, // an answer that carries no version: nothing changes
    Failed,    // the answer cannot be used: the check failed
};

struct Announcement
{
    Outcome outcome = Outcome::Failed;
    QString text;
};

// The version announced by an answer with `status`, content type `contentType` and body `text`.
// A body whose content type names JSON is read as JSON; any other is plain text.
Announcement announcementFrom(int status, const QByteArray &contentType, const QString &text);

// The version as shown: a dotted version of digits stays as it is; other texts with digits are
// written as four dotted parts ("12345" -> "1.2.3.45", "ver 12" -> "1.2.0.0"); a text without
// digits is shown unchanged.
QString formatVersionWithDots(const QString &version);

// Whether `announced` is newer than `current`. Each version is its runs of digits ("1.10.0" is 1,
// 10, 0; a single run such as "10723" splits as the formatter splits it). The first three parts
// compare as numbers (a missing one counts 0); what follows compares as digits padded on the
// right to the same length, so 1.0.7.3 counts as newer than 1.0.7.23. No digits, or a number too
// long for 64 bits: false.
bool compareAsIntegers(const QString &current, const QString &announced);

// Where the service and the store page are. Their hosts are settings: the environment variables
// QUILLO_VERSION_SERVICE_HOST and QUILLO_UPDATE_PORTAL_HOST, else the preferences
// "version_service_host" and "update_portal_host", else hosts that resolve nowhere. A host that
// does not make an address gives an invalid URL.
QUrl versionServiceUrl();
QUrl updatePortalUrl();

// Whether `url` may be handed to the browser: an absolute https address with a host.
bool isOpenablePortal(const QUrl &url);

} // namespace app_update
