#include "com.h"

#include <QHash>

namespace win32 {

Variant Variant::I4(qint32 value)
{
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

QHash<QUuid, ClassFactory> &classes()
{
    static QHash<QUuid, ClassFactory> table;
    return table;
}

struct ThreadState
{
    int count = 0;
    quint32 model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadState t_com;
std::function<HRESULT()> g_coInitializeHook;

} // namespace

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
    object->reset();
    if (t_com.count == 0)
        return CO_E_NOTINITIALIZED;
    const auto it = classes().constFind(clsid);
    if (it == classes().constEnd() || !*it)
        return REGDB_E_CLASSNOTREG;
    *object = (*it)();
    return *object ? S_OK : E_OUTOFMEMORY;
}

HRESULT CoInitializeEx(void *, quint32 model)
{
    if (g_coInitializeHook) {
        const HRESULT hooked = g_coInitializeHook();
        if (FAILED(hooked))
            return hooked;
    }
    if (t_com.count > 0 && t_com.model != model)
        return RPC_E_CHANGED_MODE;
    t_com.model = model;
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
