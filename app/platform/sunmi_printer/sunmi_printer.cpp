/*
 * Picks the printer service: an installed one if any. Otherwise a spool is used when
 * QUILLO_POS_SPOOL_DIR names an existing folder, and failing that, one whose every operation fails
 * as not implemented. The spool gathers aligned lines in memory and, when buffered printing ends,
 * writes them to the next numbered file and empties the buffer.
 */
#include "platform/sunmi_printer/sunmi_printer.h"

#include "platform/console.h"
#include "platform/errors.h"
#include "utils/receipt_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace platform {

namespace {

constexpr int kColumns = 32;

// No Sunmi printer service on this platform.
class Unavailable : public SunmiPrinter
{
public:
    QCoro::Task<> initPrinter() override
    {
        throw NotImplementedError(QString());
        co_return;
    }
    QCoro::Task<> enterPrinterBuffer(bool) override { return unavailable(); }
    QCoro::Task<> setFontSize(int) override { return unavailable(); }
    QCoro::Task<> setAlignment(Alignment) override { return unavailable(); }
    QCoro::Task<> printText(QString) override { return unavailable(); }
    QCoro::Task<> lineWrap(int) override { return unavailable(); }
    QCoro::Task<> exitPrinterBuffer(bool) override { return unavailable(); }

private:
    // A coroutine, so each forwarding override returns a task that fails with NotImplementedError
    // when awaited.
    static QCoro::Task<> unavailable()
    {
        throw NotImplementedError(QString());
        co_return;
    }
};

// Lays the receipt out as the paper would show it and writes it to the spool folder.
class Spool : public SunmiPrinter
{
public:
    explicit Spool(QString dir)
        : m_dir(std::move(dir))
    {
    }

    QCoro::Task<> initPrinter() override
    {
        m_alignment = Alignment::Left;
        co_return;
    }
    QCoro::Task<> enterPrinterBuffer(bool clear) override
    {
        // Without clear, lines printed since the last exit stay in front of the new receipt.
        if (clear)
            m_lines.clear();
        co_return;
    }
    QCoro::Task<> setFontSize(int) override { co_return; }
    QCoro::Task<> setAlignment(Alignment alignment) override
    {
        m_alignment = alignment;
        co_return;
    }
    QCoro::Task<> printText(QString text) override
    {
        // Each line of the text is aligned on its own, and a trailing newline adds an empty line.
        for (const QString &line : text.split(QLatin1Char('\n')))
            m_lines << aligned(line);
        co_return;
    }
    QCoro::Task<> lineWrap(int lines) override
    {
        for (int i = 0; i < lines; ++i)
            m_lines << QString();
        co_return;
    }
    QCoro::Task<> exitPrinterBuffer(bool) override
    {
        // The exit's clear flag is ignored and the lines are always written. A failed write throws
        // before they are dropped, so they are kept.
        write();
        m_lines.clear();
        co_return;
    }

private:
    QString aligned(const QString &line) const
    {
        // Width comes from receipt::columns, not the character count, and a line of 32 or more
        // columns is left as it is. A 20-column line gets 6 spaces centred and 12 right-aligned.
        const int free = kColumns - receipt::columns(line);
        if (free <= 0 || m_alignment == Alignment::Left)
            return line;
        return QString(m_alignment == Alignment::Center ? free / 2 : free, QLatin1Char(' ')) + line;
    }

    void write()
    {
        static const QRegularExpression pattern(QStringLiteral("^recibo-(\\d+)-.*\\.txt$"));
        const QDir dir(m_dir);
        int highest = 0;
        // The new number is one above the highest in the folder, so recibo-0007-… leads to
        // recibo-0008-…; an empty folder starts at 0001.
        for (const QString &name : dir.entryList({QStringLiteral("recibo-*.txt")}, QDir::Files)) {
            const auto match = pattern.match(name);
            if (match.hasMatch())
                highest = std::max(highest, match.captured(1).toInt());
        }
        const QString path = dir.absoluteFilePath(
            QStringLiteral("recibo-%1-internaD2.txt").arg(highest + 1, 4, 10, QLatin1Char('0')));
        QSaveFile file(path);
        const QByteArray bytes = (m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
            throw AppError(QStringLiteral("Não foi possível gravar o recibo: ") + file.errorString());
        console(QStringLiteral("[sunmi_printer] recibo gravado em ") + path);
    }

    QString m_dir;
    Alignment m_alignment = Alignment::Left;
    QStringList m_lines;
};

std::shared_ptr<SunmiPrinter> &installed()
{
    static std::shared_ptr<SunmiPrinter> printer;
    return printer;
}

} // namespace

std::shared_ptr<SunmiPrinter> SunmiPrinter::instance()
{
    // An installed printer takes precedence. Otherwise a new object is built on each call, so
    // callers share no alignment or lines.
    if (installed())
        return installed();
    const QString dir = qEnvironmentVariable("QUILLO_POS_SPOOL_DIR");
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        return std::make_shared<Spool>(QDir(dir).absolutePath());
    return std::make_shared<Unavailable>();
}

void SunmiPrinter::setInstance(std::shared_ptr<SunmiPrinter> printer)
{
    installed() = std::move(printer);
}

} // namespace platform
