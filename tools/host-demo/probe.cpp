// host-demo's application library: instead of the terminal it turns its arguments
// "--call METHOD [JSON]" into calls on the "bizerba" channel, one after another, and prints a line
// "reply METHOD ..." for each, with a "window ..." line after the first reply and after every
// applyWindowMode (or alone, without calls). "--wait MS" pauses between calls. Then it ends the
// program (by closing the window with "--close"). Its customer-screen entry shows a label only.

#include <engine/entry.h>
#include <engine/methodchannel.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

struct Call
{
    QString method;
    engine::Value arguments;
    int waitMs = 0; // a pause instead of a call
};

void report(const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

engine::Value fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        const double number = json.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) {
            const qint64 whole = qint64(number);
            if (whole >= -2147483648LL && whole <= 2147483647LL)
                return int(whole);
            return (long long)whole;
        }
        return number;
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        engine::ValueList list;
        for (const QJsonValue &item : json.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        engine::ValueMap map;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

QJsonValue toJson(const engine::Value &value)
{
    switch (value.type()) {
    case engine::Value::Type::Bool:
        return value.toBool();
    case engine::Value::Type::Int32:
    case engine::Value::Type::Int64:
        return double(value.toInt64());
    case engine::Value::Type::Double:
        return value.toDouble();
    case engine::Value::Type::String:
        return value.toString();
    case engine::Value::Type::List: {
        QJsonArray array;
        for (const engine::Value &item : value.toList())
            array.append(toJson(item));
        return array;
    }
    case engine::Value::Type::Map: {
        QJsonObject object;
        for (const auto &[key, item] : value.toMap())
            object.insert(key.toString(), toJson(item));
        return object;
    }
    default:
        return QJsonValue::Null;
    }
}

QString jsonText(const engine::Value &value)
{
    // Wrapped in a list, as QJsonDocument writes only lists and objects.
    const QByteArray list = QJsonDocument(QJsonArray{toJson(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

void reportWindow(QWidget *view)
{
    const QWidget *window = view->window();
    // The frame's position (where the window was placed) and the client size.
    report(QStringLiteral("window frameless=%1 %2,%3 %4x%5")
               .arg(window->windowFlags().testFlag(Qt::FramelessWindowHint) ? 1 : 0)
               .arg(window->x())
               .arg(window->y())
               .arg(window->width())
               .arg(window->height()));
}

void finish(QWidget *view, bool close)
{
    report(QStringLiteral("done"));
    if (close)
        QMetaObject::invokeMethod(view->window(), &QWidget::close, Qt::QueuedConnection);
    else
        QCoreApplication::quit();
}

// Started inside the entry point, so the first call goes out before the host has finished its
// window: the host's queued delivery must find the channel by then.
QCoro::Task<> runCalls(engine::BinaryMessenger *messenger, QList<Call> calls, QWidget *view, bool close)
{
    engine::MethodChannel channel(messenger, QStringLiteral("bizerba"));
    bool first = true;
    for (const Call &call : calls) {
        if (call.waitMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(call.waitMs);
            co_await timer;
            continue;
        }
        const QString method = call.method;
        const engine::Value arguments = call.arguments;
        const engine::MethodResult result = co_await channel.invokeMethod(method, arguments);
        if (result.isSuccess())
            report(QStringLiteral("reply %1 ok %2").arg(method, jsonText(result.value())));
        else if (result.isError())
            report(QStringLiteral("reply %1 error %2 %3").arg(method, result.errorCode(), result.errorMessage().value_or(QString())));
        else
            report(QStringLiteral("reply %1 notimplemented").arg(method));
        // The window as start-up left it, then after every change of mode.
        if (first || method == QLatin1String("applyWindowMode"))
            reportWindow(view);
        first = false;
    }
    finish(view, close);
}

} // namespace

QUILLO_ENTRY_POINT int quillo_entry_main(const engine::EntryContext *context)
{
    QList<Call> calls;
    const QStringList &args = context->arguments;
    bool close = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--close")) {
            close = true;
        } else if (args[i] == QLatin1String("--wait") && i + 1 < args.size()) {
            calls.append(Call{QString(), {}, args[++i].toInt()});
        } else if (args[i] == QLatin1String("--call") && i + 1 < args.size()) {
            Call call{args[++i], {}};
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
                QJsonParseError error{};
                const QJsonDocument document =
                    QJsonDocument::fromJson(QByteArray("[") + args[++i].toUtf8() + "]", &error);
                if (error.error != QJsonParseError::NoError) {
                    report(QStringLiteral("bad JSON for %1: %2").arg(call.method, error.errorString()));
                    return 1;
                }
                call.arguments = fromJson(document.array().at(0));
            }
            calls.append(call);
        }
    }

    QWidget *view = context->view;
    view->layout()->addWidget(new QLabel(QStringLiteral("host-demo")));
    engine::BinaryMessenger *messenger = context->messenger;
    if (calls.isEmpty()) {
        // Once the event loop runs, the view sits in the finished main window.
        QTimer::singleShot(0, qApp, [view, close] {
            reportWindow(view);
            finish(view, close);
        });
        return 0;
    }
    // Dropping the task detaches it: the calls run on and their frame goes when they end, which
    // is also where the program ends.
    QCoro::Task<> task = runCalls(messenger, calls, view, close);
    return 0;
}

// The customer window's engine: a label where the customer page would be.
QUILLO_ENTRY_POINT int quillo_entry_secondScreenMain(const engine::EntryContext *context)
{
    if (!context || !context->view)
        return 1;
    context->view->layout()->addWidget(new QLabel(QStringLiteral("host-demo customer")));
    report(QStringLiteral("customer page"));
    return 0;
}
