#pragma once
// The terminal's NFC tag reader, our stand-in for the platform's NFC service. One reader per
// process, shared by its users (the background listener and the linking station) through a
// handle each: a poll supersedes another handle's pending poll, which then fails, and release()
// ends only its own handle's poll. Tag ids are upper-case hexadecimal.
//
// The readers answer as a platform channel would, in loose values: availability as a boolean,
// a tag as a map with an "id" text. The handle reads those answers leniently (a missing or
// mistyped boolean is false; an answer that is not a map, or whose "id" is missing or not text,
// is the id "-1", with a console line).
//
// Until a reader is installed the process has none: NFC is not available.

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <memory>

namespace platform::nfc {

class NfcReader
{
public:
    virtual ~NfcReader() = default;

    virtual QCoro::Task<QVariant> isAvailable() = 0;
    // Waits up to `timeoutMillis` for a tag; fails on time-out, on a reader error and when another
    // handle's poll supersedes this one.
    virtual QCoro::Task<QVariant> poll(int handle, qint64 timeoutMillis) = 0;
    // Ends `handle`'s pending poll, if any (it fails), and frees the reader for others.
    virtual QCoro::Task<> release(int handle) = 0;

    static void install(std::shared_ptr<NfcReader> reader);
    // The installed reader; a reader that is never available when none is.
    static std::shared_ptr<NfcReader> current();
};

struct NfcTag
{
    QString id;
};

// One user's hold on the process's reader.
class NfcHandle
{
public:
    NfcHandle();

    QCoro::Task<bool> isAvailable();
    QCoro::Task<NfcTag> poll(qint64 timeoutMillis);
    QCoro::Task<> release();

    // The lenient readings, for the reader's answers.
    static bool readAvailable(const QVariant &answer);
    static NfcTag readTag(const QVariant &answer);

private:
    int m_id;
};

} // namespace platform::nfc
