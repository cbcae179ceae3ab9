// The scale wire formats and the two readers, fed valid frames and a table of garbage.

#include "ball/scale_frames.h"

#include <QRegularExpression>
#include <QTest>

using namespace scale_frames;

namespace {

// Wraps a payload in the STX and ETX bytes that scale_frames declares, so each expected frame
// below reads as its payload; stx("005590") is STX, six digits, then ETX.
QByteArray stx(const QByteArray &text)
{
    return STX + text + ETX;
}

// The form of every weight a reader hands out: an optional minus, one or more integer digits, a
// dot and exactly three decimals. "0.310" and "-0.010" match; "1.25" and "+5.000" do not.
const QRegularExpression pesoValido(QStringLiteral("^-?\\d+\\.\\d{3}$"));

} // namespace

class TstScaleFrames : public QObject
{
    Q_OBJECT

private slots:
    // Serial prices go out as hundredths, padded to six digits or cut to the last six: "55.90"
    // gives 5590, sent as "005590", and "12345.67" gives 1234567, sent as "234567". Tares go in a
    // \x01-led frame as grams, at least six digits: "0.040" kg is 40 g, "000040"; "0.0405" is 40.5
    // g and rounds up to 41; unparseable text gives 0.
    void encoding_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("price") << serialPreco(QStringLiteral("55.90")) << stx("005590");
        QTest::newRow("price 999.99") << serialPreco(QStringLiteral("999.99")) << stx("099999");
        QTest::newRow("price with comma") << serialPreco(QStringLiteral("55,90")) << stx("005590");
        QTest::newRow("price of seven digits keeps the last six") << serialPreco(QStringLiteral("12345.67")) << stx("234567");
        QTest::newRow("price 5.9") << serialPreco(QStringLiteral("5.9")) << stx("000059");
        QTest::newRow("tare") << serialTara(taraGramas(QStringLiteral("0.040"))) << QByteArray("\x01" "000040\x03");
        QTest::newRow("tare with comma") << serialTara(taraGramas(QStringLiteral("0,040"))) << QByteArray("\x01" "000040\x03");
        QTest::newRow("tare half up") << serialTara(taraGramas(QStringLiteral("0.0405"))) << QByteArray("\x01" "000041\x03");
        QTest::newRow("tare not a number") << serialTara(taraGramas(QStringLiteral("abc"))) << QByteArray("\x01" "000000\x03");
        QTest::newRow("serial request") << serialPedido() << QByteArray("\x05");
        // The explicit length 4 keeps the three zero bytes, which would otherwise end the C string
        // and leave a one-byte frame.
        QTest::newRow("bluetooth request") << bluePedido() << QByteArray("\x05\x00\x00\x00", 4);
        QTest::newRow("bluetooth price unpadded") << bluePreco(QStringLiteral("5.90")) << stx("590");
        QTest::newRow("bluetooth price uncut") << bluePreco(QStringLiteral("12345.67")) << stx("1234567");
        QTest::newRow("bluetooth tare padded") << blueTara(taraGramas(QStringLiteral("0.040"))) << QByteArray("\x01" "000040\x03");
        // 1234.5 kg is 1234500 g, seven digits: the bluetooth tare pads short values to six digits
        // but never cuts longer ones.
        QTest::newRow("bluetooth tare never cut") << blueTara(taraGramas(QStringLiteral("1234.5"))) << QByteArray("\x01" "1234500\x03");
    }

    void encoding()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, esperado);
        QCOMPARE(frame, esperado);
    }

    // Each row gives the chunks fed in order to one reader, all weights expected across those
    // reads, and the total count of ignored-line messages. Text without a dot is grams: " 500 "
    // trims to 500 g and becomes "0.500". A comma counts as the decimal point.
    void serialReads_data()
    {
        QTest::addColumn<QList<QByteArray>>("leituras");
        QTest::addColumn<QStringList>("pesos");
        QTest::addColumn<int>("ignorados");
        using L = QList<QByteArray>;
        QTest::newRow("kg") << L{stx("0.500")} << QStringList{"0.500"} << 0;
        QTest::newRow("grams with blanks") << L{stx(" 500 ")} << QStringList{"0.500"} << 0;
        QTest::newRow("kg with comma") << L{stx("1,250")} << QStringList{"1.250"} << 0;
        // The first chunk has no ETX, so the reader must keep "1.2" until "50\x03" arrives in the
        // next read.
        QTest::newRow("split across reads") << L{QByteArray("\x02" "1.2"), QByteArray("50\x03")} << QStringList{"1.250"} << 0;
        // Bytes before an STX, and an ETX with no STX before it ("yy\x03"), yield neither a weight
        // nor an ignored line.
        QTest::newRow("text outside frames dropped") << L{QByteArray("xx\x02" "1.000\x03yy\x03zz\x02" "2.000\x03")}
                                                     << QStringList{"1.000", "2.000"} << 0;
        QTest::newRow("ERR ignored") << L{stx("ERR")} << QStringList{} << 1;
        // With two STX bytes before one ETX, the frame is what follows the last STX, so "1250" is
        // read as grams.
        QTest::newRow("frame starts at its last STX") << L{QByteArray("\x02\x02" "1250\x03")} << QStringList{"1.250"} << 0;
        QTest::newRow("negative") << L{stx("-0.010")} << QStringList{"-0.010"} << 0;
        // Fifteen rejected frames in a single read produce only ten ignored lines.
        QTest::newRow("at most ten lines per read") << L{stx("E").repeated(15)} << QStringList{} << 10;
    }

    // One reader serves every read of a row, so partial frames carry over from one call to the
    // next.
    void serialReads()
    {
        QFETCH(QList<QByteArray>, leituras);
        QFETCH(QStringList, pesos);
        QFETCH(int, ignorados);
        SerialFrameReader leitor;
        QStringList obtidos;
        int linhas = 0;
        for (const QByteArray &bytes : leituras) {
            const LeituraSerial leitura = leitor.ler(bytes);
            obtidos << leitura.pesos;
            linhas += int(leitura.ignorados.size());
        }
        QCOMPARE(obtidos, pesos);
        QCOMPARE(linhas, ignorados);
    }

    void ignoredLine()
    {
        SerialFrameReader leitor;
        QCOMPARE(leitor.ler(stx("ERR")).ignorados, QStringList{QStringLiteral("[BALANÇA] Frame ignorado: \"ERR\"")});
        // Longer than 32 characters: dropped, its first 32 shown, the buffer never past the cap.
        const LeituraSerial longo = leitor.ler(stx(QByteArray(2048, '7')));
        // The 2048-digit payload gives no weight, and its message holds only the first 32
        // characters, built with the same linhaIgnorado helper.
        QCOMPARE(longo.ignorados, QStringList{linhaIgnorado(QString(32, QLatin1Char('7')))});
        QVERIFY(longo.pesos.isEmpty());
        // An STX followed by 4096 digits and no ETX never closes a frame; the buffer must still
        // stay within maxFrame.
        leitor.ler(QByteArray("\x02") + QByteArray(4096, '1'));
        QVERIFY(leitor.tamanhoBuffer() <= maxFrame);
    }

    // Each row gives one chunk, the weight expected, whether the chunk counts as ignored, and
    // whether it ends the link. Unlike the serial reader, this parser reads only up to the first
    // ETX, needs no STX, and takes a "!" after the frame as the end of the link.
    void bluetoothChunks_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("peso"); // "" = none
        QTest::addColumn<bool>("ignorado");
        QTest::addColumn<bool>("fim");
        QTest::newRow("grams") << stx("1250") << "1.250" << false << false;
        QTest::newRow("no STX") << QByteArray("1250\x03") << "1.250" << false << false;
        QTest::newRow("no ETX changes nothing") << QByteArray("\x02" "1250") << "" << false << false;
        QTest::newRow("last STX before the first ETX") << QByteArray("\x02\x02" "1250\x03") << "1.250" << false << false;
        QTest::newRow("only up to the first ETX") << QByteArray("\x02" "100\x03\x02" "200\x03") << "0.100" << false << false;
        QTest::newRow("not a number is dropped") << stx("ERR") << "" << true << false;
        QTest::newRow("end of link after its weight") << QByteArray("\x02" "500\x03!") << "0.500" << false << true;
        // A single byte above 127 discards the whole chunk: no weight, no ignored mark and no end
        // of link, even with a "!" after it.
        QTest::newRow("byte above 127 drops the chunk") << QByteArray("\x02" "12\xff" "0\x03!") << "" << false << false;
    }

    void bluetoothChunks()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(QString, peso);
        QFETCH(bool, ignorado);
        QFETCH(bool, fim);
        const ChunkBluetooth lido = lerChunkBluetooth(chunk);
        // value_or turns an absent weight into the empty string that the rows use to mean none.
        QCOMPARE(lido.peso.value_or(QString()), peso);
        QCOMPARE(bool(lido.ignorado), ignorado);
        QCOMPARE(lido.fim, fim);
    }

    // Garbage a scale can send, fed whole and split at every byte to both readers: nothing
    // throws, no weight comes out, buffers stay bounded.
    void garbage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("STX") << QByteArray("\x02");
        QTest::newRow("ETX") << QByteArray("\x03");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("?") << QByteArray("?");
        QTest::newRow("STX ETX") << QByteArray("\x02\x03");
        QTest::newRow("ERR") << stx("ERR");
        QTest::newRow("1.2.3") << stx("1.2.3");
        QTest::newRow("nan") << stx("nan");
        QTest::newRow("1e3") << stx("1e3");
        QTest::newRow("-") << stx("-");
        QTest::newRow("0xFF inside") << stx("1\xff" "2");
        QTest::newRow("NUL inside") << stx(QByteArray("1\0" "2", 3));
        QTest::newRow("40 digits") << stx(QByteArray(40, '9'));
        QTest::newRow("2 KiB without ETX") << (QByteArray("\x02") + QByteArray(2048, '5'));
        QTest::newRow("!") << QByteArray("!");
        // This well-formed number has 17 characters and gives no weight, while the 16-character
        // texts in weightsAreAlwaysWellFormed each give one.
        QTest::newRow("17 characters") << stx("12345678901234.56");
    }

    void garbage()
    {
        QFETCH(QByteArray, bytes);
        // Cuts run from 0 to size: at cut 0 every byte goes in the second read, and at cut size
        // every byte goes in the first. A fresh reader for each cut keeps one split's leftovers
        // out of the next.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            SerialFrameReader leitor;
            QStringList pesos = leitor.ler(bytes.left(cut)).pesos;
            pesos << leitor.ler(bytes.mid(cut)).pesos;
            QVERIFY2(pesos.isEmpty(), qPrintable(pesos.join(u',')));
            QVERIFY(leitor.tamanhoBuffer() <= maxFrame);
        }
        // The bluetooth parser gets the bytes once and whole, since it reads each chunk on its
        // own.
        const ChunkBluetooth lido = lerChunkBluetooth(bytes);
        QVERIFY(!lido.peso);
    }

    void weightsAreAlwaysWellFormed()
    {
        // Anything that does come out, from odd but valid numbers, has the mailbox's form.
        for (const QByteArray &text : {QByteArray("9999999999999999"), QByteArray("-0"), QByteArray("+5"), QByteArray(".5"),
                                       QByteArray("5."), QByteArray("0.0005"), QByteArray("-999999999999.99")}) {
            SerialFrameReader leitor;
            const QStringList pesos = leitor.ler(stx(text)).pesos;
            // Each odd but accepted text must give exactly one weight from each reader, already in
            // three-decimal form; "-0" and "0.0005" must still match pesoValido.
            QCOMPARE(pesos.size(), 1);
            QVERIFY2(pesoValido.match(pesos.first()).hasMatch(), qPrintable(pesos.first()));
            const ChunkBluetooth lido = lerChunkBluetooth(stx(text));
            QVERIFY(lido.peso && pesoValido.match(*lido.peso).hasMatch());
        }
    }
};

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TstScaleFrames)
#include "tst_scale_frames.moc"
