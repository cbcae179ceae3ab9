/*
 * Models the simulated label printer's page and turns it into files. LabelPage::begin opens a
 * page, and each printNormal call parses one command into a numbered text field, a QR code or a QR
 * setting. LabelSpool::write renders the page as a PNG, with text lines above the QR code, and
 * writes a JSON description under the next free number. EncodeQr, built on libqrencode, is used
 * twice: printNormal uses it to refuse a code too large before storing it, and write uses it to
 * draw the code.
 */
#include "labelspool.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <qrencode.h>

namespace opossim {

namespace {

constexpr qint32 Illegal = 106;
constexpr qint32 Failure = 111;
const QString QrPrefix = QStringLiteral("s204h000w000a-2t-11d");
// One QR module is dotWidth printer dots, and each dot is 4 image pixels, so the default dotWidth
// of 2 gives 8-pixel modules.
constexpr int PixelsPerDot = 4;
// Blank modules kept on every side of the code, counted inside the drawn square.
constexpr int QuietModules = 4;

// ESC "|*" length kind body, filling the whole of `data` from `from`. False when malformed.
bool parseSequence(const QString &data, qsizetype from, QChar *kind, QString *body)
{
    if (data.mid(from, 3) != QChar(27) + QStringLiteral("|*"))
        return false;
    qsizetype i = from + 3;
    const qsizetype digits = i;
    // Only ASCII digits count; isDigit() alone would also accept digits from other scripts.
    while (i < data.size() && data[i].isDigit() && data[i].unicode() < 128)
        ++i;
    // Refused: no digits, nothing left for the kind character, or a leading zero in a length of
    // two or more digits ("05"). A lone "0" is allowed.
    if (i == digits || i >= data.size() || (i - digits > 1 && data[digits] == QLatin1Char('0')))
        return false;
    bool ok = false;
    const int length = data.mid(digits, i - digits).toInt(&ok);
    *kind = data[i++];
    // The declared length must match every character after the kind exactly. Example: ESC "|*5R"
    // followed by "abcde" gives length 5, kind 'R' and body "abcde"; one character more or fewer
    // is refused, and a length too large for an int fails toInt.
    if (!ok || data.size() - i != length)
        return false;
    *body = data.mid(i);
    return true;
}

} // namespace

// Only the collected content is cleared; layout, correctionLevel and dotWidth carry over to the
// next page.
void LabelPage::begin()
{
    fields.clear();
    qrField = 0;
    qrContent.clear();
    hasQr = false;
    inPage = true;
}

QList<QList<bool>> EncodeQr(const QString &content, int correctionLevel)
{
    const QByteArray bytes = content.toUtf8();
    static const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // Version 0 lets libqrencode pick the smallest symbol that holds the data at the given level.
    // A level outside 0..3 is clamped, so 7 means H, and null comes back when no version can hold
    // the data.
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     levels[std::clamp(correctionLevel, 0, 3)]);
    QList<QList<bool>> rows;
    if (!code)
        return rows;
    for (int y = 0; y < code->width; ++y) {
        QList<bool> row;
        for (int x = 0; x < code->width; ++x)
            row.append(code->data[y * code->width + x] & 1);
        rows.append(row);
    }
    QRcode_free(code);
    return rows;
}

qint32 LabelPage::printNormal(const QString &data)
{
    if (!inPage)
        return Illegal;
    QChar kind;
    QString body;
    if (data.startsWith(QChar(27))) {
        // An embedded setting on its own.
        if (!parseSequence(data, 0, &kind, &body) || kind != QLatin1Char('E') || !body.startsWith(QLatin1String("BIZBCD;")))
            return Illegal;
        // Skips the seven characters of "BIZBCD;"; the rest must be NAME=value, so "DOTWIDTH=3"
        // sets dotWidth to 3. An unknown name or an out-of-range value changes nothing.
        const QString setting = body.mid(7);
        const qsizetype equals = setting.indexOf(QLatin1Char('='));
        bool ok = false;
        const int value = setting.mid(equals + 1).toInt(&ok);
        if (equals < 0 || !ok)
            return Illegal;
        const QString name = setting.left(equals);
        if (name == QLatin1String("CORRECTIONLEVEL") && value >= 0 && value <= 3)
            correctionLevel = value;
        else if (name == QLatin1String("DOTWIDTH") && value >= 1 && value <= 16)
            dotWidth = value;
        else
            return Illegal;
        // write encodes the QR again with the settings current at print time, so a setting changed
        // after the QR command still changes the printed code.
        return 0;
    }

    // Every field command starts with "^[", a field number that may be negative, and ';'. What
    // follows is the field's text or a QR sequence.
    static const QRegularExpression head(QStringLiteral("^\\^\\[(-?[0-9]+);"));
    const QRegularExpressionMatch match = head.match(data);
    if (!match.hasMatch())
        return Illegal;
    bool ok = false;
    const qint32 number = match.captured(1).toInt(&ok);
    if (!ok)
        return Illegal;
    const qsizetype textStart = match.capturedEnd(0);
    if (data.mid(textStart).startsWith(QChar(27))) {
        if (!parseSequence(data, textStart, &kind, &body) || kind != QLatin1Char('R') || !body.startsWith(QrPrefix) ||
            !body.endsWith(QLatin1Char('e')) || body.size() < QrPrefix.size() + 1)
            return Illegal;
        const QString content = body.mid(QrPrefix.size(), body.size() - QrPrefix.size() - 1);
        // Encoding here only as a test makes a code that is too large fail at PrintNormal with
        // 111, not later at PageModePrint.
        if (EncodeQr(content, correctionLevel).isEmpty())
            return Failure;
        // One QR per page: a second QR command replaces the first, whatever its field number.
        qrField = number;
        qrContent = content;
        hasQr = true;
        return 0;
    }
    // Repeating a field number replaces the earlier text; an empty text is kept as an empty field.
    fields.insert(number, data.mid(textStart));
    return 0;
}

