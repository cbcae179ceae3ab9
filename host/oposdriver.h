#pragma once
// The Bizerba scale's weighing unit and its label printer, driven through their OPOS controls by
// fixed dispatch ids. Every operation gives a UTF-8 text: "" on success, else the message the
// application shows (the channel sends it under "scale" or "printer").

#include "win32/com.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace opos {

inline const QUuid ScaleClsid{"{F5658ED9-E6BF-4ADB-8BA1-F2381F545897}"};
inline const QUuid PrinterClsid{"{EF02CDDE-30BE-47C2-94C8-A232373BC7E3}"};
inline const QString ScaleDeviceName = QStringLiteral("BizerbaScale1");
inline const QString PrinterDeviceName = QStringLiteral("BizerbaPOSPrinter1");

enum Dispid : win32::DISPID {
    DeviceEnabled = 17,
    ResultCodeExtended = 23,
    ClaimDevice = 32,
    Close = 35,
    DirectIO = 36,
    Open = 37,
    ReleaseDevice = 38,
    TareWeight = 59,
    UnitPrice = 60,
    SetUnitPriceWithWeightUnit = 79,
    PrinterText = 105,
    PrintNormal = 168,
    PageModePrint = 178,
};

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// Price as OPOS currency: x 10000, rounded half away from zero. Not a finite number gives 0;
// beyond the int64 range saturates.
qint64 ToCurrency(double price);
// "0x" and the value in lower-case hexadecimal.
QByteArray FormatHresult(win32::HRESULT hr);

// Passes `args` (in source order) reversed, as automation expects.
win32::HRESULT InvokeDispatch(win32::IDispatch *object, win32::DISPID dispid, InvokeKind kind,
                              win32::Variant *result, const win32::Variant *args, int count);

} // namespace opos

class OposDriver
{
public:
    // The one the host uses; both controls are process-wide.
    static OposDriver &instance();

    // Scale.
    QByteArray ConnectScale();
    QByteArray ReadWeight(qint32 *weight);
    QByteArray SetPriceAndTare(double price, qint32 tareGrams, bool perKilogram);
    void DisconnectDevices();

    // Printer.
    QByteArray ConnectPrinter();
    QByteArray PrinterDirectIO(qint32 command, qint32 data, const QString &text);
    QByteArray PrinterPrintNormal(const QString &data);
    QByteArray PrinterPageModePrint(qint32 control);
    void DisconnectPrinter();

    QByteArray EnsureComInitialized();

    bool scaleHeld() const { return bool(m_scale); }
    bool printerHeld() const { return bool(m_printer); }

private:
    QByteArray CallScaleMethod(win32::IDispatch *object, win32::DISPID dispid, const win32::Variant &arg,
                               const QByteArray &name);
    QByteArray CallPrinterMethod(win32::IDispatch *object, win32::DISPID dispid, const win32::Variant &arg,
                                 const QByteArray &name);
    QByteArray ScaleDirectIO(qint32 command, qint32 data, const QString &text, QString *outText);
    QByteArray ScaleResultText(const QByteArray &name, qint32 code);
    QByteArray PrinterResultText(const QByteArray &name, qint32 code);
    static qint32 GetIntProperty(win32::IDispatch *object, win32::DISPID dispid);
    static QByteArray GetTextProperty(win32::IDispatch *object, win32::DISPID dispid);
    static QByteArray PutBoolProperty(win32::IDispatch *object, win32::DISPID dispid, bool value,
                                      const QByteArray &name);
    static void Disconnect(win32::DispatchPtr &control);

    bool m_comInitialized = false;
    win32::DispatchPtr m_scale;
    win32::DispatchPtr m_printer;
};
