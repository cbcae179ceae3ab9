// The application library of the host start-up tests. Its entry point reports what the host gave
// it on standard output, then ends the program: by closing the window (argument "--close") or by
// quitting the event loop. With the argument "--fail-entry" it refuses to start.

#include <engine/entry.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void report(const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

QUILLO_ENTRY_POINT int quillo_entry_main(const engine::EntryContext *context)
{
    if (context->arguments.contains(QStringLiteral("--fail-entry")))
        return 1;

    report(QStringLiteral("arguments %1").arg(context->arguments.size()));
    for (const QString &argument : context->arguments)
        report(QStringLiteral("argument [%1]").arg(argument));
    report(QStringLiteral("assets %1").arg(context->assetsPath));
    report(QStringLiteral("messenger %1").arg(context->messenger ? "yes" : "no"));

    QWidget *view = context->view;
    view->layout()->addWidget(new QLabel(QStringLiteral("hostcheck")));
    const bool close = context->arguments.contains(QStringLiteral("--close"));

    // Once the event loop runs, the view sits in the finished main window.
    QTimer::singleShot(0, qApp, [view, close] {
        QWidget *window = view->window();
        report(QStringLiteral("window [%1] %2,%3 %4x%5 view %6x%7 inside %8")
                   .arg(window->windowTitle())
                   .arg(window->x())
                   .arg(window->y())
                   .arg(window->width())
                   .arg(window->height())
                   .arg(view->width())
                   .arg(view->height())
                   .arg(window != view ? "yes" : "no"));
        if (close)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        else
            QCoreApplication::quit();
    });
    return 0;
}
