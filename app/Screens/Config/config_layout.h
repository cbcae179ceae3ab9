#pragma once
// The building blocks of the settings pages: the bar across the top, section cards, switch rows
// and information fields. Every settings page draws its rows with these, so they look alike.

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace config_layout {

// A settings switch: a track with a knob, on at the right.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The black bar of a settings page: `title` centred; a back arrow at the left when `backLeft`,
// and `right` (buttons, chips) at the right end, in order. The arrow pops the page of `context`.
QWidget *settingsBar(const QString &title, QWidget *context, bool backLeft, const QList<QWidget *> &right = {});

// The round button of a bar, showing `glyph`, with `tooltip`.
QAbstractButton *barButton(const QString &glyph, const QString &tooltip, const QString &objectName);

// A white card: `icon` (a symbol) and a bold `title` above `contents`, which it takes.
QWidget *sectionCard(QWidget *contents, const QString &icon, const QString &title);

// A label with a switch at its right showing `value` and, when given, a grey note below. The
// switch does not change by itself: a tap calls `onChange`, which changes the setting and draws
// the page again. Without `onChange` the switch is shown disabled at `value`.
QWidget *switchRow(const QString &label, std::function<void()> onChange, bool value, const QString &note = {});

// A framed box with a small grey label above `value` and, when `onCopy` is given, a copy button
// at its right.
QWidget *infoField(const QString &label, const QString &value, std::function<void()> onCopy = {});

// A thin line between the parts of a card.
QWidget *divider();

// A bare widget for the contents of a card or a part of one, and its column: edge to edge, the
// parts `spacing` apart.
struct Stack
{
    QWidget *widget;
    QVBoxLayout *column;
};
Stack stack(int spacing);

// A black bold text at `pixelSize`, the title of a part of a card.
QLabel *boldText(const QString &text, int pixelSize);

} // namespace config_layout
