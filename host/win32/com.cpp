/*
 * Implements the in-process automation layer: Variant factories, VariantChangeType reading any
 * supported kind into a 32-bit integer through readI4 and its helpers, a process-wide CLSID table
 * of factories, and per-thread initialisation counts. CoCreateInstance works only on a thread
 * whose count CoInitializeEx has raised above zero, and every successful initialisation needs its
 * own CoUninitialize.
 */
#include "com.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace win32 {

Variant Variant::I4(qint32 value)
{
    // Only vt and the member of that kind are set; every other member keeps its zero default.
    Variant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

Variant Variant::Bool(bool value)
{
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::Cy(qint64 scaled)
{
    Variant v;
    v.vt = VT_CY;
    v.cyInt64 = scaled;
    return v;
}

Variant Variant::String(std::u16string text)
{
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal.text = std::move(text);
    return v;
}

Variant Variant::I4Ref(qint32 *value)
{
    Variant v;
    v.vt = VT_BYREF | VT_I4;
    // The Variant does not own the pointer; readI4 reads through it, so the qint32 must outlive
    // every conversion of this Variant.
    v.plVal = value;
    return v;
}

Variant Variant::BstrRef(Bstr *value)
{
    Variant v;
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = value;
    return v;
}

namespace {

HRESULT toI4(qint64 value, qint32 *out)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return DISP_E_OVERFLOW;
    *out = qint32(value);
    return S_OK;
}

HRESULT toI4(quint64 value, qint32 *out)
{
    if (value > quint64(std::numeric_limits<qint32>::max()))
        return DISP_E_OVERFLOW;
    *out = qint32(value);
    return S_OK;
}

HRESULT toI4(double value, qint32 *out)
{
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    // E.g. 2.5 becomes 2 and 3.5 becomes 4; the range check runs on the rounded value, so
    // 2147483647.4 still fits.
    const double rounded = std::nearbyint(value); // the default mode: halves to even
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return DISP_E_OVERFLOW;
    *out = qint32(rounded);
    return S_OK;
}

// Currency (x 10000) to a whole number, halves to even.
HRESULT currencyToI4(qint64 scaled, qint32 *out)
{
    // Division truncates toward zero, so the rest carries the sign: 35000 gives whole 3 and rest
    // 5000, and odd 3 moves away from zero to 4; -25000 gives -2 and rest -5000, and stays -2.
    qint64 whole = scaled / 10000;
    const qint64 rest = scaled % 10000;
    const qint64 size = rest < 0 ? -rest : rest;
    if (size > 5000 || (size == 5000 && whole % 2 != 0))
        whole += scaled < 0 ? -1 : 1;
    return toI4(whole, out);
}

HRESULT textToI4(const Bstr &text, qint32 *out)
{
    const std::u16string &t = text.text;
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) { return t[at] == u' ' || t[at] == u'\t'; };
    while (i < t.size() && blank(i))
        ++i;
    std::size_t end = t.size();
    while (end > i && blank(end - 1))
        --end;
    std::string plain;
    if (i < end && (t[i] == u'-' || t[i] == u'+')) {
        if (t[i] == u'-')
            plain += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < end; ++i) {
        const char16_t c = t[i];
        if (c >= u'0' && c <= u'9') {
            plain += char(c);
            digits = true;
        } else if (c == u'.' && !point) {
            plain += '.';
            point = true;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
    }
    // Text with no digit, such as "", "-" or ".", is a type mismatch.
    if (!digits)
        return DISP_E_TYPEMISMATCH;
    if (!point) {
        // Whole numbers exactly, at any length (a long one overflows rather than rounds).
        std::size_t first = plain.find_first_not_of("-0");
        if (first == std::string::npos)
            first = plain.size();
        if (plain.size() - first > 10)
            return DISP_E_OVERFLOW;
        qint64 whole = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), whole);
        return toI4(whole, out);
    }
    // Not the C library's reader: it follows the process's locale, where "." may not be the point.
    double real = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), real, std::chars_format::fixed);
    return toI4(real, out);
}

