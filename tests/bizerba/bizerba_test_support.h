#pragma once
// The host as the application meets it in these tests: the real "bizerba" dispatcher registered
// on the host end of an in-process messenger, the application's main context on the other end,
// settings and logs in a fresh application-support folder, the manual clock.

#include "hosttest.h"
#include "oposdriver.h"

#include "platform/app_context.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/manual_clock.h"

#include <QWidget>

// Runs `task` to its end and gives the failure's type name, "" when it succeeded.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        platform::waitFor(std::move(task));
    } catch (const platform::AppError &e) {
        return e.typeName();
    } catch (...) {
        return QStringLiteral("unknown");
    }
    return {};
}

struct HostFixture
{
    SupportFolder folder;
    OposDriver driver; // its own controls, made from the script registered now
    engine::InProcessMessenger messenger;
    platform::AppContext context{messenger.appEnd(), QString()};
    QWidget window;

    explicit HostFixture(BizerbaServices services = {})
    {
        if (!services.driver)
            services.driver = &driver;
        window.resize(1280, 799);
        RegisterBizerbaChannel(messenger.hostEnd(), &window, std::move(services));
        context.makeMainEngine();
    }
};

// The texts the stand-in printer received through PrintNormal, in order.
inline QStringList printed()
{
    QStringList out;
    for (const QString &line : SimFixture::lines()) {
        if (line.contains(QStringLiteral("PrintNormal")))
            out << line;
    }
    return out;
}

// The calls that reach the host on `hostEnd`, with their arguments, in order; the real dispatcher
// answers them.
struct CallRecorder
{
    QList<engine::MethodCall> calls;
    engine::MethodChannel channel;
    explicit CallRecorder(engine::BinaryMessenger *hostEnd)
        : channel(hostEnd, BizerbaChannelName)
    {
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
            calls << call;
            HandleBizerbaCall(call, reply);
        });
    }
    // The methods called, those that begin with `prefix` when one is given.
    QStringList methods(const QString &prefix = {}) const
    {
        QStringList out;
        for (const auto &c : calls)
            if (c.method.startsWith(prefix))
                out << c.method;
        return out;
    }
};

// The main context with no host behind it: every call answers not-implemented.
struct MissingHostFixture
{
    SupportFolder folder;
    engine::InProcessMessenger messenger;
    platform::AppContext context{messenger.appEnd(), QString()};
    MissingHostFixture() { context.makeMainEngine(); }
};
