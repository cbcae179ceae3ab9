#pragma once
// Item labels on the scale's printer: the layout file is loaded into the printer and its fields
// are filled by number, then the page is printed.

#include <QByteArray>
#include <QMap>
#include <QString>

class OposDriver;

using LabelFields = QMap<qint32, QString>; // ascending by number

// The layout file: the "LabelLayout" setting, or, when it is missing or empty,
// "002-Etiqueta-Limpa.xml" in DefaultLayoutFolder().
QString LabelLayoutPath();
// "layouts" in the folder "data" beside the program.
QString DefaultLayoutFolder();

// Prints one label: "" on success, else the first failure's text (nothing more is sent then).
QByteArray PrintLabel(OposDriver &driver, const QString &layoutPath, const LabelFields &fields,
                      qint32 qrField, const QString &qrContent);

// The printer sequence that carries one QR setting: ESC "|*" length "E" "BIZBCD;" setting.
QString EmbeddedSetting(const QString &setting);
// The printer sequence that draws a QR code: ESC "|*" length "R" "s204h000w000a-2t-11d" content "e".
QString QrSequence(const QString &content);

// Drops the control characters U+0000-U+001F and U+007F, which would end or change the printer's
// own sequences, so outside texts (descriptions, observations, the QR content) stay text.
QString StripControlCharacters(const QString &text);
