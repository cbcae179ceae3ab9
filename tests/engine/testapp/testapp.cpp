// A minimal application library for the engine tests. Its default entry point fills the view
// and answers the "testapp" channel; "askHost" makes it call back into the host on "testhost".

#include <engine/entry.h>
#include <engine/methodchannel.h>

#include <QCoroTask>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace {

int s_entries = 0; // shared by every engine of the process while the library stays loaded

QCoro::Task<> askHost(engine::MethodChannel host, engine::Value arguments, engine::MethodReply reply)
{
    const engine::MethodResult result = co_await host.invokeMethod(QStringLiteral("double"), arguments);
    engine::ValueMap answer;
    answer.insert("kind", int(result.kind()));
    answer.insert("value", result.value());
    answer.insert("code", result.errorCode());
    reply.success(answer);
}

} // namespace

QUILLO_ENTRY_POINT int quillo_entry_main(const engine::EntryContext *context)
{
    ++s_entries;
    if (context->view && context->view->layout())
        context->view->layout()->addWidget(new QLabel(QStringLiteral("testapp")));

    engine::BinaryMessenger *messenger = context->messenger;
    engine::ValueList arguments;
    for (const QString &argument : context->arguments)
        arguments.append(argument);
    const engine::ValueMap contextMap{{"arguments", arguments},
                                      {"assets", context->assetsPath},
                                      {"entries", s_entries}};

    // "hold" with a number holds the first frame that many times before the entry returns.
    engine::FirstFrame *frame = context->firstFrame;
    if (frame) {
        for (const QString &argument : context->arguments) {
            if (argument.startsWith(QLatin1String("hold=")))
                for (int i = argument.mid(5).toInt(); i > 0; --i)
                    frame->hold();
        }
    }

    engine::MethodChannel channel(messenger, QStringLiteral("testapp"));
    channel.setMethodCallHandler([messenger, contextMap, frame](const engine::MethodCall &call,
                                                                engine::MethodReply reply) {
        if (call.method == QLatin1String("releaseFrame")) {
            frame->release();
            reply.success(true);
        } else if (call.method == QLatin1String("context"))
            reply.success(contextMap);
        else if (call.method == QLatin1String("entries"))
            reply.success(s_entries);
        else if (call.method == QLatin1String("echo"))
            reply.success(call.arguments);
        else if (call.method == QLatin1String("fail"))
            reply.error(QStringLiteral("bad"), QStringLiteral("mensagem ruim"), call.arguments);
        else if (call.method == QLatin1String("drop"))
            return;
        else if (call.method == QLatin1String("askHost"))
            askHost(engine::MethodChannel(messenger, QStringLiteral("testhost")), call.arguments, reply);
        else
            reply.notImplemented();
    });
    return 0;
}

QUILLO_ENTRY_POINT int quillo_entry_secondScreenMain(const engine::EntryContext *context)
{
    ++s_entries;
    return context->arguments.isEmpty() ? 0 : 2;
}

QUILLO_ENTRY_POINT int quillo_entry_failing(const engine::EntryContext *)
{
    return 7;
}
