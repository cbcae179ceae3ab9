// Category pictures: what a picked file becomes before it is sent (as it is when small, scaled
// and re-encoded when big, refused when it does not decode), the built-in picture, and stored
// pictures that are no pictures.

#include "Widgets/category_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Encodes the image as PNG bytes in memory, through a QBuffer that writes into the byte array.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bitwise CRC-32 that PNG chunks carry: start at all ones, reflected polynomial, invert at the
// end. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
// is XORed in without a branch.
quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds one PNG chunk: the big-endian length of data only, then type plus data, then the CRC of
// type plus data. A correct CRC lets a decoder get as far as reading the header's size.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(body), crc.data());
    return out + crc;
}

// A PNG whose header claims 100000 x 100000 pixels and that holds no pixels at all.
QByteArray hugeHeader()
{
    // The 13-byte IHDR: width and height big-endian, then bit depth and colour type. Compression,
    // filter and interlace stay zero.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(100000, ihdr.data());
    qToBigEndian<quint32>(100000, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    // Signature, IHDR and IEND with no IDAT: any attempt to allocate or decode the claimed pixels
    // is the only thing that could go wrong.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", {});
}

// Opaque random pixels, with alpha forced to 0xff. Noise compresses badly, which is how a 4000 x
// 3000 JPEG at quality 100 passes the 8 MiB check below.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = rng->generate() | 0xff000000u;
    }
    return image;
}

} // namespace

class TestCategoryPicture : public QObject
{
    Q_OBJECT

private slots:
    void pickedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("small png goes as it is") << "small" << true;
        QTest::newRow("big noise jpeg is scaled") << "photo" << true;
        QTest::newRow("text named png") << "text" << false;
        QTest::newRow("truncated png") << "truncated" << false;
        QTest::newRow("header of 100000 x 100000") << "huge" << false;
        QTest::newRow("missing file") << "missing" << false;
    }

    void pickedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        // Only the photo gets a .jpg name. The text case is deliberately named .png, so the
        // extension alone cannot be what rejects it.
        const QString path = dir.filePath(kind == u"photo" ? QStringLiteral("foto.jpg") : QStringLiteral("foto.png"));
        QByteArray bytes;
        if (kind == u"small") {
            QImage image(60, 40, QImage::Format_ARGB32);
            image.fill(QColor(10, 200, 30, 120));
            bytes = png(image);
        } else if (kind == u"text") {
            bytes = "isto não é uma imagem";
        } else if (kind == u"truncated") {
            bytes = png(noise(200, 200));
            // Half of a valid PNG: the header reads, but the pixel data ends early.
            bytes.truncate(bytes.size() / 2);
        } else if (kind == u"huge") {
            bytes = hugeHeader();
        }
        if (kind == u"photo") {
            QVERIFY(noise(4000, 3000).save(path, "JPEG", 100));
            QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);
        } else if (kind != u"missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }

        const std::optional<CategoryPicture::Picked> picked = CategoryPicture::fromFile(path);
        QCOMPARE(picked.has_value(), accepted);
        if (!picked)
            return;
        // Every accepted picture fits within 241 x 240.
        QVERIFY(picked->image.width() <= 241 && picked->image.height() <= 240);
        QVERIFY(!picked->image.isNull());
        if (kind == u"small") {
            // A small PNG is sent as the base64 of its exact file bytes, not re-encoded.
            QCOMPARE(picked->base64, QString::fromLatin1(bytes.toBase64()));
        } else {
            QVERIFY(picked->base64.size() < 128 * 1024);
            // Scaling 4000 x 3000 to fit 241 x 240: the width bounds it, 3000 * 241 / 4000 =
            // 180.75, giving 241 x 180. The re-encoded text stays under 128 KiB.
            QCOMPARE(picked->image.size(), QSize(241, 180));
            // What goes to the server decodes to what the screen shows.
            QCOMPARE(CategoryPicture::decode(picked->base64).size(), picked->image.size());
        }
    }

    void placeholder()
    {
        // The built-in picture: non-empty PNG bytes, 241 x 240 with alpha, and placeholderBase64
        // is exactly their base64.
        const QByteArray bytes = CategoryPicture::placeholderBytes();
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(CategoryPicture::placeholderBase64(), QString::fromLatin1(bytes.toBase64()));
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.size(), QSize(241, 240));
        QVERIFY(image.hasAlphaChannel());
        // Made once: the same text each time.
        QCOMPARE(CategoryPicture::placeholderBase64().constData(), CategoryPicture::placeholderBase64().constData());
    }

    void storedPictures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("placeholder") << CategoryPicture::placeholderBase64() << true;
        QTest::newRow("not base64") << QStringLiteral("@@@ não") << false;
        QTest::newRow("base64 of text") << QString::fromLatin1(QByteArray("texto").toBase64()) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("huge header") << QString::fromLatin1(hugeHeader().toBase64()) << false;
    }

    void storedPictures()
    {
        QFETCH(QString, text);
        QFETCH(bool, picture);
        // Stored text is decoded within a 150 x 150 bound. Each row that is not a real picture
        // (empty, not base64, base64 of text, or the huge header) must come back as a null image.
        const QImage image = CategoryPicture::decode(text, QSize(150, 150));
        QCOMPARE(!image.isNull(), picture);
        if (picture)
            QVERIFY(image.width() <= 150 && image.height() <= 150);
    }
};

QTEST_MAIN(TestCategoryPicture)
#include "tst_category_picture.moc"