HRESULT readI4(const Variant &v, qint32 *out)
{
    switch (v.vt) {
    case VT_EMPTY: *out = 0; return S_OK;
    case VT_I1: *out = v.cVal; return S_OK;
    case VT_UI1: *out = v.bVal; return S_OK;
    case VT_I2: *out = v.iVal; return S_OK;
    case VT_UI2: *out = v.uiVal; return S_OK;
    case VT_I4: *out = v.lVal; return S_OK;
    case VT_INT: *out = v.intVal; return S_OK;
    case VT_UI4: return toI4(quint64(v.ulVal), out);
    case VT_UINT: return toI4(quint64(v.uintVal), out);
    case VT_I8: return toI4(v.llVal, out);
    case VT_UI8: return toI4(v.ullVal, out);
    case VT_R4: return toI4(double(v.fltVal), out);
    case VT_R8: return toI4(v.dblVal, out);
    case VT_CY: return currencyToI4(v.cyInt64, out);
    // Variant::Bool stores VARIANT_TRUE as -1, so it reads as -1 or 0.
    case VT_BOOL: *out = v.boolVal; return S_OK;
    case VT_BSTR: return textToI4(v.bstrVal, out);
    case VT_BYREF | VT_I4:
        if (!v.plVal)
            return E_INVALIDARG;
        *out = *v.plVal;
        return S_OK;
    case VT_BYREF | VT_BSTR:
        if (!v.pbstrVal)
            return E_INVALIDARG;
        return textToI4(*v.pbstrVal, out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// A function-local static, built on the first call and shared by all threads.
QHash<QUuid, ClassFactory> &classes()
{
    static QHash<QUuid, ClassFactory> table;
    return table;
}

struct ThreadState
{
    // Successful CoInitializeEx calls not yet undone on this thread; model is the one they share.
    int count = 0;
    quint32 model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadState t_com;
std::function<HRESULT()> g_coInitializeHook;

} // namespace

HRESULT VariantChangeType(Variant *dest, const Variant *source, quint16, quint16 vt)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (vt != VT_I4)
        return DISP_E_TYPEMISMATCH;
    // The value goes through a local and dest is written last, so dest may be source itself and is
    // untouched on failure.
    qint32 value = 0;
    const HRESULT hr = readI4(*source, &value);
    if (FAILED(hr))
        return hr;
    *dest = Variant::I4(value);
    return S_OK;
}

void CoRegisterClass(const QUuid &clsid, ClassFactory factory)
{
    classes().insert(clsid, std::move(factory));
}

void CoRevokeClass(const QUuid &clsid)
{
    classes().remove(clsid);
}

HRESULT CoCreateInstance(const QUuid &clsid, DispatchPtr *object)
{
    if (!object)
        return E_POINTER;
    // Cleared first, so every failure leaves the pointer null.
    object->reset();
    if (t_com.count == 0)
        return CO_E_NOTINITIALIZED;
    const auto it = classes().constFind(clsid);
    // An empty factory counts as no class; a factory that gives null reads as E_OUTOFMEMORY.
    if (it == classes().constEnd() || !*it)
        return REGDB_E_CLASSNOTREG;
    *object = (*it)();
    return *object ? S_OK : E_OUTOFMEMORY;
}

HRESULT CoInitializeEx(void *, quint32 model)
{
    if (g_coInitializeHook) {
        const HRESULT hooked = g_coInitializeHook();
        // A failing hook stops the call before the count changes.
        if (FAILED(hooked))
            return hooked;
    }
    if (t_com.count > 0 && t_com.model != model)
        return RPC_E_CHANGED_MODE;
    t_com.model = model;
    // S_OK and S_FALSE both raise the count, so each needs its own CoUninitialize; once the count
    // is back at zero, another model may be chosen.
    return t_com.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_com.count > 0)
        --t_com.count;
}

void SetCoInitializeHook(std::function<HRESULT()> hook)
{
    g_coInitializeHook = std::move(hook);
}

} // namespace win32
