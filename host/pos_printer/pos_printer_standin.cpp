/*
 * Serves the printer channel. install() binds a StandIn's handle() to the messenger. handle()
 * either holds the call, passes it to the fingerprint fakes, or, for the three printing methods
 * with a spool folder, applies the per-call script before listing printers or writing a receipt. A
 * receipt is built by receiptText(), numbered by nextNumber() across the whole folder, and written
 * through QSaveFile so the file appears whole. installFromEnvironment() decides from the
 * environment whether to install at all, and with fake devices selected it also opens their
 * control socket.
 */
#include "pos_printer_standin.h"

#include <fake_devices/device_control.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtGlobal>
#include <nlohmann/json.hpp>

#include <optional>

using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using Json = nlohmann::ordered_json;

namespace pos_printer {

namespace {

void log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("[pos_printer] ") + line;
}

// Converts parsed JSON to engine Values recursively, so a scripted "printers" entry can be sent as
// given.
Value toValue(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::boolean:
        return Value(json.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
        const qint64 number = json.get<qint64>();
        // Integers that fit in 32 bits become int and larger ones long long: 5 gives an int,
        // 3000000000 a long long.
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
            return Value(int(number));
        return Value(static_cast<long long>(number));
    }
    case Json::value_t::number_float:
        return Value(json.get<double>());
    case Json::value_t::string:
        return Value(QString::fromStdString(json.get<std::string>()));
    case Json::value_t::array: {
        ValueList list;
        for (const Json &element : json)
            list << toValue(element);
        return Value(list);
    }
    case Json::value_t::object: {
        ValueMap map;
        for (const auto &[key, value] : json.items())
            map.insert(QString::fromStdString(key), toValue(value));
        return Value(map);
    }
    // null and any other JSON kind become an empty Value.
    default:
        return Value();
    }
}

ValueMap printer(const char *type, const char *label, const char *detail, int vendorId, int productId)
{
    return ValueMap{{"type", type}, {"label", label}, {"detail", detail}, {"vendorId", vendorId}, {"productId", productId}};
}

// What the script asks of one call, if anything.
struct Scripted
{
    bool notImplemented = false;
    std::optional<std::pair<QString, std::optional<QString>>> error;
    std::optional<Json> printers;
};

// The script is opened and parsed afresh for each call, so edits take effect on the next call. A
// missing file means no changes and is not logged.
Scripted readScript(const QString &spoolDir, const QString &method)
{
    Scripted out;
    QFile file(QDir(spoolDir).filePath(QStringLiteral("pos_printer.json")));
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("pos_printer.json ignorado: %1").arg(file.errorString()));
        return out;
    }
    const QByteArray bytes = file.readAll();
    // With exceptions turned off, malformed input yields a discarded value instead of throwing.
    const Json script = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (script.is_discarded() || !script.is_object()) {
        log(QStringLiteral("pos_printer.json ignorado: não é um objeto JSON"));
        return out;
    }
    const std::string name = method.toStdString();
    // The method counts as not implemented when any string entry of the array equals its name;
    // non-string entries are skipped.
    if (const auto it = script.find("notImplemented"); it != script.end() && it->is_array()) {
        for (const Json &entry : *it)
            out.notImplemented = out.notImplemented || (entry.is_string() && entry.get<std::string>() == name);
    }
    if (const auto errors = script.find("errors"); errors != script.end() && errors->is_object()) {
        if (const auto it = errors->find(name); it != errors->end() && it->is_object()) {
            const auto code = it->find("code");
            const auto message = it->find("message");
            // A scripted error always has a code, "erro" when none is given, while its message
            // stays absent unless it is a string.
            out.error = std::make_pair(
                code != it->end() && code->is_string() ? QString::fromStdString(code->get<std::string>())
                                                       : QStringLiteral("erro"),
                message != it->end() && message->is_string()
                    ? std::optional<QString>(QString::fromStdString(message->get<std::string>()))
                    : std::nullopt);
        }
    }
    // Kept as whatever JSON kind it is; only listarImpressorasDisponiveis uses it.
    if (const auto it = script.find("printers"); it != script.end())
        out.printers = *it;
    return out;
}

