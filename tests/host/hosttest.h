#pragma once
// What the host's service tests share: a settings folder of their own, the "bizerba" channel
// answered in process and called through the real codec, and the OPOS stand-in from a script.

#include "bizerbachannel.h"
#include "opos-sim/opossim.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>

#include <QCoroTask>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

// Points the settings (and the spool's default) at a fresh folder for the object's lifetime.
struct SupportFolder
{
    QTemporaryDir dir;
    SupportFolder() { qputenv("QUILLO_APP_SUPPORT_DIR", dir.path().toUtf8()); }
    ~SupportFolder() { qunsetenv("QUILLO_APP_SUPPORT_DIR"); }
    QString path(const QString &name = {}) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
};

// The channel as the application reaches it: a MethodChannel on the engine's application end.
struct ChannelFixture
{
    engine::InProcessMessenger messenger;
    engine::MethodChannel channel{messenger.appEnd(), BizerbaChannelName};

    explicit ChannelFixture(BizerbaServices services = {}, QWidget *window = nullptr)
    {
        RegisterBizerbaChannel(messenger.hostEnd(), window, std::move(services));
    }

    engine::MethodResult call(const QString &method, const engine::Value &arguments = {})
    {
        auto result = std::make_shared<std::optional<engine::MethodResult>>();
        channel.invokeMethod(method, arguments).then([result](engine::MethodResult value) { *result = std::move(value); });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            return engine::MethodResult::error(QStringLiteral("test"), QStringLiteral("no reply"));
        return **result;
    }
};

// Registers the stand-in for `script` and clears the journal; unregisters at the end.
struct SimFixture
{
    explicit SimFixture(const QJsonObject &script = {})
    {
        QString error;
        ok = opossim::Register(script, &error);
        if (!ok)
            qWarning("script refused: %s", qPrintable(error));
        opossim::ClearJournal();
    }
    ~SimFixture() { opossim::Unregister(); }

    // The journal as lines of opossim::Describe, from entry `from` on.
    static QStringList lines(std::size_t from = 0)
    {
        QStringList out;
        const auto &journal = opossim::Journal();
        for (std::size_t i = from; i < journal.size(); ++i)
            out << opossim::Describe(journal[i]);
        return out;
    }

    bool ok = false;
};
