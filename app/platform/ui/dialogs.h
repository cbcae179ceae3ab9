#pragma once
// Dialogs and bottom sheets are routes too: they go on a navigator's stack over the current page,
// and the returned task completes with the value they are closed with (none for a tap outside).

#include <QCoroTask>
#include <QString>
#include <QVariant>

class QWidget;

namespace platform::ui {

// Opens `content` centred over the whole window, on the outermost navigator above `context`.
// The content draws its own background: a dialog adds nothing but the dimmed barrier. When
// `context` is no longer mounted nothing opens, the content is deleted and the task gives none.
QCoro::Task<QVariant> showDialog(QWidget *context, QWidget *content, bool dismissible = true);

// Opens `content` along the bottom edge of the navigator that holds `context`, full width, as
// high as the content asks for. The sheet itself is transparent.
QCoro::Task<QVariant> showBottomSheet(QWidget *context, QWidget *content, bool dismissible = true);

// The content of the usual message dialog: a white rounded box whose only content is `title`.
QWidget *makeTitleDialog(const QString &title);

} // namespace platform::ui
