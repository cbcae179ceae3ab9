/*
 * Simulates the scale and printer OPOS controls as IDispatch objects driven by a JSON script.
 * Register parses the script into one Script, shared by both class factories and every control
 * they create. Invoke checks each call against the member table and answers from the script when a
 * member is scripted. Otherwise it runs the UnifiedPOS states Closed, Opened, Claimed and Enabled,
 * and hands members of an enabled device to the scale's or printer's operate(). Every call,
 * refused or not, goes into a bounded in-memory journal and is also appended as one JSON line when
 * the script names a file.
 */
#include "opossim.h"

#include "oposdriver.h"
#include "opos-sim/labelspool.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <memory>
#include <optional>

using namespace win32;

namespace opossim {

namespace {

// UnifiedPOS result codes.
enum : qint32 {
    OPOS_SUCCESS = 0,
    OPOS_E_CLOSED = 101,
    OPOS_E_NOTCLAIMED = 103,
    OPOS_E_DISABLED = 105,
    OPOS_E_ILLEGAL = 106,
    OPOS_E_NOEXIST = 109,
    OPOS_E_FAILURE = 111,
    OPOS_E_TIMEOUT = 112,
};

// An HRESULT, when given, is returned as is and wins over a result. A result makes the call
// succeed with that OPOS code and sets ResultCodeExtended. Text replaces the Text property and, on
// its own, lets the call run as usual.
struct Scripted
{
    std::optional<qint32> result;
    qint32 extended = 0;
    std::optional<HRESULT> hr;
    std::optional<QString> text;
    // Each use takes one from a positive count, and 0 stops the answer; any negative count, not
    // only -1, answers every call.
    int times = -1; // how many calls it answers; -1 = all
};

struct DeviceScript
{
    // Keyed by member name, or by "DirectIO(n)" with the command number, such as "DirectIO(900)".
    QHash<QString, Scripted> members;
    QString text; // the text property at 105 before any scripted member sets it
};

struct Script
{
    DeviceScript scale;
    DeviceScript printer;
    QStringList weights;
    int claimDelayMs = 0;
    // How many CoInitialize calls fail with coInitializeHr before they succeed; 0 or less installs
    // no hook.
    int coInitializeFailures = 0;
    HRESULT coInitializeHr = E_FAIL;
    QString journalPath;
    QString spool;
};

std::vector<JournalEntry> g_journal;
// The script in force, which record() reads for the journal file. Controls hold their own
// reference, so a script that Register replaces stays alive for the controls made from it.
std::shared_ptr<Script> g_script;

std::optional<HRESULT> parseHresult(const QJsonValue &value)
{
    // A number passes through qint64 to quint32, so a negative number keeps its 32-bit pattern: -1
    // becomes 0xFFFFFFFF.
    if (value.isDouble())
        return HRESULT(quint32(qint64(value.toDouble())));
    if (value.isString()) {
        bool ok = false;
        // Base 0 reads "0x" as hexadecimal, a leading 0 as octal and anything else as decimal;
        // other text fails.
        const quint32 number = value.toString().toUInt(&ok, 0);
        if (ok)
            return HRESULT(number);
    }
    return std::nullopt;
}

bool parseDevice(const QJsonValue &value, DeviceScript *device, const QString &name, QString *error)
{
    // An absent or null device keeps the empty defaults: no text and no scripted members.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isObject()) {
        *error = name + QStringLiteral(" is not an object");
        return false;
    }
    const QJsonObject object = value.toObject();
    device->text = object.value(QLatin1String("text")).toString();
    const QJsonValue members = object.value(QLatin1String("members"));
    if (!members.isUndefined() && !members.isObject()) {
        *error = name + QStringLiteral(".members is not an object");
        return false;
    }
    const QJsonObject memberObject = members.toObject();
    for (auto it = memberObject.begin(); it != memberObject.end(); ++it) {
        if (!it.value().isObject()) {
            *error = QStringLiteral("%1.members.%2 is not an object").arg(name, it.key());
            return false;
        }
        const QJsonObject m = it.value().toObject();
        Scripted scripted;
        if (m.contains(QLatin1String("result"))) {
            if (!m.value(QLatin1String("result")).isDouble()) {
                *error = QStringLiteral("%1.members.%2.result is not a number").arg(name, it.key());
                return false;
            }
            scripted.result = m.value(QLatin1String("result")).toInt();
        }
        // A missing extended gives 0, and a missing times gives -1, which answers every call.
        scripted.extended = m.value(QLatin1String("extended")).toInt(0);
        if (m.contains(QLatin1String("hresult"))) {
            scripted.hr = parseHresult(m.value(QLatin1String("hresult")));
            if (!scripted.hr) {
                *error = QStringLiteral("%1.members.%2.hresult is not a number").arg(name, it.key());
                return false;
            }
        }
        if (m.contains(QLatin1String("text")))
            scripted.text = m.value(QLatin1String("text")).toString();
        scripted.times = m.value(QLatin1String("times")).toInt(-1);
        device->members.insert(it.key(), scripted);
    }
    return true;
}

QJsonValue variantJson(const Variant &v)
{
    // A BSTR is logged both as text and as its list of UTF-16 code units, so the exact units can
    // be compared.
    auto bstr = [](const Bstr &b) {
        QJsonArray units;
        for (char16_t u : b.text)
            units.append(int(u));
        return QJsonObject{{"value", QString(reinterpret_cast<const QChar *>(b.text.data()), qsizetype(b.text.size()))},
                           {"utf16", units}};
    };
    QJsonObject o;
    switch (v.vt) {
    case VT_I4: o = {{"type", "I4"}, {"value", v.lVal}}; break;
    case VT_BOOL: o = {{"type", "BOOL"}, {"value", v.boolVal}}; break;
    case VT_CY: o = {{"type", "CY"}, {"value", QString::number(v.cyInt64)}}; break;
    case VT_BSTR: o = bstr(v.bstrVal); o.insert("type", "BSTR"); break;
    case VT_BYREF | VT_I4: o = {{"type", "I4&"}, {"value", v.lVal}}; break;
    case VT_BYREF | VT_BSTR: o = bstr(v.bstrVal); o.insert("type", "BSTR&"); break;
    default: o = {{"type", QString::number(v.vt)}}; break;
    }
    return o;
}

void record(JournalEntry entry)
{
    // The journal file is opened and closed for each entry. A file that cannot be opened is
    // skipped without notice, and the in-memory journal is kept either way.
    if (g_script && !g_script->journalPath.isEmpty()) {
        QJsonArray args;
        for (const Variant &v : entry.args)
            args.append(variantJson(v));
        const QJsonObject line{{"device", entry.device}, {"dispid", entry.dispid}, {"member", entry.member},
                               {"kind", entry.kind}, {"args", args},
                               {"hresult", QString::fromLatin1(opos::FormatHresult(entry.hr))},
                               {"result", entry.result}};
        QFile file(g_script->journalPath);
        if (file.open(QIODevice::Append))
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
    // At the limit the oldest half is dropped in one step, so the list never exceeds kJournalLimit
    // entries and does not shift on every call.
    if (g_journal.size() >= kJournalLimit)
        g_journal.erase(g_journal.begin(), g_journal.begin() + std::ptrdiff_t(kJournalLimit / 2));
    g_journal.push_back(std::move(entry));
}

// One row of the member table: the dispatch flags it accepts and its argument types in source
// order. scaleOnly and printerOnly keep a member to one control; with neither set, both controls
// have it.
struct Member
{
    const char *name;
    DISPID dispid;
    quint16 kind; // DISPATCH_* allowed
    std::vector<quint16> types;
    bool scaleOnly = false;
    bool printerOnly = false;
};

const std::vector<Member> &members()
{
    static const std::vector<Member> table = {
        {"DeviceEnabled", 17, DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYGET, {VT_BOOL}},
        {"ResultCodeExtended", 23, DISPATCH_PROPERTYGET, {}},
        {"ClaimDevice", 32, DISPATCH_METHOD, {VT_I4}},
        {"Close", 35, DISPATCH_METHOD, {}},
        {"DirectIO", 36, DISPATCH_METHOD, {VT_I4, VT_BYREF | VT_I4, VT_BYREF | VT_BSTR}},
        {"Open", 37, DISPATCH_METHOD, {VT_BSTR}},
        {"ReleaseDevice", 38, DISPATCH_METHOD, {}},
        {"TareWeight", 59, DISPATCH_PROPERTYPUT, {VT_I4}, true},
        {"UnitPrice", 60, DISPATCH_PROPERTYPUT, {VT_CY}, true},
        {"SetUnitPriceWithWeightUnit", 79, DISPATCH_METHOD, {VT_CY, VT_I4, VT_I4, VT_I4}, true},
        {"Text", 105, DISPATCH_PROPERTYGET, {}, false, true},
        {"PrintNormal", 168, DISPATCH_METHOD, {VT_I4, VT_BSTR}, false, true},
        {"PageModePrint", 178, DISPATCH_METHOD, {VT_I4}, false, true},
    };
    return table;
}

QString bstrText(const Bstr &b)
{
    return QString(reinterpret_cast<const QChar *>(b.text.data()), qsizetype(b.text.size()));
}

// The common part of both controls: argument checks, the journal, scripted answers and the
// UnifiedPOS states.
class SimControl : public IDispatch
{
public:
    // m_text starts from the device script's text, which Text reads until a scripted answer
    // replaces it.
    SimControl(QString device, QString logicalName, std::shared_ptr<Script> script, DeviceScript *deviceScript)
        : m_script(std::move(script)), m_device(std::move(device)), m_logicalName(std::move(logicalName)),
          m_deviceScript(deviceScript), m_text(deviceScript->text)
    {
    }

    HRESULT Invoke(DISPID dispid, LCID, quint16 flags, DispParams *params, Variant *result) override
    {
        const Member *member = nullptr;
        for (const Member &m : members())
            if (m.dispid == dispid)
                member = &m;
        const bool isScale = m_device == QLatin1String("scale");
        // Refused as not found: an unknown DISPID, a member of the other control, a kind the
        // member does not allow, or flags combining kinds such as METHOD | PROPERTYGET.
        if (!member || (member->scaleOnly && !isScale) || (member->printerOnly && isScale) || !(member->kind & flags) ||
            (flags != DISPATCH_METHOD && flags != DISPATCH_PROPERTYGET && flags != DISPATCH_PROPERTYPUT))
            return journalled(dispid, member, flags, params, DISP_E_MEMBERNOTFOUND, 0);
        if (!params)
            return journalled(dispid, member, flags, params, E_POINTER, 0);

        const quint32 expectedArgs = flags == DISPATCH_PROPERTYGET ? 0 : quint32(member->types.size());
        if (flags == DISPATCH_PROPERTYPUT) {
            // A put must carry its value as the single named argument DISPID_PROPERTYPUT; methods
            // and gets take no named arguments.
            if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
                params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return journalled(dispid, member, flags, params, DISP_E_PARAMNOTFOUND, 0);
        } else if (params->cNamedArgs != 0) {
            return journalled(dispid, member, flags, params, DISP_E_PARAMNOTFOUND, 0);
        }
        if (params->cArgs != expectedArgs || (expectedArgs > 0 && !params->rgvarg))
            return journalled(dispid, member, flags, params, DISP_E_BADPARAMCOUNT, 0);
        for (quint32 i = 0; i < expectedArgs; ++i) {
            // Arguments arrive in reverse, so source argument i is rgvarg[expectedArgs - 1 - i].
            // For DirectIO's three arguments, the command is rgvarg[2] and the BSTR reference is
            // rgvarg[0].
            const Variant &arg = params->rgvarg[expectedArgs - 1 - i];
            if (arg.vt != member->types[i] || ((arg.vt & VT_BYREF) && !arg.plVal && !arg.pbstrVal))
                return journalled(dispid, member, flags, params, DISP_E_TYPEMISMATCH, 0);
            if (arg.vt == VT_BOOL && arg.boolVal != VARIANT_TRUE && arg.boolVal != VARIANT_FALSE)
                return journalled(dispid, member, flags, params, E_INVALIDARG, 0);
        }
        if (flags != DISPATCH_PROPERTYPUT && !result)
            return journalled(dispid, member, flags, params, E_POINTER, 0);

        auto arg = [&](int i) -> Variant & { return params->rgvarg[expectedArgs - 1 - quint32(i)]; };
        QString scriptKey = QString::fromLatin1(member->name);
        if (dispid == 36)
            scriptKey = QStringLiteral("DirectIO(%1)").arg(arg(0).lVal);

        // Scripted answers come first.
        JournalEntry entry = makeEntry(dispid, member, flags, params);
        // A scripted HRESULT or result returns before the state machine runs and changes no state,
        // so a scripted ClaimDevice leaves the device Opened.
        if (Scripted *scripted = findScript(scriptKey)) {
            if (scripted->text)
                m_text = *scripted->text;
            if (scripted->hr) {
                entry.hr = *scripted->hr;
                record(entry);
                // The HRESULT goes back without writing the result variant.
                return *scripted->hr;
            }
            if (scripted->result) {
                m_extended = scripted->extended;
                entry.result = *scripted->result;
                record(entry);
                if (flags == DISPATCH_METHOD)
                    *result = Variant::I4(*scripted->result);
                return S_OK;
            }
        }

        // Gets answer in any state, even Closed.
        if (flags == DISPATCH_PROPERTYGET) {
            record(entry);
            // 23 is ResultCodeExtended and 17 is DeviceEnabled; the only other get in the table is
            // Text (105).
            if (dispid == 23)
                *result = Variant::I4(m_extended);
            else if (dispid == 17)
                *result = Variant::Bool(m_state == Enabled);
            else
                *result = Variant::String(std::u16string(reinterpret_cast<const char16_t *>(m_text.utf16()),
                                                         std::size_t(m_text.size())));
            return S_OK;
        }

        // Each unscripted method or put clears ResultCodeExtended.
        m_extended = 0;
        qint32 code = OPOS_SUCCESS;
        switch (dispid) {
        case 17: // DeviceEnabled
            // Enabling needs a claim: Closed gives 101 and Opened gives 103. True moves the device
            // to Enabled, and false moves it back to Claimed.
            if (m_state < Claimed)
                code = m_state == Closed ? OPOS_E_CLOSED : OPOS_E_NOTCLAIMED;
            else
                m_state = arg(0).boolVal ? Enabled : Claimed;
            break;
        case 32: { // ClaimDevice
            if (m_state == Closed) {
                code = OPOS_E_CLOSED;
                break;
            }
            // A claim that would outlast its time-out is refused at once, without the wait.
            const int delay = m_script->claimDelayMs;
            const int timeout = arg(0).lVal;
            // Example: with claimDelayMs 500, a time-out of 1000 sleeps 500 ms on the calling
            // thread and then claims, while a time-out of 200 returns 112 at once.
            if (delay > timeout)
                code = OPOS_E_TIMEOUT;
            else if (delay > 0)
                QThread::msleep(ulong(delay));
            if (code != OPOS_SUCCESS)
                break;
            // Claiming a device that is already Claimed or Enabled succeeds and keeps its state.
            if (m_state == Opened)
                m_state = Claimed;
            break;
        }
        case 35: // Close
            // Close ends in Closed from any state and reports 101 only when the device was already
            // closed.
            if (m_state == Closed)
                code = OPOS_E_CLOSED;
            m_state = Closed;
            break;
        case 37: // Open
            // Open works only from Closed (else 106) and only with the logical name the control
            // was made with (else 109).
            if (m_state != Closed)
                code = OPOS_E_ILLEGAL;
            else if (bstrText(arg(0).bstrVal) != m_logicalName)
                code = OPOS_E_NOEXIST;
            else
                m_state = Opened;
            break;
        case 38: // ReleaseDevice
            // Release from Claimed or Enabled goes back to Opened, which also disables the device.
            if (m_state < Claimed)
                code = m_state == Closed ? OPOS_E_CLOSED : OPOS_E_NOTCLAIMED;
            else
                m_state = Opened;
            break;
        default:
            // Every other member needs an enabled device: Closed gives 101, Opened gives 103 and
            // Claimed gives 105.
            if (m_state != Enabled)
                code = m_state == Closed ? OPOS_E_CLOSED : m_state == Opened ? OPOS_E_NOTCLAIMED : OPOS_E_DISABLED;
            else
                code = operate(dispid, params, expectedArgs);
            break;
        }
        entry.result = code;
        record(entry);
        // Only a method gets the code as its return value; a put returns S_OK whatever the code,
        // which shows only in the journal.
        if (flags == DISPATCH_METHOD)
            *result = Variant::I4(code);
        return S_OK;
    }

protected:
    // Ordered so that m_state < Claimed means Closed or Opened.
    enum State { Closed, Opened, Claimed, Enabled };

    // A member of an enabled device; arguments in source order through arg().
    virtual qint32 operate(DISPID dispid, DispParams *params, quint32 count) = 0;

    static Variant &argOf(DispParams *params, quint32 count, int i) { return params->rgvarg[count - 1 - quint32(i)]; }

    std::shared_ptr<Script> m_script;

private:
    Scripted *findScript(const QString &key)
    {
        // Counted over the whole run, across the objects the driver creates.
        const auto it = m_deviceScript->members.find(key);
        if (it == m_deviceScript->members.end())
            return nullptr;
        if (it->times == 0)
            return nullptr;
        if (it->times > 0)
            --it->times;
        return &*it;
    }

    JournalEntry makeEntry(DISPID dispid, const Member *member, quint16 flags, DispParams *params) const
    {
        JournalEntry entry;
        entry.device = m_device;
        entry.dispid = dispid;
        entry.member = member ? QString::fromLatin1(member->name) : QStringLiteral("?");
        entry.kind = flags == DISPATCH_PROPERTYGET ? QStringLiteral("get")
                     : flags == DISPATCH_PROPERTYPUT ? QStringLiteral("put")
                                                     : QStringLiteral("method");
        // Arguments are recorded in source order, with each reference replaced by its value before
        // the member runs, so the weight a scale DirectIO(900) writes back does not appear. The
        // pointers are then cleared.
        if (params && params->rgvarg) {
            for (quint32 i = params->cArgs; i-- > 0;) {
                Variant copy = params->rgvarg[i];
                if (copy.vt == (VT_BYREF | VT_I4) && copy.plVal)
                    copy.lVal = *copy.plVal;
                if (copy.vt == (VT_BYREF | VT_BSTR) && copy.pbstrVal)
                    copy.bstrVal = *copy.pbstrVal;
                copy.plVal = nullptr;
                copy.pbstrVal = nullptr;
                entry.args.push_back(copy);
            }
        }
        return entry;
    }

    HRESULT journalled(DISPID dispid, const Member *member, quint16 flags, DispParams *params, HRESULT hr, qint32 code)
    {
        // A refused call is journalled with its HRESULT and result 0.
        JournalEntry entry = makeEntry(dispid, member, flags, params);
        entry.hr = hr;
        entry.result = code;
        record(entry);
        return hr;
    }

    QString m_device;
    QString m_logicalName;
    DeviceScript *m_deviceScript;
    State m_state = Closed;
    qint32 m_extended = 0;
    QString m_text;
};

class SimOposScale final : public SimControl
{
public:
    explicit SimOposScale(std::shared_ptr<Script> script)
        : SimControl(QStringLiteral("scale"), opos::ScaleDeviceName, script, &script->scale)
    {
    }

protected:
    qint32 operate(DISPID dispid, DispParams *params, quint32 count) override
    {
        // DirectIO 900 writes the next weight into the third argument, the BSTR reference; every
        // other enabled member succeeds without effect.
        if (dispid == 36 && argOf(params, count, 0).lVal == 900) {
            const QStringList &weights = m_script->weights;
            // Weights are handed out in order and the last one repeats: ["1.2", "1.5"] gives 1.2,
            // 1.5, 1.5 and so on. No weights give "0.000".
            const QString weight = weights.isEmpty() ? QStringLiteral("0.000")
                                                     : weights.at(std::min<qsizetype>(m_nextWeight, weights.size() - 1));
            ++m_nextWeight;
            Bstr *text = argOf(params, count, 2).pbstrVal;
            text->text.assign(reinterpret_cast<const char16_t *>(weight.utf16()), std::size_t(weight.size()));
        }
        return OPOS_SUCCESS;
    }

private:
    // Counted per scale object, so a new control starts again from the first weight, unlike the
    // scripted counts, which are shared.
    qsizetype m_nextWeight = 0;
};

class SimOposPrinter final : public SimControl
{
public:
    explicit SimOposPrinter(std::shared_ptr<Script> script)
        : SimControl(QStringLiteral("printer"), opos::PrinterDeviceName, script, &script->printer),
          m_spool(script->spool)
    {
    }

protected:
    qint32 operate(DISPID dispid, DispParams *params, quint32 count) override
    {
        switch (dispid) {
        case 36: { // DirectIO
            // Only DirectIO 4 acts. It takes a layout path from the BSTR reference, which must
            // open for reading (else 109), and keeps it for the following pages, because begin()
            // does not clear it.
            if (argOf(params, count, 0).lVal != 4)
                return OPOS_SUCCESS;
            const QString path = bstrText(*argOf(params, count, 2).pbstrVal);
            QFile layout(path);
            if (path.isEmpty() || !layout.open(QIODevice::ReadOnly))
                return OPOS_E_NOEXIST;
            m_page.layout = path;
            return OPOS_SUCCESS;
        }
        case 168: // PrintNormal
            // The station argument is ignored; only the text goes to the page.
            return m_page.printNormal(bstrText(argOf(params, count, 1).bstrVal));
        case 178: { // PageModePrint
            const qint32 control = argOf(params, count, 0).lVal;
            // PageModePrint 1 opens a page and 3 prints it; other values succeed without effect.
            if (control == 1) {
                m_page.begin();
                return OPOS_SUCCESS;
            }
            if (control == 3) {
                if (!m_page.inPage)
                    return OPOS_E_ILLEGAL;
                QString error;
                const bool written = m_spool.write(m_page, &error);
                // The page closes whether or not it was written, so after a failed label a new
                // PageModePrint(1) is needed.
                m_page.inPage = false;
                if (!written) {
                    std::fprintf(stderr, "[opos-sim] label not spooled: %s\n", qUtf8Printable(error));
                    return OPOS_E_FAILURE;
                }
                return OPOS_SUCCESS;
            }
            return OPOS_SUCCESS;
        }
        default: // not reached: the scale's members are refused above
            return OPOS_E_ILLEGAL;
        }
    }

private:
    LabelPage m_page;
    LabelSpool m_spool;
};

} // namespace

const std::vector<JournalEntry> &Journal()
{
    return g_journal;
}

void ClearJournal()
{
    g_journal.clear();
}

// Example: "scale method ClaimDevice(I4 1000) -> 112". A non-S_OK HRESULT is shown instead of the
// result code, and nothing follows when both are zero.
QString Describe(const JournalEntry &entry)
{
    QStringList parts;
    for (const Variant &v : entry.args) {
        switch (v.vt) {
        case VT_I4: parts << QStringLiteral("I4 %1").arg(v.lVal); break;
        case VT_BOOL: parts << QStringLiteral("BOOL %1").arg(v.boolVal); break;
        case VT_CY: parts << QStringLiteral("CY %1").arg(v.cyInt64); break;
        case VT_BSTR: parts << QStringLiteral("BSTR \"%1\"").arg(bstrText(v.bstrVal)); break;
        case VT_BYREF | VT_I4: parts << QStringLiteral("I4& %1").arg(v.lVal); break;
        case VT_BYREF | VT_BSTR: parts << QStringLiteral("BSTR& \"%1\"").arg(bstrText(v.bstrVal)); break;
        default: parts << QStringLiteral("VT %1").arg(v.vt); break;
        }
    }
    QString text = QStringLiteral("%1 %2 %3(%4)").arg(entry.device, entry.kind, entry.member, parts.join(QStringLiteral(", ")));
    if (entry.hr != S_OK)
        text += QStringLiteral(" -> ") + QString::fromLatin1(opos::FormatHresult(entry.hr));
    else if (entry.result != 0)
        text += QStringLiteral(" -> %1").arg(entry.result);
    return text;
}

bool Register(const QJsonObject &object, QString *error)
{
    // The whole script is built before anything is registered, so a script with an error leaves
    // the earlier registration and g_script untouched.
    auto script = std::make_shared<Script>();
    if (!parseDevice(object.value(QLatin1String("scale")), &script->scale, QStringLiteral("scale"), error) ||
        !parseDevice(object.value(QLatin1String("printer")), &script->printer, QStringLiteral("printer"), error))
        return false;
    const QJsonValue weights = object.value(QLatin1String("weights"));
    if (!weights.isUndefined()) {
        if (!weights.isArray()) {
            *error = QStringLiteral("weights is not a list");
            return false;
        }
        for (const QJsonValue &weight : weights.toArray()) {
            if (!weight.isString()) {
                *error = QStringLiteral("weights holds a value that is not a text");
                return false;
            }
            script->weights << weight.toString();
        }
    }
    // Missing keys fall back to no claim delay, no CoInitialize failures, E_FAIL as their HRESULT,
    // and no journal file.
    script->claimDelayMs = object.value(QLatin1String("claimDelayMs")).toInt(0);
    const QJsonValue coInit = object.value(QLatin1String("coInitializeFailures"));
    script->coInitializeFailures = coInit.toInt(0);
    if (object.contains(QLatin1String("coInitializeHresult"))) {
        const std::optional<HRESULT> hr = parseHresult(object.value(QLatin1String("coInitializeHresult")));
        if (!hr) {
            *error = QStringLiteral("coInitializeHresult is not a number");
            return false;
        }
        script->coInitializeHr = *hr;
    }
    script->journalPath = object.value(QLatin1String("journal")).toString();
    script->spool = object.value(QLatin1String("spool")).toString();
    // Without a spool folder, labels go to label-spool under QUILLO_APP_SUPPORT_DIR, or under the
    // application data folder when that variable is empty.
    if (script->spool.isEmpty()) {
        QString support = qEnvironmentVariable("QUILLO_APP_SUPPORT_DIR");
        if (support.isEmpty())
            support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        script->spool = QDir(support).filePath(QStringLiteral("label-spool"));
    }

    g_script = script;
    // Each factory captures the script, so every control it creates shares the same settings and
    // scripted counts.
    CoRegisterClass(opos::ScaleClsid, [script] { return std::make_shared<SimOposScale>(script); });
    CoRegisterClass(opos::PrinterClsid, [script] { return std::make_shared<SimOposPrinter>(script); });
    if (script->coInitializeFailures > 0) {
        // The count lives in the hook, so the first coInitializeFailures calls return
        // coInitializeHr and later calls return S_OK: with 2, the first two calls fail and the
        // third succeeds.
        auto remaining = std::make_shared<int>(script->coInitializeFailures);
        const HRESULT hr = script->coInitializeHr;
        SetCoInitializeHook([remaining, hr] {
            if (*remaining <= 0)
                return S_OK;
            --*remaining;
            return hr;
        });
    } else {
        // With no failures scripted, the hook from an earlier Register is removed.
        SetCoInitializeHook({});
    }
    return true;
}

void RegisterFromEnvironment()
{
    const QString path = qEnvironmentVariable("QUILLO_OPOS_SIM");
    // Unset or empty: nothing is registered and nothing is printed.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "[opos-sim] script %s cannot be read: %s; no controls registered\n",
                     qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    QString error;
    if (parseError.error != QJsonParseError::NoError)
        error = parseError.errorString();
    else if (!document.isObject())
        error = QStringLiteral("not a JSON object");
    // Register runs only on a parsed JSON object. Every failure prints the reason, and this call
    // registers no controls.
    if (error.isEmpty() && Register(document.object(), &error))
        return;
    std::fprintf(stderr, "[opos-sim] script %s is not usable (%s); no controls registered\n",
                 qUtf8Printable(path), qUtf8Printable(error));
}

void Unregister()
{
    CoRevokeClass(opos::ScaleClsid);
    CoRevokeClass(opos::PrinterClsid);
    SetCoInitializeHook({});
    // Controls still alive keep their script. From now on record() writes no journal file, and the
    // in-memory journal stays until ClearJournal.
    g_script.reset();
}

} // namespace opossim
