#pragma once
// "bizerba_scale_error.log" in the application-support folder: the scale's and the label
// printer's failures, entry by entry, for the log dialog of the scale settings.
//
// An entry:
//   [2026-03-05T14:07:09.123456] connectTo
//   <the error's text form>
//   <stack trace, when one is given>
//   ---
// The stamp has milliseconds, and microseconds only when they are not zero (platform::Clock).
//
// Each entry is built in memory and appended in one write, then the file is closed: the close
// action of a scale terminal ends the process at once, and a half-written entry would be torn.
// The file is kept under maxBytes: an append past it keeps only the newest whole entries within
// half of it, rewritten through a QSaveFile. The log never stops its caller: its own failures go
// to the console ("[BIZERBA][log] ...").

#include <QString>
#include <exception>

class BizerbaScaleLog
{
    Q_DISABLE_COPY_MOVE(BizerbaScaleLog)
public:
    static constexpr qint64 maxBytes = 1024 * 1024;

    static void writeError(const QString &place, const QString &error, const QString &stackTrace = {});
    // The error's text form and, when it has one, its trace.
    static void writeError(const QString &place, const std::exception_ptr &error);
    // "" when the file does not exist; "Falha ao ler log da Bizerba: ..." when it cannot be read.
    // Of a larger file (written before the cap), the entries that start in its newest maxBytes.
    static QString read();
    static QString filePath();
    // Empties the file when it exists.
    static void clear();

    // The entry as writeError appends it, stamped `micros` (local time, since the epoch).
    static QByteArray entry(qint64 micros, const QString &place, const QString &error, const QString &stackTrace);
    // The stamp of an entry: ISO 8601 local time, milliseconds, microseconds when not zero.
    static QString stamp(qint64 micros);

private:
    BizerbaScaleLog() = delete;
};
