#pragma once
// Labels of the Bizerba printer: one per weighed item, the test label of the settings page, and
// the label layout file the host keeps. Everything here acts only in Bizerba mode (isBizerba).
//
// The host writes each field as "^[" + number + ";" + text, so a field's text must not open
// another field: control characters become blanks and "^[" loses its caret (cleanText). Field
// widths are the layout's own, so nothing is cut.

#include <engine/value.h>

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

class BizerbaLabelService
{
public:
    BizerbaLabelService() = default;

    // Prints the label of a weighed item: none on success, else the message to show. (The
    // service keeps nothing: callers may make one per call or call it on the class.)
    static QCoro::Task<std::optional<QString>> imprimirEtiquetaItem(QString numComanda, QString descricao, double pesoKg,
                                                                    double precoKg, double taraKg, double total,
                                                                    QString obs = {});
    // Prints a test label with the live weight; the message to show.
    static QCoro::Task<QString> imprimirEtiquetaTeste();

    // The host's label layout path ("" outside Bizerba mode or when it has none).
    static QCoro::Task<QString> getLayout();
    static QCoro::Task<> setLayout(QString path);
    // A layout chosen in the host's file dialog; none when cancelled or outside Bizerba mode.
    static QCoro::Task<std::optional<QString>> pickLayout();

    // The "fields" map of printLabel, field number as text to text, stamped `today` (dd/MM/yy).
    static engine::ValueMap fields(const QString &numComanda, const QString &descricao, double pesoKg,
                                   double precoKg, double taraKg, double total, const QString &obs,
                                   const QDate &today);
    static QString cleanText(const QString &text);
    static QString _fmt2(double value);
    static QString _fmt3(double value);

    static inline const QString foraDoModo = QStringLiteral("Impressão de etiqueta disponível só no modo Bizerba.");

private:
    static QCoro::Task<qint64> _lerPesoGramas();
};
