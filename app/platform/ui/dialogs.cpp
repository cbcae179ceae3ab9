/*
 * Opens dialogs and bottom sheets as routes pushed on a navigator and returns what that push
 * resolves with. Dialogs go on the context's root navigator and bottom sheets on the nearest one.
 * Both go through openOver, which refuses when there is no navigator or the context is not
 * mounted.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

QCoro::Task<QVariant> openOver(Navigator *navigator, QWidget *context, QWidget *content, RouteKind kind, bool dismissible)
{
    if (!navigator || !Navigator::isMounted(context)) {
        // The content is owned from the call on, so a refused open deletes it and answers an empty
        // QVariant.
        delete content;
        co_return QVariant();
    }
    Route route;
    route.page = content;
    route.kind = kind;
    route.dismissible = dismissible;
    co_return co_await navigator->push(std::move(route));
}

} // namespace

QCoro::Task<QVariant> showDialog(QWidget *context, QWidget *content, bool dismissible)
{
    return openOver(Navigator::rootOf(context), context, content, RouteKind::Dialog, dismissible);
}

QCoro::Task<QVariant> showBottomSheet(QWidget *context, QWidget *content, bool dismissible)
{
    return openOver(Navigator::of(context), context, content, RouteKind::BottomSheet, dismissible);
}

QWidget *makeTitleDialog(const QString &title)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("titleDialog"));
    // Styling by object name keeps the white rounded background on the box and off any frames
    // inside it.
    box->setStyleSheet(QStringLiteral("QFrame#titleDialog { background: white; border-radius: 16px; }"));
    box->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("titleDialogText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(24);
    label->setFont(font);
    layout->addWidget(label);
    return box;
}

} // namespace platform::ui
