#pragma once
// The bytes the serial and Bluetooth scales speak, with no port behind them: frames the terminal
// sends, and readers for what comes back. Everything a scale sends is untrusted: readers keep
// their buffers bounded, never throw, and only ever give weights of the form -?\d+\.\d{3}.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace scale_frames {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;

// Longest frame text kept; a longer one is dropped, showing its first characters only.
constexpr int maxFrame = 32;
// Longest text read as a number.
constexpr int maxNumber = 16;
// "Frame ignorado" lines logged per read at most; the rest are dropped silently.
constexpr int maxIgnoradosPorLeitura = 10;

// The six-digit field of price and tare: padded on the left with "0" to six, then the last six.
QString _fomatPrice(const QString &digits);

// A price text with every "." and "," removed.
QString semSeparadores(const QString &price);

// A tare in kilograms ("0.040" or "0,040") as whole grams, halves away from zero; a text that is
// not a number counts as 0.
qint64 taraGramas(const QString &tare);

// Terminal to serial scale.
QByteArray serialPedido();
QByteArray serialPreco(const QString &price);
QByteArray serialTara(qint64 grams);

// Terminal to Bluetooth scale.
QByteArray bluePedido();
QByteArray bluePreco(const QString &price);
QByteArray blueTara(qint64 grams);

// A number as scales write it: trimmed, optional sign, digits, at most one "." or ",", at most
// `maxNumber` characters.
std::optional<double> lerNumero(QStringView text);

// A weight in kilograms as the mailboxes hold it: three decimals and a point.
QString pesoTexto(double kg);

// The serial weight of a frame's text: with a point or comma it is kilograms, without one grams.
std::optional<QString> pesoSerial(QStringView frame);

// The console line of a frame that is not a weight.
QString linhaIgnorado(const QString &frame);

// What one read of the serial port gave: weights in the order they arrived, and the lines of
// the frames that were dropped.
struct LeituraSerial
{
    QStringList pesos;
    QStringList ignorados;
};

// Frames of the serial scale. STX starts a frame (so a frame begins at its last STX), ETX ends
// it; text outside a frame is dropped. The state carries over from one read to the next.
class SerialFrameReader
{
public:
    LeituraSerial ler(const QByteArray &bytes);
    int tamanhoBuffer() const { return int(m_buffer.size()); }
    bool dentroDeFrame() const { return m_dentro; }

private:
    QString m_buffer;
    bool m_dentro = false;
    bool m_longo = false;
};

// One chunk of the Bluetooth scale, read by itself.
struct ChunkBluetooth
{
    // The chunk as text, for the console.
    QString texto;
    // A byte above 127: the chunk is ignored whole.
    bool invalido = false;
    // The weight it carried.
    std::optional<QString> peso;
    // The console line of a weight text that is not a number.
    std::optional<QString> ignorado;
    // The scale ends the link ("!").
    bool fim = false;
};

// Grams from the last STX before the first ETX (from the start with no STX) up to that ETX.
ChunkBluetooth lerChunkBluetooth(const QByteArray &chunk);

} // namespace scale_frames
