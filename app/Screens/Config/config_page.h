#pragma once
// The frame of the settings screens that sit below the scale's band: a grey page topped by the
// config bar, and the scrolling body most of them put their form in.

#include <QMargins>
#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace config_page {

// Fills `screen` with a grey page named `contentName` (its style sheet finds it by that name)
// inside a BizerbaTaraInset, with configBar(`screen`, `title`, `action`) at its top. Returns the
// page's column, for what goes below the bar.
QVBoxLayout *insetPage(QWidget *screen, const QString &contentName, const QString &title, QPushButton *action = nullptr);

// Adds to `column` a frameless scroll area taking the rest of its height, and returns the layout
// of the body it scrolls. Named parts get their names.
QVBoxLayout *scrollBody(QVBoxLayout *column, const QMargins &margins, int spacing, const QString &bodyName = {},
                        const QString &scrollName = {});

} // namespace config_page
