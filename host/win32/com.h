#pragma once
// The small part of COM automation the OPOS driver needs, in-process: HRESULTs, VARIANTs, an
// IDispatch with Invoke, a table of creatable classes by CLSID, and per-thread initialisation.
// The classes themselves come from whoever registers them (the OPOS stand-in, tests).

#include <QUuid>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>

namespace win32 {

using HRESULT = qint32;
using DISPID = qint32;
using LCID = quint32;
using VARIANT_BOOL = qint16;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = HRESULT(0x80010106u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VarType : quint16 {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
};

// A BSTR: UTF-16 units with their own length, so embedded NULs survive; `null` is the null BSTR.
struct Bstr
{
    std::u16string text;
    bool null = false;
};

// A VARIANT of the kinds above, one member per kind as the real union names them. CY is the
// currency's scaled int64 (value x 10000).
struct Variant
{
    quint16 vt = VT_EMPTY;
    qint8 cVal = 0;      // VT_I1
    quint8 bVal = 0;     // VT_UI1
    qint16 iVal = 0;     // VT_I2
    quint16 uiVal = 0;   // VT_UI2
    qint32 lVal = 0;     // VT_I4
    quint32 ulVal = 0;   // VT_UI4
    qint32 intVal = 0;   // VT_INT
    quint32 uintVal = 0; // VT_UINT
    qint64 llVal = 0;    // VT_I8
    quint64 ullVal = 0;  // VT_UI8
    float fltVal = 0;    // VT_R4
    double dblVal = 0;   // VT_R8
    VARIANT_BOOL boolVal = VARIANT_FALSE;
    qint64 cyInt64 = 0;
    Bstr bstrVal;
    qint32 *plVal = nullptr; // VT_BYREF | VT_I4
    Bstr *pbstrVal = nullptr; // VT_BYREF | VT_BSTR

    static Variant I4(qint32 value);
    static Variant Bool(bool value);
    static Variant Cy(qint64 scaled);
    static Variant String(std::u16string text);
    static Variant I4Ref(qint32 *value);
    static Variant BstrRef(Bstr *value);
};

// The value of `source` as type `vt`, into `dest`, as oleaut32 converts it; only the target VT_I4
// is needed here (any other gives DISP_E_TYPEMISMATCH). Integers of any width and an unsigned value
// keep their value when it fits; reals and currency round half to even; VT_BOOL gives -1 or 0;
// VT_EMPTY gives 0; a VT_BSTR is blanks, an optional sign, digits and optional decimals (Windows
// also takes a locale's thousands separators and currency signs; no control here sends them).
// A by-reference VT_I4 or VT_BSTR is read through its pointer. DISP_E_OVERFLOW when the value
// does not fit (or is not finite), DISP_E_TYPEMISMATCH for VT_NULL, a text that is not a number
// and every other type; `dest` is then left as it was.
HRESULT VariantChangeType(Variant *dest, const Variant *source, quint16 flags, quint16 vt);

enum DispatchFlags : quint16 {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr LCID LOCALE_USER_DEFAULT = 1024;

// Arguments as automation passes them: the last argument first.
struct DispParams
{
    Variant *rgvarg = nullptr;
    DISPID *rgdispidNamedArgs = nullptr;
    quint32 cArgs = 0;
    quint32 cNamedArgs = 0;
};

class IDispatch
{
public:
    virtual ~IDispatch() = default;
    virtual HRESULT Invoke(DISPID dispid, LCID lcid, quint16 flags, DispParams *params, Variant *result) = 0;
};

using DispatchPtr = std::shared_ptr<IDispatch>;
using ClassFactory = std::function<DispatchPtr()>;

// The class table ("the registry's CLSID key"). Registering a class again replaces it.
void CoRegisterClass(const QUuid &clsid, ClassFactory factory);
void CoRevokeClass(const QUuid &clsid);
// An object of the class, or REGDB_E_CLASSNOTREG for an unknown class. COM must be initialised
// on the calling thread (CO_E_NOTINITIALIZED otherwise).
HRESULT CoCreateInstance(const QUuid &clsid, DispatchPtr *object);

enum CoInit : quint32 { COINIT_MULTITHREADED = 0, COINIT_APARTMENTTHREADED = 2 };
// Per thread: S_OK the first time, S_FALSE when already initialised in the same model,
// RPC_E_CHANGED_MODE in another. The optional hook answers first (a failing HRESULT stops it).
HRESULT CoInitializeEx(void *reserved, quint32 model);
void CoUninitialize();
void SetCoInitializeHook(std::function<HRESULT()> hook);

} // namespace win32
