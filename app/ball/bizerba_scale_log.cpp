
#include "ball/bizerba_scale_log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void reportOwnFailure(const QString &what)
{
    platform::console(QStringLiteral("[BIZERBA][log] ") + what);
}

// Where the newest whole entries that fit in `budget` bytes begin: an entry starts with "[" at the
// very beginning or right after a "---" line. When even the newest entry is larger, it is kept
// alone, so the latest failure is never the one dropped.
qsizetype cutPosition(const QByteArray &text, qsizetype budget)
{
    static const QByteArray separator = QByteArrayLiteral("---\n[");
    qsizetype last = -1;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        const qsizetype start = at + separator.size() - 1;
        if (text.size() - start <= budget)
            return start;
        last = start;
        from = start;
    }
    return last < 0 ? 0 : last;
}

void trim(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportOwnFailure(QStringLiteral("não foi possível reduzir o log: ") + file.errorString());
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    const qsizetype start = cutPosition(text, BizerbaScaleLog::maxBytes / 2);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.constData() + start, text.size() - start) < 0
        || !out.commit())
        reportOwnFailure(QStringLiteral("não foi possível reduzir o log: ") + out.errorString());
}

} // namespace

QString BizerbaScaleLog::filePath()
{
    return QDir(platform::Folders::appSupport()).filePath(QStringLiteral("bizerba_scale_error.log"));
}

QString BizerbaScaleLog::stamp(qint64 micros)
{
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const int extra = int(micros - millis * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

QByteArray BizerbaScaleLog::entry(qint64 micros, const QString &place, const QString &error, const QString &stackTrace)
{
    QString text = QLatin1Char('[') + stamp(micros) + QStringLiteral("] ") + place + QLatin1Char('\n') + error
                   + QLatin1Char('\n');
    if (!stackTrace.isEmpty())
        text += stackTrace + QLatin1Char('\n');
    text += QStringLiteral("---\n");
    return text.toUtf8();
}

void BizerbaScaleLog::writeError(const QString &place, const QString &error, const QString &stackTrace)
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        reportOwnFailure(QStringLiteral("não foi possível criar a pasta ") + folder);
        return;
    }
    const QByteArray bytes = entry(platform::Clock::instance().nowMicros(), place, error, stackTrace);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportOwnFailure(file.errorString());
        return;
    }
    const bool written = file.write(bytes) == bytes.size();
    const qint64 size = file.size();
    file.close();
    if (!written) {
        reportOwnFailure(file.errorString());
        return;
    }
    if (size > maxBytes)
        trim(path);
}

void BizerbaScaleLog::writeError(const QString &place, const std::exception_ptr &error)
{
    writeError(place, platform::errorText(error), platform::errorTrace(error));
}

QString BizerbaScaleLog::read()
{
    QFile file(filePath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Falha ao ler log da Bizerba: ") + file.errorString();
    // A file from before the cap may be of any size: show only its newest maxBytes, from the
    // first entry that starts in them, so a dialog never loads the whole of it.
    const qint64 size = file.size();
    if (size <= maxBytes)
        return QString::fromUtf8(file.readAll());
    if (!file.seek(size - maxBytes))
        return QStringLiteral("Falha ao ler log da Bizerba: ") + file.errorString();
    const QByteArray tail = file.read(maxBytes);
    // An entry begins right after a "---" line; one entry larger than the window is shown as its tail.
    qsizetype start = tail.indexOf("---\n[");
    start = start < 0 ? 0 : start + 4;
    return QString::fromUtf8(tail.constData() + start, tail.size() - start);
}

void BizerbaScaleLog::clear()
{
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        reportOwnFailure(file.errorString());
}
