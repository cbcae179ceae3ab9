/*
 * Drives the scale and its label printer through IDispatch::Invoke with fixed dispatch ids,
 * turning each failing HRESULT or nonzero OPOS result code into a message, with an empty array
 * meaning success. One process-wide OposDriver holds the COM flag and the two control pointers.
 * The connect functions initialize COM once, create the control, then run Open, ClaimDevice (3000)
 * and DeviceEnabled=true in turn, stopping at the first failure and tearing the control down.
 * ReadWeight and SetPriceAndTare connect the scale themselves, while the printer calls only
 * require that the printer is already held. Failure texts read ResultCodeExtended (and, for the
 * printer, its text at 105) right after the failing call.
 */
#include "oposdriver.h"

#include "win32/textconv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace win32;

namespace opos {

// Scales by 10000 before rounding, so 2.25 becomes 22500 and NaN or an infinity becomes 0.
qint64 ToCurrency(double price)
{
    if (!std::isfinite(price))
        return 0;
    const double scaled = std::round(price * 10000.0); // halves away from zero
    // As a double this literal is exactly 2^63, so every value that cannot fit clamps here;
    // converting it unguarded to qint64 would be undefined behaviour.
    if (scaled >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (scaled <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(scaled);
}

QByteArray FormatHresult(HRESULT hr)
{
    // The cast to unsigned prints failure codes such as E_POINTER as 0x80004003, not as a negative
    // number.
    return QByteArrayLiteral("0x") + QByteArray::number(quint32(hr), 16);
}

HRESULT InvokeDispatch(IDispatch *object, DISPID dispid, InvokeKind kind, Variant *result,
                       const Variant *args, int count)
{
    if (!object)
        return E_POINTER;
    // Automation wants the last argument first, so DirectIO(command, data, text) is handed over as
    // [text, data, command].
    std::vector<Variant> reversed(args, args + count);
    std::reverse(reversed.begin(), reversed.end());
    // A property put must name its single value DISPID_PROPERTYPUT; `named` is a local, and Invoke
    // reads it before this function returns.
    DISPID named = DISPID_PROPERTYPUT;
    DispParams params;
    // With no arguments rgvarg stays null and cArgs is 0.
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = quint32(count);
    quint16 flags = DISPATCH_METHOD;
    if (kind == InvokeKind::PropertyGet) {
        flags = DISPATCH_PROPERTYGET;
    } else if (kind == InvokeKind::PropertyPut) {
        flags = DISPATCH_PROPERTYPUT;
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    return object->Invoke(dispid, LOCALE_USER_DEFAULT, flags, &params, result);
}

} // namespace opos

using namespace opos;

namespace {

std::u16string wide(const QString &text)
{
    // Views the QString's UTF-16 code units as char16_t, size() units long, with no terminator.
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
}

constexpr qint32 OposFailure = 111; // OPOS_E_FAILURE

// A method's return value read as a 32-bit integer, in whatever type the control returns it
// (VT_I2, VT_UI4, a BSTR of digits...). A value that cannot be read so is a failure; so is no
// value at all, which a conversion would read as 0, success.
qint32 resultCode(const Variant &result)
{
    Variant code;
    // A VT_I2 of 5 converts to 5, while a BSTR such as "abc" fails conversion and reports 111.
    if (result.vt == VT_EMPTY || FAILED(VariantChangeType(&code, &result, 0, VT_I4)))
        return OposFailure;
    return code.lVal;
}

} // namespace

OposDriver &OposDriver::instance()
{
    // The function-local static is built once, on first use.
    static OposDriver driver;
    return driver;
}

QByteArray OposDriver::EnsureComInitialized()
{
    if (m_comInitialized)
        return {};
    // RPC_E_CHANGED_MODE means the thread already runs COM under another model; that is accepted,
    // and the flag stops later calls from trying again.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE)
        return QByteArrayLiteral("CoInitializeEx falhou: ") + FormatHresult(hr);
    m_comInitialized = true;
    return {};
}

qint32 OposDriver::GetIntProperty(IDispatch *object, DISPID dispid)
{
    Variant result;
    const HRESULT hr = InvokeDispatch(object, dispid, InvokeKind::PropertyGet, &result, nullptr, 0);
    // -1 stands for "unreadable": ScaleResultText then leaves out the extended part, but
    // PrinterResultText prints it as "extended -1".
    if (FAILED(hr) || result.vt != VT_I4)
        return -1;
    return result.lVal;
}

QByteArray OposDriver::GetTextProperty(IDispatch *object, DISPID dispid)
{
    Variant result;
    const HRESULT hr = InvokeDispatch(object, dispid, InvokeKind::PropertyGet, &result, nullptr, 0);
    // A wrong type or a null BSTR gives an empty text, which PrinterResultText omits.
    if (FAILED(hr) || result.vt != VT_BSTR || result.bstrVal.null)
        return {};
    return Utf8FromUtf16(result.bstrVal.text.data(), qsizetype(result.bstrVal.text.size()));
}

QByteArray OposDriver::PutBoolProperty(IDispatch *object, DISPID dispid, bool value, const QByteArray &name)
{
    const Variant arg = Variant::Bool(value);
    const HRESULT hr = InvokeDispatch(object, dispid, InvokeKind::PropertyPut, nullptr, &arg, 1);
    if (FAILED(hr))
        return name + QByteArrayLiteral(": HRESULT ") + FormatHresult(hr);
    return {};
}

QByteArray OposDriver::ScaleResultText(const QByteArray &name, qint32 code)
{
    // Open skips the query. For DirectIO(900) failing with 114 and extended 203, the text is
    // "DirectIO(900) falhou: codigo 114 | extended 203 (mesmo peso sem movimento)".
    const qint32 extended = name == "Open" ? -1 : GetIntProperty(m_scale.get(), ResultCodeExtended);
    QByteArray text = name + QByteArrayLiteral(" falhou: codigo ") + QByteArray::number(code);
    if (extended >= 0)
        text += QByteArrayLiteral(" | extended ") + QByteArray::number(extended);
    if (code == 114 && extended == 203)
        text += QByteArrayLiteral(" (mesmo peso sem movimento)");
    return text;
}

QByteArray OposDriver::PrinterResultText(const QByteArray &name, qint32 code)
{
    // Unlike the scale, the printer queries both properties after every failure, Open included.
    const qint32 extended = GetIntProperty(m_printer.get(), ResultCodeExtended);
    QByteArray text = name + QByteArrayLiteral(" falhou: codigo ") + QByteArray::number(code) +
                      QByteArrayLiteral(" | extended ") + QByteArray::number(extended);
    const QByteArray description = GetTextProperty(m_printer.get(), PrinterText);
    if (!description.isEmpty())
        text += QByteArrayLiteral(" | \"") + description + '"';
    return text;
}

QByteArray OposDriver::CallScaleMethod(IDispatch *object, DISPID dispid, const Variant &arg, const QByteArray &name)
{
    Variant result;
    const HRESULT hr = InvokeDispatch(object, dispid, InvokeKind::Method, &result, &arg, 1);
    if (FAILED(hr))
        return name + QByteArrayLiteral(": HRESULT ") + FormatHresult(hr);
    const qint32 code = resultCode(result);
    // resultCode gives 111 for an empty or unconvertible result, so a missing return value still
    // yields a failure text.
    return code != 0 ? ScaleResultText(name, code) : QByteArray();
}

QByteArray OposDriver::CallPrinterMethod(IDispatch *object, DISPID dispid, const Variant &arg, const QByteArray &name)
{
    Variant result;
    const HRESULT hr = InvokeDispatch(object, dispid, InvokeKind::Method, &result, &arg, 1);
    if (FAILED(hr))
        return name + QByteArrayLiteral(": HRESULT ") + FormatHresult(hr);
    const qint32 code = resultCode(result);
    return code != 0 ? PrinterResultText(name, code) : QByteArray();
}

void OposDriver::Disconnect(DispatchPtr &control)
{
    // An empty pointer is a no-op, so DisconnectDevices may call this for both controls whatever
    // state they are in.
    if (!control)
        return;
    // Disable, release, close, then drop the reference. Results are ignored so that teardown
    // always reaches reset even when an earlier step fails.
    PutBoolProperty(control.get(), DeviceEnabled, false, "DeviceEnabled");
    Variant ignored;
    InvokeDispatch(control.get(), ReleaseDevice, InvokeKind::Method, &ignored, nullptr, 0);
    InvokeDispatch(control.get(), Close, InvokeKind::Method, &ignored, nullptr, 0);
    control.reset();
}

void OposDriver::DisconnectDevices()
{
    Disconnect(m_scale);
    Disconnect(m_printer);
}

void OposDriver::DisconnectPrinter()
{
    Disconnect(m_printer);
}

QByteArray OposDriver::ConnectScale()
{
    if (QByteArray text = EnsureComInitialized(); !text.isEmpty())
        return text;
    if (m_scale)
        return {};
    // A successful HRESULT with a null object also counts as failure, and its code is still
    // printed.
    const HRESULT hr = CoCreateInstance(ScaleClsid, &m_scale);
    if (FAILED(hr) || !m_scale) {
        m_scale.reset();
        return QByteArrayLiteral("Falha ao criar objeto da balanca Bizerba: ") + FormatHresult(hr);
    }
    // Each step runs only while the text is still empty, so the first failure's message is the one
    // returned. The final DirectIO(17, 5000) discards its text reply.
    QByteArray text = CallScaleMethod(m_scale.get(), Open, Variant::String(wide(ScaleDeviceName)), "Open");
    if (text.isEmpty())
        text = CallScaleMethod(m_scale.get(), ClaimDevice, Variant::I4(3000), "ClaimDevice");
    if (text.isEmpty())
        text = PutBoolProperty(m_scale.get(), DeviceEnabled, true, "DeviceEnabled");
    if (text.isEmpty())
        text = ScaleDirectIO(17, 5000, QString(), nullptr);
    // A scale failure runs DisconnectDevices, so it releases the printer too.
    if (!text.isEmpty())
        DisconnectDevices();
    return text;
}

QByteArray OposDriver::ConnectPrinter()
{
    if (QByteArray text = EnsureComInitialized(); !text.isEmpty())
        return text;
    if (m_printer)
        return {};
    const HRESULT hr = CoCreateInstance(PrinterClsid, &m_printer);
    if (FAILED(hr) || !m_printer) {
        m_printer.reset();
        return QByteArrayLiteral("Falha ao criar objeto da impressora Bizerba: ") + FormatHresult(hr) +
               QByteArrayLiteral(" (BizerbaOPOSPrinter64.ocx registrado?)");
    }
    QByteArray text = CallPrinterMethod(m_printer.get(), Open, Variant::String(wide(PrinterDeviceName)), "Open");
    if (text.isEmpty())
        text = CallPrinterMethod(m_printer.get(), ClaimDevice, Variant::I4(3000), "ClaimDevice");
    if (text.isEmpty())
        text = PutBoolProperty(m_printer.get(), DeviceEnabled, true, "DeviceEnabled");
    // A printer failure releases only the printer, leaving the scale held.
    if (!text.isEmpty())
        DisconnectPrinter();
    return text;
}

QByteArray OposDriver::ScaleDirectIO(qint32 command, qint32 data, const QString &text, QString *outText)
{
    if (!m_scale)
        return QByteArrayLiteral("Balanca nao conectada");
    const QByteArray name = QByteArrayLiteral("DirectIO(") + QByteArray::number(command) + ')';
    // The control may write through these by-reference locals. The text is read back only on
    // success and only when outText is given.
    qint32 dataRef = data;
    Bstr textRef{wide(text), false};
    const Variant args[] = {Variant::I4(command), Variant::I4Ref(&dataRef), Variant::BstrRef(&textRef)};
    Variant result;
    const HRESULT hr = InvokeDispatch(m_scale.get(), opos::DirectIO, InvokeKind::Method, &result, args, 3);
    if (FAILED(hr))
        return name + QByteArrayLiteral(": HRESULT ") + FormatHresult(hr);
    if (const qint32 code = resultCode(result); code != 0)
        return ScaleResultText(name, code);
    if (outText)
        *outText = QString(reinterpret_cast<const QChar *>(textRef.text.data()), qsizetype(textRef.text.size()));
    return {};
}

QByteArray OposDriver::PrinterDirectIO(qint32 command, qint32 data, const QString &text)
{
    // The printer is not connected from here; DirectIO's by-reference replies are discarded.
    if (!m_printer)
        return QByteArrayLiteral("Impressora nao conectada");
    const QByteArray name = QByteArrayLiteral("DirectIO(") + QByteArray::number(command) + ')';
    qint32 dataRef = data;
    Bstr textRef{wide(text), false};
    const Variant args[] = {Variant::I4(command), Variant::I4Ref(&dataRef), Variant::BstrRef(&textRef)};
    Variant result;
    const HRESULT hr = InvokeDispatch(m_printer.get(), opos::DirectIO, InvokeKind::Method, &result, args, 3);
    if (FAILED(hr))
        return name + QByteArrayLiteral(": HRESULT ") + FormatHresult(hr);
    if (const qint32 code = resultCode(result); code != 0)
        return PrinterResultText(name, code);
    return {};
}

QByteArray OposDriver::ReadWeight(qint32 *weight)
{
    *weight = 0;
    if (QByteArray text = ConnectScale(); !text.isEmpty())
        return text;
    QString reply;
    if (QByteArray text = ScaleDirectIO(900, 5000, QStringLiteral("1"), &reply); !text.isEmpty())
        return text;

    bool negative = false;
    bool anyDigit = false;
    qint64 value = 0;
    bool overflow = false;
    // Any '-' anywhere makes the result negative and non-digits are skipped: "-1.250" gives -1250
    // and "12 kg" gives 12.
    for (QChar c : reply) {
        if (c == QLatin1Char('-')) {
            negative = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            anyDigit = true;
            // Past 32 bits the weight cannot be told to the application: refuse it rather than
            // wrap it into another weight.
            value = value * 10 + (c.unicode() - u'0');
            // Clamping at 2^31 keeps value from overflowing on long digit runs. 2^31 itself passes
            // only as negative, becoming INT32_MIN.
            if (value > qint64(1) << 31)
                overflow = true, value = qint64(1) << 31;
        }
    }
    // A reply without digits, e.g. an empty one, is success with weight 0.
    if (!anyDigit)
        return {};
    if (overflow || (!negative && value > std::numeric_limits<qint32>::max()))
        return QByteArrayLiteral("DirectIO(900): peso fora do intervalo: ") + reply.toUtf8();
    *weight = qint32(negative ? -value : value);
    return {};
}

QByteArray OposDriver::SetPriceAndTare(double price, qint32 tareGrams, bool perKilogram)
{
    if (QByteArray text = ConnectScale(); !text.isEmpty())
        return text;
    const qint64 currency = ToCurrency(price);
    // A property put yields only an HRESULT, so the per-kilogram branch has no result code to
    // check.
    if (perKilogram) {
        const Variant arg = Variant::Cy(currency);
        const HRESULT hr = InvokeDispatch(m_scale.get(), UnitPrice, InvokeKind::PropertyPut, nullptr, &arg, 1);
        if (FAILED(hr))
            return QByteArrayLiteral("UnitPrice: HRESULT ") + FormatHresult(hr);
    } else {
        // Passed in this order: currency price, 1, 100, 1.
        const Variant args[] = {Variant::Cy(currency), Variant::I4(1), Variant::I4(100), Variant::I4(1)};
        Variant result;
        const HRESULT hr =
            InvokeDispatch(m_scale.get(), SetUnitPriceWithWeightUnit, InvokeKind::Method, &result, args, 4);
        if (FAILED(hr))
            return QByteArrayLiteral("SetUnitPriceWithWeightUnit: HRESULT ") + FormatHresult(hr);
        if (const qint32 code = resultCode(result); code != 0)
            return ScaleResultText("SetUnitPriceWithWeightUnit", code);
    }
    // The tare is set only after the price step succeeded; a price failure leaves the tare
    // untouched.
    const Variant tare = Variant::I4(tareGrams);
    const HRESULT hr = InvokeDispatch(m_scale.get(), TareWeight, InvokeKind::PropertyPut, nullptr, &tare, 1);
    if (FAILED(hr))
        return QByteArrayLiteral("TareWeight: HRESULT ") + FormatHresult(hr);
    return {};
}

QByteArray OposDriver::PrinterPrintNormal(const QString &data)
{
    // Like PrinterDirectIO, this requires ConnectPrinter to have succeeded earlier.
    if (!m_printer)
        return QByteArrayLiteral("Impressora nao conectada");
    const Variant args[] = {Variant::I4(0), Variant::String(wide(data))};
    Variant result;
    const HRESULT hr = InvokeDispatch(m_printer.get(), PrintNormal, InvokeKind::Method, &result, args, 2);
    if (FAILED(hr))
        return QByteArrayLiteral("PrintNormal: HRESULT ") + FormatHresult(hr);
    if (const qint32 code = resultCode(result); code != 0)
        return PrinterResultText("PrintNormal", code);
    return {};
}

QByteArray OposDriver::PrinterPageModePrint(qint32 control)
{
    // No held-printer check: with no printer, InvokeDispatch gets a null object and returns
    // E_POINTER, giving "PageModePrint: HRESULT 0x80004003".
    return CallPrinterMethod(m_printer.get(), PageModePrint, Variant::I4(control), "PageModePrint");
}