// The next free receipt number of the folder, counting every kind.
int nextNumber(const QDir &dir)
{
    // Only names with digits after "recibo-" count. For example, recibo-0007-externaUSB.txt and
    // recibo-0012-internaM10.txt give 13, and an empty folder gives 1.
    static const QRegularExpression pattern(QStringLiteral("^recibo-(\\d+)-.*\\.txt$"));
    int highest = 0;
    for (const QString &name : dir.entryList({QStringLiteral("recibo-*.txt")}, QDir::Files)) {
        const auto match = pattern.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest + 1;
}

// The receipt text of a call, or why its arguments cannot be printed.
std::optional<QString> receiptText(const engine::MethodCall &call, QString *why)
{
    // imprimirViaICOD needs a "texto" string. Any other method needs a "linhas" list whose entries
    // all carry a "texto" string.
    const ValueMap args = call.arguments.toMap();
    if (call.method == u"imprimirViaICOD") {
        const Value texto = args.value(QStringLiteral("texto"));
        if (!call.arguments.isMap() || !texto.isString()) {
            *why = QStringLiteral("esperado {\"texto\": texto}");
            return std::nullopt;
        }
        return texto.toString();
    }
    const Value linhas = args.value(QStringLiteral("linhas"));
    if (!call.arguments.isMap() || !linhas.isList()) {
        *why = QStringLiteral("esperado {\"linhas\": [ {\"texto\": ...}, ... ]}");
        return std::nullopt;
    }
    QString text;
    for (const Value &linha : linhas.toList()) {
        const Value texto = linha.isMap() ? linha.toMap().value(QStringLiteral("texto")) : Value();
        if (!texto.isString()) {
            *why = QStringLiteral("linha sem \"texto\"");
            return std::nullopt;
        }
        // Each line ends in a newline: [{"texto":"A"},{"texto":"B"}] gives "A\nB\n". An empty list
        // gives empty text, which is still printed.
        text += texto.toString() + QLatin1Char('\n');
    }
    return text;
}

} // namespace

StandIn::StandIn(QString spoolDir, engine::BinaryMessenger *messenger, std::shared_ptr<FingerprintFakes> fingerprints)
    : m_spoolDir(std::move(spoolDir))
    , m_messenger(messenger)
    , m_fingerprints(std::move(fingerprints))
{
}

StandIn::~StandIn() = default;

std::shared_ptr<StandIn> StandIn::install(engine::BinaryMessenger *messenger, const QString &spoolDir,
                                          std::shared_ptr<FingerprintFakes> fingerprints)
{
    // An absolute path keeps the receipts in the same folder if the working directory changes
    // later. An empty folder stays empty, which means printing is not implemented.
    auto standIn = std::make_shared<StandIn>(spoolDir.isEmpty() ? QString() : QDir(spoolDir).absolutePath(), messenger,
                                             std::move(fingerprints));
    engine::MethodChannel channel(messenger, kChannel);
    // The handler holds the stand-in: it lives as long as the messenger keeps the handler.
    channel.setMethodCallHandler([standIn](const engine::MethodCall &call, engine::MethodReply reply) {
        standIn->handle(call, std::move(reply));
    });
    return standIn;
}

std::shared_ptr<StandIn> StandIn::installFromEnvironment(engine::BinaryMessenger *messenger)
{
    QString dir = qEnvironmentVariable(kSpoolVariable);
    // A variable naming anything but an existing folder counts as unset.
    if (!dir.isEmpty() && !QFileInfo(dir).isDir())
        dir.clear();
    const QString fakes = fake_devices::selectedName();
    if (dir.isEmpty() && fakes.isEmpty())
        return nullptr;
    if (!dir.isEmpty())
        log(QStringLiteral("recibos em %1").arg(QDir(dir).absolutePath()));
    // Without fake devices no fingerprint fakes are made, so fingerprint calls answer not
    // implemented.
    if (fakes.isEmpty())
        return install(messenger, dir);

    auto fingerprints = std::make_shared<FingerprintFakes>();
    auto standIn = install(messenger, dir, fingerprints);
    auto control = std::make_unique<fake_devices::ControlServer>(
        [fingerprints](const QStringList &words) { return fingerprints->command(words); });
    const QString socket = fake_devices::socketName(fakes, QStringLiteral("bio"));
    if (control->listen(socket)) {
        log(QStringLiteral("leitores biométricos simulados em %1").arg(control->fullServerName()));
        // Stored so the server outlives this function. After a failed listen the server is dropped
        // at the end of this scope, and the fakes still answer the channel.
        standIn->m_control = std::move(control);
    } else {
        log(QStringLiteral("leitores biométricos simulados sem controle: %1: %2").arg(socket, control->errorString()));
    }
    return standIn;
}