bool LabelSpool::write(const LabelPage &page, QString *error)
{
    QDir folder(m_folder);
    if (!folder.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1").arg(m_folder);
        return false;
    }
    // The next number is one past the highest existing label-NNNNNN.png, starting at 1, so
    // label-000007.png makes this page label-000008. JSON files and names without exactly six
    // digits are not counted.
    int next = 1;
    static const QRegularExpression numbered(QStringLiteral("^label-([0-9]{6})\\.png$"));
    for (const QString &name : folder.entryList({QStringLiteral("label-*.png")}, QDir::Files)) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            next = std::max(next, match.captured(1).toInt() + 1);
    }
    const QString base = QStringLiteral("label-%1").arg(next, 6, 10, QLatin1Char('0'));

    const QList<QList<bool>> qr = page.hasQr ? EncodeQr(page.qrContent, page.correctionLevel) : QList<QList<bool>>();
    const int module = page.dotWidth * PixelsPerDot;
    // Side of the QR square including the quiet zone: a 21-module code at dotWidth 2 gives (21 +
    // 8) * 8 = 232 pixels, and no code gives 0.
    const int qrSide = qr.isEmpty() ? 0 : (int(qr.size()) + 2 * QuietModules) * module;

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    const int lineHeight = 24;
    QStringList lines;
    lines << QStringLiteral("Layout: %1").arg(QFileInfo(page.layout).fileName());
    for (auto it = page.fields.cbegin(); it != page.fields.cend(); ++it)
        lines << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    if (page.hasQr)
        lines << QStringLiteral("QR (%1): %2").arg(page.qrField).arg(page.qrContent);

    const int width = std::max(480, qrSide + 20);
    // Ten-pixel gaps go above, between the text and the code, and below, so three lines and a
    // 232-pixel code give 10 + 72 + 10 + 232 + 10 = 334 pixels.
    const int height = 10 + int(lines.size()) * lineHeight + 10 + qrSide + 10;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter is scoped so that it finishes before the image is saved.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int y = 10;
        for (const QString &line : lines) {
            painter.drawText(QRect(10, y, width - 20, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        y += 10;
        const int left = 10 + QuietModules * module;
        const int top = y + QuietModules * module;
        for (int row = 0; row < qr.size(); ++row)
            for (int col = 0; col < qr[row].size(); ++col)
                if (qr[row][col])
                    painter.fillRect(left + col * module, top + row * module, module, module, Qt::black);
    }
    if (!image.save(folder.filePath(base + QStringLiteral(".png")), "PNG")) {
        *error = QStringLiteral("cannot write %1.png").arg(base);
        return false;
    }

    QJsonArray fields;
    for (auto it = page.fields.cbegin(); it != page.fields.cend(); ++it)
        fields.append(QJsonObject{{"number", it.key()}, {"text", it.value()}});
    QJsonObject label{{"layout", page.layout}, {"fields", fields}};
    if (page.hasQr)
        label.insert("qr", QJsonObject{{"field", page.qrField},
                                       {"content", page.qrContent},
                                       {"correctionLevel", page.correctionLevel},
                                       {"dotWidth", page.dotWidth},
                                       {"modulePixels", module}});
    // QSaveFile puts the JSON in place only on commit, so a failed write leaves no partial file
    // under the label's name.
    QSaveFile json(folder.filePath(base + QStringLiteral(".json")));
    if (!json.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1.json").arg(base);
        return false;
    }
    json.write(QJsonDocument(label).toJson(QJsonDocument::Indented));
    if (!json.commit()) {
        *error = QStringLiteral("cannot write %1.json").arg(base);
        return false;
    }
    return true;
}

} // namespace opossim
