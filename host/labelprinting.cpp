/*
 * Builds and sends the printer commands for one item label through OposDriver. PrintLabel
 * connects, issues its fixed DirectIO setup and the layout path, and enters page mode. It then
 * writes each field and an optional QR code as escape sequences and ends with a final page-mode
 * call. Every driver call returns an empty text on success, so the label stops at the first
 * failure.
 */
#include "labelprinting.h"

#include "oposdriver.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>

QString DefaultLayoutFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/layouts"));
}

QString LabelLayoutPath()
{
    const QString stored = ReadSettingString(QStringLiteral("LabelLayout"));
    if (!stored.isEmpty())
        return stored;
    return QDir(DefaultLayoutFolder()).filePath(QStringLiteral("002-Etiqueta-Limpa.xml"));
}

// Each UTF-16 unit is tested alone; every unit at or above U+0020 other than U+007F is kept,
// including non-Latin text and surrogate pairs.
QString StripControlCharacters(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            clean.append(c);
    return clean;
}

QString EmbeddedSetting(const QString &setting)
{
    const QString body = QStringLiteral("BIZBCD;") + setting;
    // The length is the body's UTF-16 count: "CORRECTIONLEVEL=0" gives a 24-unit body and so ESC
    // "|*24E".
    return QChar(27) + QStringLiteral("|*") + QString::number(body.size()) + QLatin1Char('E') + body;
}

QString QrSequence(const QString &content)
{
    const QString body = QStringLiteral("s204h000w000a-2t-11d") + content + QLatin1Char('e');
    return QChar(27) + QStringLiteral("|*") + QString::number(body.size()) + QLatin1Char('R') + body;
}

QByteArray PrintLabel(OposDriver &driver, const QString &layoutPath, const LabelFields &fields,
                      qint32 qrField, const QString &qrContent)
{
    if (QByteArray text = driver.ConnectPrinter(); !text.isEmpty())
        return text;
    if (QByteArray text = driver.PrinterDirectIO(6, 1, QString()); !text.isEmpty())
        return text;
    if (QByteArray text = driver.PrinterDirectIO(19, 2, QString()); !text.isEmpty())
        return text;
    if (QByteArray text = driver.PrinterDirectIO(4, 0, layoutPath); !text.isEmpty())
        return text;
    if (QByteArray text = driver.PrinterPageModePrint(1); !text.isEmpty())
        return text;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // Key 3 with "Queijo" becomes "^[3;Queijo".
        const QString data =
            QStringLiteral("^[") + QString::number(it.key()) + QLatin1Char(';') + StripControlCharacters(it.value());
        if (QByteArray text = driver.PrinterPrintNormal(data); !text.isEmpty())
            return text;
    }
    const QString qr = StripControlCharacters(qrContent);
    // The QR settings and sequence are sent only when the content still has characters after
    // stripping.
    if (!qr.isEmpty()) {
        if (QByteArray text = driver.PrinterPrintNormal(EmbeddedSetting(QStringLiteral("CORRECTIONLEVEL=0")));
            !text.isEmpty())
            return text;
        if (QByteArray text = driver.PrinterPrintNormal(EmbeddedSetting(QStringLiteral("DOTWIDTH=2")));
            !text.isEmpty())
            return text;
        const QString data = QStringLiteral("^[") + QString::number(qrField) + QLatin1Char(';') + QrSequence(qr);
        if (QByteArray text = driver.PrinterPrintNormal(data); !text.isEmpty())
            return text;
    }
    // The result of this last page-mode call is the label's result.
    return driver.PrinterPageModePrint(3);
}
