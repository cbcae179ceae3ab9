#pragma once
// Fingerprint readers at the host end of an in-process device-services channel, through the real
// codec: an iDBio (present or not, with its own memory of templates) and a Nitgen that knows only
// what "biometriaInsertBio" loaded since the test began, so a skipped reload fails for real. A
// capture answers the finger presented (an employee code the reader knows, else "-1"), or fails,
// or hangs until answered. Templates are kept, never logged. Link engine_runtime.

#include "core/services/pos_printer_channel.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodcall.h>
#include <engine/methodchannel.h>

#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class FakeFingerprintReaders
{
public:
    enum class Capture { Finger, Fail, Hang };

    FakeFingerprintReaders()
    {
        m_host = std::make_shared<engine::MethodChannel>(m_messenger.hostEnd(), PosPrinterChannel::kName);
        m_host->setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) { handle(call, std::move(reply)); });
        m_app = std::make_shared<engine::MethodChannel>(m_messenger.appEnd(), PosPrinterChannel::kName);
        channel = std::make_shared<PosPrinterChannel>(m_app);
        PosPrinterChannel::install(channel);
    }
    ~FakeFingerprintReaders() { PosPrinterChannel::install(nullptr); }

    // Answers the hung captures with the finger now presented.
    void releaseHeld()
    {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto &[method, reply] : held)
            reply.success(captureAnswer(method));
    }
    int heldCount() const { return int(m_held.size()); }

    bool idbioPresent = false;
    bool idbioPresenceFails = false;
    Capture capture = Capture::Finger;
    // The employee code of the finger on the reader; "unknown" for a finger nobody enrolled.
    QString finger = QStringLiteral("unknown");
    std::map<qint64, QString> idbioMemory;
    std::map<qint64, QString> nitgenMemory;
    QStringList calls;
    std::shared_ptr<PosPrinterChannel> channel;

private:
    engine::Value captureAnswer(const QString &method) const
    {
        const auto &memory = method == u"idbioCapture" ? idbioMemory : nitgenMemory;
        bool ok = false;
        const qint64 code = finger.toLongLong(&ok);
        engine::ValueMap answer;
        answer.insert(QStringLiteral("id"), ok && memory.count(code) ? finger : QStringLiteral("-1"));
        return answer;
    }

    void handle(const engine::MethodCall &call, engine::MethodReply reply)
    {
        calls << call.method;
        const QString &m = call.method;
        if (m == u"idbioIsConnected") {
            if (idbioPresenceFails)
                reply.error(QStringLiteral("usb"), QStringLiteral("leitor desconectado"));
            else
                reply.success(engine::Value(idbioPresent));
        } else if (m == u"idbioCapture" || m == u"biometriaCapture") {
            if (m == u"idbioCapture" && !idbioPresent) {
                reply.error(QStringLiteral("usb"), QStringLiteral("sem iDBio"));
            } else if (capture == Capture::Fail) {
                reply.error(QStringLiteral("leitor"), QStringLiteral("falha na leitura"));
            } else if (capture == Capture::Hang) {
                m_held.emplace_back(m, std::move(reply));
            } else {
                reply.success(captureAnswer(m));
            }
        } else if (m == u"idbioInsertBio" || m == u"biometriaInsertBio") {
            const engine::Value args = call.arguments.isMap() ? call.arguments.toMap().value(QStringLiteral("args")) : engine::Value();
            const engine::ValueMap map = args.isMap() ? args.toMap() : engine::ValueMap();
            const engine::Value id = map.value(QStringLiteral("id"));
            const engine::Value digital = map.value(QStringLiteral("digital"));
            if (!id.isInteger() || !digital.isString() || (m == u"idbioInsertBio" && !idbioPresent)) {
                reply.success(engine::Value(false));
                return;
            }
            (m == u"idbioInsertBio" ? idbioMemory : nitgenMemory)[id.toInt64()] = digital.toString();
            reply.success(engine::Value(true));
        } else {
            reply.notImplemented();
        }
    }

    engine::InProcessMessenger m_messenger;
    std::shared_ptr<engine::MethodChannel> m_host;
    std::shared_ptr<engine::MethodChannel> m_app;
    std::vector<std::pair<QString, engine::MethodReply>> m_held;
};
