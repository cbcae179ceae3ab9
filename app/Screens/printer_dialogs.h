#pragma once
// The dialogs of the receipt printer on the consumed-items screen: the choice of the default
// printer kind (cards per kind, the selected one in its kind's colour with the badge "Padrão"),
// the notice that no printer was found, and the message of a failed print.

#include "core/services/printer_prefs.h"
#include "platform/clock.h"

#include <QColor>
#include <QFrame>
#include <QList>

class QPushButton;

namespace printer_kind {

// Green for the D2, orange for the M10, blue for the USB printer.
QColor color(TipoImpressora kind);

} // namespace printer_kind

class PrinterCard : public QWidget
{
    Q_OBJECT

public:
    PrinterCard(TipoImpressora kind, double scale, QWidget *parent = nullptr);

    TipoImpressora kind() const { return m_kind; }
    // 0 drawn as a plain card, 1 as the selected one; in between while the selection moves.
    double emphasis() const { return m_emphasis; }
    void setEmphasis(double emphasis);
    bool badgeShown() const { return m_badge; }
    void setBadgeShown(bool shown);

signals:
    void clicked(TipoImpressora kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TipoImpressora m_kind;
    double m_scale;
    double m_emphasis = 0;
    bool m_badge = false;
};

// Closes with the chosen kind (as int) on "Salvar Padrão", with none on "Cancelar". "Salvar Padrão"
// tells the kind (salvar) before the dialog closes, so that it is stored by then.
class PrinterSelectDialog : public QFrame
{
    Q_OBJECT

public:
    static constexpr qint64 kAnimationMillis = 180;

    // `available` holds each kind at most once; the selection starts on `initial`.
    PrinterSelectDialog(const QList<TipoImpressora> &available, TipoImpressora initial, double scale,
                        QWidget *parent = nullptr);

    TipoImpressora selected() const { return m_selected; }
    // Selects `kind` within the dialog only; the cards move to it over 180 ms.
    void select(TipoImpressora kind);

    PrinterCard *card(TipoImpressora kind) const;
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

signals:
    // "Salvar Padrão" with `kind` selected; the dialog closes right after.
    void salvar(TipoImpressora kind);

private:
    void step();

    QList<PrinterCard *> m_cards;
    TipoImpressora m_selected;
    TipoImpressora m_previous;
    qint64 m_startMillis = 0;
    platform::Timer m_timer;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

namespace printer_dialogs {

// "Nenhuma impressora encontrada", with one button "Fechar".
QWidget *noPrinterDialog(double scale);
// A dialog titled `title` showing `message`.
QWidget *printErrorDialog(const QString &title, const QString &message, double scale);

} // namespace printer_dialogs
