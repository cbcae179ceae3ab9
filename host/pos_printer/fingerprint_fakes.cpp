/*
 * Fake fingerprint readers that answer five channel methods. handle() checks and records the
 * method, then capture() either fails at once, parks the reply in m_hung, or parks it in
 * m_waiting. insert() stores a template under an integer code, in m_idbio or m_nitgen depending on
 * the method's prefix. presentFinger() later answers and empties the waiting list, looking each
 * code up through recognised() in the memory that matches the capture's method.
 * setIdbioPresent(false) fails the idbio captures parked in either list and keeps the rest, and
 * command() turns control-socket words into these two calls.
 */
#include "fingerprint_fakes.h"

#include <QDebug>
#include <QtGlobal>

using engine::Value;
using engine::ValueMap;

namespace pos_printer {

namespace {

void log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("[pos_printer] ") + line;
}

// Splits the two readers by method name: "idbioCapture" and "idbioInsertBio" use m_idbio, and the
// "biometria..." pair uses m_nitgen.
bool isIdbio(const QString &method)
{
    return method.startsWith(QLatin1String("idbio"));
}

Value idAnswer(const QString &id)
{
    return ValueMap{{QStringLiteral("id"), id}};
}

} // namespace

bool FingerprintFakes::handle(const engine::MethodCall &call, engine::MethodReply &reply)
{
    const QString &m = call.method;
    // Returning false leaves the call unanswered here, so the caller may answer it itself.
    if (m != u"idbioIsConnected" && m != u"idbioCapture" && m != u"idbioInsertBio" && m != u"biometriaCapture"
        && m != u"biometriaInsertBio")
        return false;
    // Recorded before dispatch, so failed and parked calls are listed too.
    calls << m;
    // IsConnected answers even when unplugged, with false. Both Capture methods end in "Capture",
    // so the two InsertBio methods are the ones that reach insert().
    if (m == u"idbioIsConnected")
        reply.success(Value(m_idbioPresent));
    else if (m.endsWith(QLatin1String("Capture")))
        capture(call, reply);
    else
        insert(call, reply);
    return true;
}

void FingerprintFakes::capture(const engine::MethodCall &call, engine::MethodReply &reply)
{
    // The presence check comes before the scripted mode, so an unplugged idbio fails with "usb"
    // even in Hang or WaitForFinger mode. The biometria methods never fail this way.
    if (isIdbio(call.method) && !m_idbioPresent) {
        log(call.method + QStringLiteral(": iDBio não conectado"));
        reply.error(QStringLiteral("usb"), QStringLiteral("iDBio não conectado"));
        return;
    }
    switch (captureMode) {
    case CaptureMode::Fail:
        log(call.method + QStringLiteral(": falha na leitura (roteiro)"));
        reply.error(QStringLiteral("leitor"), QStringLiteral("falha na leitura"));
        return;
    case CaptureMode::Hang:
        log(call.method + QStringLiteral(": sem resposta (roteiro)"));
        // Hung replies are kept but never answered by presentFinger(); only unplugging the idbio
        // answers the idbio ones among them.
        m_hung.push_back({call.method, std::move(reply)});
        return;
    case CaptureMode::WaitForFinger:
        log(call.method + QStringLiteral(": aguardando dedo"));
        m_waiting.push_back({call.method, std::move(reply)});
        return;
    }
}

