/*
 * Builds the byte frames the terminal sends to serial and Bluetooth scales, and parses what they
 * send back into weight texts with three decimals. Outgoing price and tare frames share one
 * framing helper: a start byte, the Latin-1 body, then ETX. The serial reader is a small state
 * machine that keeps its partial frame between calls. The Bluetooth reader looks at one chunk by
 * itself.
 */
#include "ball/scale_frames.h"

#include "utils/decimal.h"

namespace scale_frames {

QString _fomatPrice(const QString &digits)
{
    // Example: "5590" becomes "005590"; "1234567" keeps its last six, "234567".
    const QString padded = digits.rightJustified(6, QLatin1Char('0'));
    return padded.right(6);
}

QString semSeparadores(const QString &price)
{
    QString out = price;
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char(','));
    return out;
}

qint64 taraGramas(const QString &tare)
{
    const std::optional<double> kg = decimal::parse(tare, {.comma = true, .maxLength = 0, .trim = true});
    if (!kg)
        return 0;
    // A parsed value that toUnits cannot convert also gives 0.
    return decimal::toUnits(*kg, 3).value_or(0);
}

namespace {

QByteArray framed(char start, const QString &body)
{
    QByteArray out;
    out.reserve(body.size() + 2);
    out.append(start);
    out.append(body.toLatin1());
    out.append(ETX);
    return out;
}

} // namespace

QByteArray serialPedido()
{
    return QByteArray(1, ENQ);
}

QByteArray serialPreco(const QString &price)
{
    return framed(STX, _fomatPrice(semSeparadores(price)));
}

QByteArray serialTara(qint64 grams)
{
    // Example: 40 g gives "000040" between SOH and ETX.
    return framed(SOH, _fomatPrice(QString::number(grams)));
}

QByteArray bluePedido()
{
    return QByteArray("\x05\x00\x00\x00", 4);
}

QByteArray bluePreco(const QString &price)
{
    // Unlike the serial frame, the Bluetooth price is neither padded nor cut to six digits.
    return framed(STX, semSeparadores(price));
}

QByteArray blueTara(qint64 grams)
{
    return framed(SOH, QString::number(grams).rightJustified(6, QLatin1Char('0')));
}

std::optional<double> lerNumero(QStringView text)
{
    return decimal::parse(text, {.comma = true, .maxLength = maxNumber, .trim = true});
}

QString pesoTexto(double kg)
{
    return decimal::format(kg, 3);
}

std::optional<QString> pesoSerial(QStringView frame)
{
    const std::optional<double> value = lerNumero(frame);
    if (!value)
        return std::nullopt;
    // Example: "1.250" is taken as kilograms and "1250" as grams; both give "1.250".
    const bool kg = frame.contains(u'.') || frame.contains(u',');
    return pesoTexto(kg ? *value : *value / 1000.0);
}

QString linhaIgnorado(const QString &frame)
{
    return QStringLiteral("[BALANÇA] Frame ignorado: \"") + frame + QLatin1Char('"');
}

LeituraSerial SerialFrameReader::ler(const QByteArray &bytes)
{
    LeituraSerial out;
    auto ignorar = [&out](const QString &frame) {
        if (out.ignorados.size() < maxIgnoradosPorLeitura)
            out.ignorados << linhaIgnorado(frame);
    };
    for (const char byte : bytes) {
        // Compared as unsigned so bytes above 127 are handled as values. Inside a frame they are
        // stored as the replacement character, which lerNumero's rules do not accept.
        const uchar c = uchar(byte);
        // An STX inside a frame drops what was gathered, so a frame starts at its last STX.
        if (c == uchar(STX)) {
            m_buffer.clear();
            m_dentro = true;
            m_longo = false;
        } else if (c == uchar(ETX)) {
            // An ETX with no frame open is stray and is dropped.
            if (!m_dentro)
                continue;
            if (m_longo) {
                ignorar(m_buffer);
            } else if (const std::optional<QString> peso = pesoSerial(m_buffer)) {
                out.pesos << *peso;
            } else {
                ignorar(m_buffer);
            }
            m_buffer.clear();
            m_dentro = false;
            m_longo = false;
        } else if (m_dentro) {
            // Past the cap the frame is already lost; keep only what the log line shows.
            if (m_buffer.size() < maxFrame)
                m_buffer.append(c > 127 ? QChar(QChar::ReplacementCharacter) : QChar(c));
            else
                m_longo = true;
        }
    }
    return out;
}

ChunkBluetooth lerChunkBluetooth(const QByteArray &chunk)
{
    ChunkBluetooth out;
    out.texto = QString::fromLatin1(chunk);
    for (const char byte : chunk) {
        // One byte above 127 rejects the whole chunk before any weight or "!" is looked at.
        if (uchar(byte) > 127) {
            out.invalido = true;
            return out;
        }
    }
    out.fim = chunk.contains('!');
    const qsizetype etx = chunk.indexOf(ETX);
    if (etx < 0)
        return out;
    // Searching back from the ETX picks the STX nearest to it; without one, the text runs from the
    // chunk's start. Example: STX "1250" ETX gives 1250 g, so "1.250".
    const qsizetype stx = chunk.lastIndexOf(STX, etx);
    const qsizetype inicio = stx < 0 ? 0 : stx + 1;
    const QString texto = QString::fromLatin1(chunk.mid(inicio, etx - inicio));
    // Text longer than maxFrame is not parsed, and is logged cut to its first maxFrame characters.
    const std::optional<double> gramas = texto.size() <= maxFrame ? lerNumero(texto) : std::nullopt;
    if (gramas)
        out.peso = pesoTexto(*gramas / 1000.0);
    else
        out.ignorado = linhaIgnorado(texto.left(maxFrame));
    return out;
}

} // namespace scale_frames
