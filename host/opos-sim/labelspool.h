#pragma once
// The simulated label printer's page: what PrintNormal filled in since PageModePrint(1), and the
// spool folder where PageModePrint(3) leaves it as label-NNNNNN.png with label-NNNNNN.json.

#include <QList>
#include <QMap>
#include <QString>

namespace opossim {

struct LabelPage
{
    QString layout;               // the path DirectIO(4) loaded
    QMap<qint32, QString> fields; // field number -> text
    qint32 qrField = 0;
    QString qrContent;
    bool hasQr = false;
    int correctionLevel = 0; // CORRECTIONLEVEL: 0..3 = L, M, Q, H
    int dotWidth = 2;        // DOTWIDTH: printer dots per QR module
    bool inPage = false;

    void begin();
    // One PrintNormal: "^[N;" and a text or a QR sequence, or an embedded setting alone.
    // Gives the OPOS result code: 106 for a malformed command (a wrong declared length
    // included), 111 for a QR code too large to draw.
    qint32 printNormal(const QString &data);
};

class LabelSpool
{
public:
    explicit LabelSpool(QString folder) : m_folder(std::move(folder)) {}

    // Writes the next label-NNNNNN.png and its JSON; false with the reason.
    bool write(const LabelPage &page, QString *error);

private:
    QString m_folder;
};

// The QR code of `content`'s UTF-8 as rows of modules (true = dark), or empty when it does not fit.
QList<QList<bool>> EncodeQr(const QString &content, int correctionLevel);

} // namespace opossim
