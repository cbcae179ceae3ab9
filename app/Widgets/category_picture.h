#pragma once
// Category pictures: what a picked file becomes before it is sent, the built-in "SEM FOTO"
// picture a new category gets when none is picked, and the decoding of stored pictures (shared
// by the settings screens and the product screen's category strip).
//
// A picked file is decoded before anything is sent: a file that does not decode is refused, and
// a big photo is scaled down, so that no category carries megabytes of Base64 into every start-up.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace CategoryPicture {

inline const QString kNaoAbriu = QString::fromUtf8("Não foi possível abrir a imagem.");

// The size of the built-in picture; a picked file that fits in it (and in kMaxRawBytes) goes as
// it is, a bigger one is scaled to fit.
inline constexpr QSize kBounds{241, 240};
inline constexpr qint64 kMaxRawBytes = 64 * 1024;

struct Picked
{
    QString base64; // what IMAGEM_BASE64 sends
    QImage image;   // what is sent, decoded, for the screen
};

// Reads a picked file: its Base64 text and image, or nothing when it cannot be decoded.
std::optional<Picked> fromFile(const QString &path);

// The built-in picture's PNG bytes and their Base64 text (made once).
const QByteArray &placeholderBytes();
const QString &placeholderBase64();

// A stored picture decoded and scaled to fit `size` (as it is for an empty size); a null image
// when the text is no Base64, no picture, or too big to be one. Cached by text and size.
QImage decode(const QString &base64, QSize size = {});

// The "no picture" asset of the settings screens (assets/vector/configs/sFoto.png), and of the
// product-to-category tiles (images/semfoto.png); the built-in picture when a file is missing.
const QImage &semFotoAsset();
const QImage &semFotoImage();

} // namespace CategoryPicture