void FingerprintFakes::insert(const engine::MethodCall &call, engine::MethodReply &reply)
{
    const bool idbio = isIdbio(call.method);
    if (idbio && !m_idbioPresent) {
        log(call.method + QStringLiteral(": iDBio não conectado"));
        reply.error(QStringLiteral("usb"), QStringLiteral("iDBio não conectado"));
        return;
    }
    // Anything missing or of another kind yields empty Values here, which then fall into the
    // argument error below.
    const Value args = call.arguments.isMap() ? call.arguments.toMap().value(QStringLiteral("args")) : Value();
    const ValueMap map = args.isMap() ? args.toMap() : ValueMap();
    const Value id = map.value(QStringLiteral("id"));
    const Value digital = map.value(QStringLiteral("digital"));
    if (!id.isInteger() || !digital.isString() || digital.toString().isEmpty()) {
        log(call.method + QStringLiteral(": argumentos inválidos"));
        reply.error(QStringLiteral("argumento_invalido"),
                    call.method + QStringLiteral(": esperado {\"args\": {\"id\": inteiro, \"digital\": texto}}"));
        return;
    }
    (idbio ? m_idbio : m_nitgen)[id.toInt64()] = digital.toString();
    // The store just above overwrites any template already held under that code, so re-enrolling
    // replaces it. The log carries only the code and the length.
    log(QStringLiteral("%1: COD_FUN %2 gravado (%3 caracteres)").arg(call.method).arg(id.toInt64()).arg(digital.toString().size()));
    reply.success(Value(true));
}

QString FingerprintFakes::recognised(const QString &method, const QString &code,
                                     const std::optional<QString> &fingerprintTemplate) const
{
    const auto &memory = isIdbio(method) ? m_idbio : m_nitgen;
    bool ok = false;
    // A non-numeric code such as "unknown" fails toLongLong and gives "-1", the not-recognised
    // answer.
    const qint64 number = code.toLongLong(&ok);
    if (!ok)
        return QStringLiteral("-1");
    const auto it = memory.find(number);
    // Without a template, any template held under the code is enough; with one, the stored text
    // must be equal. For example, code "42" with 42 stored gives "42", while a different template
    // gives "-1".
    if (it == memory.end() || (fingerprintTemplate && it->second != *fingerprintTemplate))
        return QStringLiteral("-1");
    return QString::number(number);
}

int FingerprintFakes::presentFinger(const QString &code, const std::optional<QString> &fingerprintTemplate)
{
    // The list is taken out first and the replies answered from the local copy; clear() makes sure
    // the moved-from member is empty.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (Waiting &capture : waiting) {
        const QString id = recognised(capture.method, code, fingerprintTemplate);
        log(QStringLiteral("%1: dedo %2 -> %3").arg(capture.method, code, id));
        capture.reply.success(idAnswer(id));
    }
    // The count covers every answered capture, recognised or not.
    return int(waiting.size());
}

void FingerprintFakes::setIdbioPresent(bool present)
{
    m_idbioPresent = present;
    log(present ? QStringLiteral("iDBio conectado") : QStringLiteral("iDBio desconectado"));
    if (present)
        return;
    // Both parked lists are filtered: idbio captures get a "usb" error, and the others are kept in
    // their order.
    for (auto *list : {&m_waiting, &m_hung}) {
        std::vector<Waiting> kept;
        for (Waiting &capture : *list) {
            if (isIdbio(capture.method))
                capture.reply.error(QStringLiteral("usb"), QStringLiteral("iDBio desconectado"));
            else
                kept.push_back(std::move(capture));
        }
        *list = std::move(kept);
    }
}

QString FingerprintFakes::command(const QStringList &words)
{
    if (words.size() == 2 && words.at(0) == u"finger") {
        const QString &code = words.at(1);
        bool number = false;
        // Only whether parsing succeeds matters here; the number is parsed again in recognised().
        code.toLongLong(&number);
        if (!number && code != u"unknown")
            return QStringLiteral("erro: finger <codigo>|unknown");
        // A finger presented with no captures waiting is not remembered for later captures.
        const int answered = presentFinger(code);
        return answered ? QStringLiteral("ok: %1 leitura(s) respondida(s)").arg(answered)
                        : QStringLiteral("ok: nenhuma leitura aguardando");
    }
    if (words.size() == 2 && words.at(0) == u"idbio" && (words.at(1) == u"on" || words.at(1) == u"off")) {
        setIdbioPresent(words.at(1) == u"on");
        return QStringLiteral("ok");
    }
    return QStringLiteral("erro: finger <codigo>|unknown, idbio on|off");
}

} // namespace pos_printer
