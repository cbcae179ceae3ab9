// A measuring probe that bench_startup loads into the program it measures (LD_PRELOAD), the
// terminal and the floor alike: it changes nothing in the program and writes one line to the file
// named by BENCH_PROBE_FILE each time a widget named in BENCH_PROBE_WIDGETS (object names,
// separated by commas) is painted, or the viewport of a view so named:
//
//     paint NAME MICROSECONDS ROWS X Y WIDTH HEIGHT WINDOW_WIDTH WINDOW_HEIGHT
//
// with the system clock's microseconds since the epoch (the simulator's clock), the rows of the
// view's model (0 for a widget that is no view), the painted widget's rectangle in its window and
// the window's size. The benchmark reads it to know when a screen first showed and where to tap.

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class PaintProbe : public QObject
{
public:
    PaintProbe(FILE *out, QStringList names, QObject *parent)
        : QObject(parent)
        , m_out(out)
        , m_names(std::move(names))
    {
    }

    ~PaintProbe() override { std::fclose(m_out); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        QString name = widget->objectName();
        int rows = 0;
        if (!m_names.contains(name)) {
            // A view paints its rows in its viewport, which carries no name of its own.
            auto *view = widget->parentWidget() ? qobject_cast<QAbstractItemView *>(widget->parentWidget()) : nullptr;
            if (!view || view->viewport() != widget || !m_names.contains(view->objectName()))
                return false;
            name = view->objectName();
            rows = view->model() ? view->model()->rowCount() : 0;
        }
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        const QPoint origin = widget->window() == widget ? QPoint() : widget->mapTo(widget->window(), QPoint());
        std::fprintf(m_out, "paint %s %lld %d %d %d %d %d %d %d\n", qPrintable(name), static_cast<long long>(now), rows,
                     origin.x(), origin.y(), widget->width(), widget->height(), widget->window()->width(),
                     widget->window()->height());
        std::fflush(m_out);
        return false;
    }

private:
    FILE *m_out;
    QStringList m_names;
};

void installProbe()
{
    const QByteArray path = qgetenv("BENCH_PROBE_FILE");
    const QStringList names = QString::fromUtf8(qgetenv("BENCH_PROBE_WIDGETS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (path.isEmpty() || names.isEmpty() || !QCoreApplication::instance())
        return;
    FILE *out = std::fopen(path.constData(), "a");
    if (!out)
        return;
    QCoreApplication::instance()->installEventFilter(new PaintProbe(out, names, QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