void StandIn::releaseHeld()
{
    // m_holding is reset before the replay, so handle() answers the held calls in arrival order
    // instead of holding them again.
    auto held = std::move(m_held);
    m_held.clear();
    m_holding = false;
    for (auto &[call, reply] : held)
        handle(call, reply);
}

void StandIn::handle(const engine::MethodCall &call, engine::MethodReply reply)
{
    // Holding is checked first, so fingerprint calls wait too.
    if (m_holding) {
        m_held.emplace_back(call, std::move(reply));
        return;
    }
    // The fakes answer only their five methods; any other method falls through to the printing
    // checks.
    if (m_fingerprints && m_fingerprints->handle(call, reply))
        return;
    static const QStringList known = {QStringLiteral("listarImpressorasDisponiveis"), QStringLiteral("imprimirViaICOD"),
                                      QStringLiteral("imprimirComandaInterna")};
    if (!known.contains(call.method) || m_spoolDir.isEmpty()) {
        // Fingerprint readers without their fakes, printers without a spool folder, anything
        // else: not on this machine.
        reply.notImplemented();
        return;
    }
    // Fingerprint calls never reach the script. For the printing methods, notImplemented takes
    // precedence over a scripted error.
    const Scripted script = readScript(m_spoolDir, call.method);
    if (script.notImplemented) {
        reply.notImplemented();
        return;
    }
    if (script.error) {
        reply.error(script.error->first, script.error->second);
        return;
    }
    if (call.method == u"listarImpressorasDisponiveis") {
        // A scripted printer list replaces the three built-in entries entirely.
        if (script.printers) {
            reply.success(toValue(*script.printers));
            return;
        }
        reply.success(ValueList{
            printer("internaD2", "Interna (D2)", "Impressora embutida (arquivo)", 0, 0),
            printer("internaM10", "Interna (M10)", "Impressora embutida (arquivo)", 0, 0),
            printer("externaUSB", "Massung Printer", "USB (arquivo)", 0, 0),
        });
        return;
    }
    print(call, reply);
}

void StandIn::print(const engine::MethodCall &call, const engine::MethodReply &reply)
{
    QString why;
    const std::optional<QString> text = receiptText(call, &why);
    if (!text) {
        reply.error(QStringLiteral("argumento_invalido"), call.method + QStringLiteral(": ") + why);
        return;
    }
    // The kind in the file name comes from the method: imprimirViaICOD gives externaUSB, and
    // imprimirComandaInterna gives internaM10.
    const QString kind = call.method == u"imprimirViaICOD" ? QStringLiteral("externaUSB") : QStringLiteral("internaM10");
    const QDir dir(m_spoolDir);
    // Number 13 gives recibo-0013-internaM10.txt; numbers past 9999 simply get wider.
    const QString path = dir.absoluteFilePath(
        QStringLiteral("recibo-%1-%2.txt").arg(nextNumber(dir), 4, 10, QLatin1Char('0')).arg(kind));
    QSaveFile file(path);
    // The checks run in order and stop at the first failure. Only commit() makes the file appear
    // under its name, so no partial receipt is left behind.
    if (!dir.exists() || !file.open(QIODevice::WriteOnly) || file.write(text->toUtf8()) < 0 || !file.commit()) {
        // A missing folder is reported as such, since the file's own error string would not say
        // so.
        const QString reason = dir.exists() ? file.errorString() : QStringLiteral("pasta inexistente");
        log(QStringLiteral("falha ao gravar %1: %2").arg(path, reason));
        reply.error(QStringLiteral("spool"), QStringLiteral("Não foi possível gravar o recibo: ") + reason);
        return;
    }
    log(QStringLiteral("recibo gravado em ") + path);
    reply.success();
}

} // namespace pos_printer
