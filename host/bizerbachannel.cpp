/*
 * Connects the application's "bizerba" method calls to the host's scale and printer driver,
 * settings, hardware id, window mode, file dialogs and customer window. RegisterBizerbaChannel
 * stores the main window and the injected services in one process-wide state and installs
 * HandleBizerbaCall. HandleBizerbaCall dispatches on the method name and answers through the reply
 * before returning. Driver calls return an empty text on success and a failure text otherwise, and
 * replyDriverText turns that into success or an error with a "scale" or "printer" code. The
 * argument readers fall back to defaults, so a malformed call still reaches the driver with zeros
 * or false.
 */
#include "bizerbachannel.h"

#include "hardwareid.h"
#include "labelprinting.h"
#include "oposdriver.h"
#include "secondscreen.h"
#include "settings.h"
#include "win32/filedialog.h"
#include "win32/textconv.h"
#include "win32/windowmode.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using engine::MethodCall;
using engine::MethodReply;
using engine::Value;

namespace {

// Shared by RegisterBizerbaChannel and every handled call. The channel is owned here, so it lives
// until the next registration replaces it or the program ends.
struct ChannelState
{
    std::unique_ptr<engine::MethodChannel> channel;
    // A guarded pointer: once the window is destroyed it reads null, and the dialogs and
    // window-mode calls then get null.
    QPointer<QWidget> mainWindow;
    BizerbaServices services;
};

// A function-local static, built on first use, so handler code reaches it without depending on the
// order in which globals are initialised.
ChannelState &state()
{
    static ChannelState instance;
    return instance;
}

// An injected driver wins; without one, the process-wide OposDriver::instance() is used.
OposDriver &driver()
{
    return state().services.driver ? *state().services.driver : OposDriver::instance();
}

// Without an injected customer window, calls go to one UnavailableSecondScreen that is kept for
// the program's life.
SecondScreen &secondScreen()
{
    static UnavailableSecondScreen unavailable;
    return state().services.secondScreen ? *state().services.secondScreen : unavailable;
}

// The leading decimal integer of `key` as strtol reads it (blanks, a sign, digits), clamped to
// the 32-bit range as a 32-bit long saturates; no digits gives 0.
qint32 leadingNumber(const QByteArray &key)
{
    qsizetype i = 0;
    while (i < key.size() && (key[i] == ' ' || (key[i] >= '\t' && key[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == '+' || key[i] == '-'))
        negative = key[i++] == '-';
    qint64 value = 0;
    for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i)
        value = std::min<qint64>(value * 10 + (key[i] - '0'), qint64(1) << 32);
    value = negative ? -value : value;
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Driver calls report success as an empty text; `success` is the value sent back then, and it is
// null unless given.
void replyDriverText(const MethodReply &reply, const QString &code, const QByteArray &text,
                     const Value &success = {})
{
    if (text.isEmpty())
        reply.success(success);
    else
        reply.error(code, QString::fromUtf8(text));
}

// The main window is the dialog's parent; it is null if the window is gone or none was registered.
QString pickFile(const QString &filter, const QString &title)
{
    return PickFile(state().mainWindow.data(), filter, title);
}

} // namespace

Value FindArgument(const Value &arguments, const QString &key)
{
    return arguments.find(key);
}

// Integers are widened, so 5 reads as 5.0; strings, booleans and absent keys read as 0.
double ReadDoubleArgument(const Value &arguments, const QString &key)
{
    const Value value = FindArgument(arguments, key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isInteger())
        return double(value.toInt64());
    return 0;
}

qint32 ReadInt32Argument(const Value &arguments, const QString &key)
{
    const Value value = FindArgument(arguments, key);
    if (value.isInteger())
        return value.toInt32(); // an int64 gives its low 32 bits
    if (value.isDouble()) {
        // A plain cast of NaN or of a value beyond the range is undefined: read NaN as 0 and
        // saturate the rest.
        const double number = std::trunc(value.toDouble());
        // The value is truncated toward zero first: -2.5 reads as -2, 3e9 as 2147483647 and -1e12
        // as the minimum.
        if (std::isnan(number))
            return 0;
        if (number >= 2147483647.0)
            return std::numeric_limits<qint32>::max();
        if (number <= -2147483648.0)
            return std::numeric_limits<qint32>::min();
        return qint32(number);
    }
    return 0;
}

bool ReadBoolArgument(const Value &arguments, const QString &key)
{
    const Value value = FindArgument(arguments, key);
    // Only a real boolean true counts; the integer 1 or the text "true" reads as false.
    return value.isBool() && value.toBool();
}

QString ReadTextArgument(const Value &arguments, const QString &key)
{
    const Value value = FindArgument(arguments, key);
    return value.isString() ? value.toString() : QString();
}

// Input that is not a map gives an empty table. Keys that are not text or are empty are skipped,
// and values that are not text print as empty fields.
QMap<qint32, QString> ReadLabelFields(const Value &fields)
{
    QMap<qint32, QString> table;
    if (!fields.isMap())
        return table;
    std::vector<std::pair<QByteArray, const Value *>> entries;
    for (const auto &[key, value] : fields.toMap()) {
        if (!key.isString() || key.toString().isEmpty())
            continue;
        entries.emplace_back(key.toString().toUtf8(), &value);
    }
    // Ascending by UTF-8 bytes; a stable sort keeps equal keys in their map order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Inserting in sorted order makes the later key win for a shared number: "01" sorts before
    // "1", both map to 1, and the value of "1" stays.
    for (const auto &[key, value] : entries)
        table.insert(leadingNumber(key), value->isString() ? value->toString() : QString());
    return table;
}

// The window and services are stored before the channel exists, so the first call already sees
// them. A second registration destroys the earlier channel when the unique pointer is reassigned.
void RegisterBizerbaChannel(engine::BinaryMessenger *messenger, QWidget *mainWindow, BizerbaServices services)
{
    ChannelState &s = state();
    s.mainWindow = mainWindow;
    s.services = std::move(services);
    s.channel = std::make_unique<engine::MethodChannel>(messenger, BizerbaChannelName);
    s.channel->setMethodCallHandler(&HandleBizerbaCall);
}

// Dispatch is a chain of exact method-name comparisons; a name that matches none is answered
// notImplemented.
void HandleBizerbaCall(const MethodCall &call, const MethodReply &reply)
{
    const QString &method = call.method;
    const Value &args = call.arguments;

    if (method == QLatin1String("scaleConnect")) {
        replyDriverText(reply, QStringLiteral("scale"), driver().ConnectScale());
    } else if (method == QLatin1String("scaleSendPriceTara")) {
        // Without a map the call means "clear the scale": price and tare 0, per kilogram.
        const bool map = args.isMap();
        const double price = ReadDoubleArgument(args, QStringLiteral("price"));
        const qint32 tare = ReadInt32Argument(args, QStringLiteral("taraG"));
        // With a map, a missing perKg reads as false, unlike the map-less call, which uses per
        // kilogram.
        const bool perKg = map ? ReadBoolArgument(args, QStringLiteral("perKg")) : true;
        replyDriverText(reply, QStringLiteral("scale"), driver().SetPriceAndTare(price, tare, perKg));
    } else if (method == QLatin1String("scaleReadWeight")) {
        // The weight is sent only when the driver text is empty; on failure the reply carries the
        // text instead.
        qint32 weight = 0;
        const QByteArray text = driver().ReadWeight(&weight);
        replyDriverText(reply, QStringLiteral("scale"), text, Value(int(weight)));
    } else if (method == QLatin1String("scaleZero")) {
        // Zeroing the scale is the same driver call as the map-less scaleSendPriceTara: price and
        // tare 0, per kilogram.
        replyDriverText(reply, QStringLiteral("scale"), driver().SetPriceAndTare(0, 0, true));
    } else if (method == QLatin1String("disconnect")) {
        driver().DisconnectDevices();
        reply.success();
    } else if (method == QLatin1String("getBizerbaMode")) {
        // The mode comes from settings, not from the driver.
        reply.success(ReadBizerbaMode());
    } else if (method == QLatin1String("setBizerbaMode")) {
        if (WriteBizerbaMode(ReadBoolArgument(args, QStringLiteral("enabled"))))
            reply.success();
        else
            reply.error(QStringLiteral("mode"), QStringLiteral("Falha ao gravar modo Bizerba no registro"));
    } else if (method == QLatin1String("getHardwareId")) {
        // An injected hardwareId function takes precedence over the SMBIOS reading; an empty id is
        // sent as an empty string.
        const QByteArray id = state().services.hardwareId ? state().services.hardwareId() : GetHardwareId();
        reply.success(QString::fromUtf8(id));
    } else if (method == QLatin1String("applyWindowMode")) {
        const bool enabled = ReadBoolArgument(args, QStringLiteral("enabled"));
        // As with the hardware id, an injected function replaces the default window-mode call and
        // gets the same window, which may be null.
        if (state().services.applyWindowMode)
            state().services.applyWindowMode(state().mainWindow.data(), enabled);
        else
            ApplyWindowMode(state().mainWindow.data(), enabled);
        reply.success();
    } else if (method == QLatin1String("labelGetLayout")) {
        reply.success(QString::fromUtf8(Utf16ToUtf8(LabelLayoutPath())));
    } else if (method == QLatin1String("labelSetLayout")) {
        // A layout that was not stored must not look stored: the settings page keeps showing the
        // old one.
        if (WriteSettingString(QStringLiteral("LabelLayout"), ReadTextArgument(args, QStringLiteral("path"))))
            reply.success();
        else
            reply.error(QStringLiteral("printer"), QStringLiteral("Falha ao gravar layout da etiqueta no registro"));
    } else if (method == QLatin1String("labelPickLayout")) {
        // Always answered with success, carrying whatever path the dialog returned.
        const QString path = pickFile(LayoutFilter, QStringLiteral("Escolher layout da etiqueta"));
        reply.success(QString::fromUtf8(Utf8FromUtf16(path)));
    } else if (method == QLatin1String("printLabel")) {
        // Absent fields give an empty table, so only the layout and an optional QR code are
        // printed; an absent qrField reads as 0.
        const QMap<qint32, QString> fields = ReadLabelFields(FindArgument(args, QStringLiteral("fields")));
        const qint32 qrField = ReadInt32Argument(args, QStringLiteral("qrField"));
        const QString qrContent = ReadTextArgument(args, QStringLiteral("qrContent"));
        replyDriverText(reply, QStringLiteral("printer"),
                        PrintLabel(driver(), LabelLayoutPath(), fields, qrField, qrContent));
    } else if (method == QLatin1String("secondScreenGetConfig")) {
        Value config;
        // A false result from any customer-window call is answered notImplemented, not with an
        // error code.
        if (secondScreen().GetSecondScreenConfig(&config))
            reply.success(config);
        else
            reply.notImplemented();
    } else if (method == QLatin1String("secondScreenSetConfig")) {
        if (secondScreen().SetSecondScreenConfig(args))
            reply.success();
        else
            reply.notImplemented();
    } else if (method == QLatin1String("secondScreenApply")) {
        // The customer window is set up for the Bizerba mode as it is currently stored in
        // settings.
        if (secondScreen().ApplySecondScreen(ReadBizerbaMode()))
            reply.success();
        else
            reply.notImplemented();
    } else if (method == QLatin1String("secondScreenPickVideo")) {
        const QString path = pickFile(VideoFilter, QStringLiteral("Escolher video da segunda tela"));
        reply.success(QString::fromUtf8(Utf8FromUtf16(path)));
    } else if (method == QLatin1String("secondScreenVideo")) {
        if (secondScreen().SwitchToVideo())
            reply.success();
        else
            reply.notImplemented();
    } else if (method == QLatin1String("secondScreenConsumidos")) {
        // Only the nested "args" value is passed on; when it is absent, a default Value is passed.
        const Value payload = FindArgument(args, QStringLiteral("args"));
        if (secondScreen().SwitchToConsumidos(payload))
            reply.success();
        else
            reply.notImplemented();
    } else {
        reply.notImplemented();
    }
}
