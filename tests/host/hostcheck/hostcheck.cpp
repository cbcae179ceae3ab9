// The application library of the host start-up tests. Its entry point reports what the host gave
// it on standard output, then ends the program: by closing the window (argument "--close") or by
// quitting the event loop. With the argument "--fail-entry" it refuses to start. With
// "--hold-frame" it holds the engine's first frame for a tenth of a second, reports whether the
// window's first paint came while it was held, and then quits.

#include <engine/entry.h>

#include <QCoreApplication>
#include <QEvent>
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

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(engine::FirstFrame *frame, QObject *parent) : QObject(parent), m_frame(frame)
    {
        m_frame->hold();
        QTimer::singleShot(100, this, [this] {
            m_held = false;
            m_frame->release();
        });
        // Without a paint at all the program still ends, without the line.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            report(QStringLiteral("painted held=%1").arg(m_held ? "yes" : "no"));
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    engine::FirstFrame *m_frame;
    bool m_held = true;
    bool m_painted = false;
};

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
    auto *label = new QLabel(QStringLiteral("hostcheck"));
    view->layout()->addWidget(label);
    if (context->arguments.contains(QStringLiteral("--hold-frame"))) {
        label->installEventFilter(new FirstPaint(context->firstFrame, label));
        return 0;
    }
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
