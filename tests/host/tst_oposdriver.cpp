// The OPOS driver and label printing over the stand-in controls: the failure texts, what a
// failed connection takes down, COM initialisation, the label's printer commands unit for unit,
// and the spooled label read back by a QR reader.

#include "hosttest.h"
#include "labelprinting.h"
#include "oposdriver.h"

#include <QFile>
#include <cmath>
#include <functional>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Builds the scripted answer for one control member: the result code it returns and the
// ResultCodeExtended read after it, with 0 as the default extended code.
QJsonObject member(int result, int extended = 0)
{
    return QJsonObject{{"result", result}, {"extended", extended}};
}

// Opening for writing creates layout.xml empty, so the returned path names a file that exists; the
// QFile closes it when it goes out of scope. The missing-layout case uses a path that was never
// created instead.
QString layoutFile(const SupportFolder &folder)
{
    QFile layout(folder.path("layout.xml"));
    layout.open(QIODevice::WriteOnly);
    return layout.fileName();
}

// The journal line that a PrintNormal call on station 0 with this text leaves, used to spell out
// the expected label commands.
QString printed(const QString &data)
{
    return QString("printer method PrintNormal(I4 0, BSTR \"%1\")").arg(data);
}

// A scale control whose every method returns `answer` as it is, of whatever VARIANT type: what a
// control other than the stand-in may return. Properties read 0 and take any value.
class AnsweringScale : public win32::IDispatch
{
public:
    explicit AnsweringScale(win32::Variant answer) : m_answer(std::move(answer)) {}
    // Flags other than a method call or a property get, or a null result, leave nothing written.
    // Every call still returns S_OK, so only the value of the answer can make a call fail.
    win32::HRESULT Invoke(win32::DISPID, win32::LCID, quint16 flags, win32::DispParams *, win32::Variant *result) override
    {
        if (flags == win32::DISPATCH_METHOD && result)
            *result = m_answer;
        else if (flags == win32::DISPATCH_PROPERTYGET && result)
            *result = win32::Variant::I4(0);
        return win32::S_OK;
    }

private:
    win32::Variant m_answer;
};

// Builds a Variant of the raw type tag vt, for types with no named factory. Without a setter the
// value fields stay as a default Variant leaves them, and the rows named 0 expect that to read as
// 0.
win32::Variant typed(quint16 vt, const std::function<void(win32::Variant &)> &set = {})
{
    win32::Variant v;
    v.vt = vt;
    if (set)
        set(v);
    return v;
}

} // namespace

// Lets win32::Variant be a QTest data column, for addColumn and QFETCH.
Q_DECLARE_METATYPE(win32::Variant)

class TestOposDriver : public QObject
{
    Q_OBJECT

private slots:
    // Each *_data slot supplies the rows that the slot after it runs once per row.
    void failureTexts_data();
    void failureTexts();
    void resultCodesOfEveryType_data();
    void resultCodesOfEveryType();
    void failedScaleClaimDisconnectsThePrinter();
    void failedPrinterClaimKeepsTheScale();
    void coInitializeFailsThenRetries();
    void sequences_data();
    void sequences();
    void labelCommands();
    void labelStopsAtTheFirstFailure();
    void printerRefusesBadCommands();
    void spooledLabelReadsBack();
    void journalInMemoryIsBounded();
};

void TestOposDriver::failureTexts_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");

    auto scale = [](const QJsonObject &members) { return QJsonObject{{"scale", QJsonObject{{"members", members}}}}; };
    // The printer's text is shown quoted at the end of its failure text, as the printer rows below
    // expect.
    auto printer = [](const QJsonObject &members, const QString &text = {}) {
        return QJsonObject{{"printer", QJsonObject{{"members", members}, {"text", text}}}};
    };

    // Open's failure text leaves out the extended part even though extended 5 is scripted.
    QTest::newRow("scale Open 109: no extended part")
        << scale({{"Open", member(109, 5)}}) << "connectScale" << "Open falhou: codigo 109";
    QTest::newRow("scale Claim with extended")
        << scale({{"ClaimDevice", member(111, 7)}}) << "connectScale" << "ClaimDevice falhou: codigo 111 | extended 7";
    // Only the pair 114/203 adds the explanatory phrase; the row after it shows that 114 with
    // extended 201 gets none.
    QTest::newRow("weight 114/203")
        << scale({{"DirectIO(900)", member(114, 203)}}) << "readWeight"
        << "DirectIO(900) falhou: codigo 114 | extended 203 (mesmo peso sem movimento)";
    QTest::newRow("114 with another extended code")
        << scale({{"DirectIO(900)", member(114, 201)}}) << "readWeight" << "DirectIO(900) falhou: codigo 114 | extended 201";
    // When reading ResultCodeExtended itself fails with an HRESULT, the scale's text drops the
    // extended part. The printer row below shows -1 for the same case.
    QTest::newRow("scale extended unreadable")
        << scale({{"DirectIO(900)", member(111)}, {"ResultCodeExtended", QJsonObject{{"hresult", "0x80020003"}}}})
        << "readWeight" << "DirectIO(900) falhou: codigo 111";
    // A member that fails at the COM level is reported as its name and the HRESULT in hex, with no
    // result code.
    QTest::newRow("DirectIO HRESULT")
        << scale({{"DirectIO(17)", QJsonObject{{"hresult", "0x80020009"}}}}) << "connectScale" << "DirectIO(17): HRESULT 0x80020009";
    QTest::newRow("DeviceEnabled HRESULT")
        << scale({{"DeviceEnabled", QJsonObject{{"hresult", "0x80004005"}}}}) << "connectScale" << "DeviceEnabled: HRESULT 0x80004005";
    // false selects the per-100 g path through SetUnitPriceWithWeightUnit; true, in the priceKg
    // rows, goes through the UnitPrice and TareWeight properties.
    QTest::newRow("per 100 g result")
        << scale({{"SetUnitPriceWithWeightUnit", member(106, 1)}}) << "price100g"
        << "SetUnitPriceWithWeightUnit falhou: codigo 106 | extended 1";
    QTest::newRow("UnitPrice HRESULT")
        << scale({{"UnitPrice", QJsonObject{{"hresult", "0x80020005"}}}}) << "priceKg" << "UnitPrice: HRESULT 0x80020005";
    QTest::newRow("TareWeight HRESULT")
        << scale({{"TareWeight", QJsonObject{{"hresult", "0x8002000e"}}}}) << "priceKg" << "TareWeight: HRESULT 0x8002000e";
    QTest::newRow("printer Open 109 with text")
        << printer({{"Open", member(109, 4)}}, "Layout ausente") << "connectPrinter"
        << "Open falhou: codigo 109 | extended 4 | \"Layout ausente\"";
    QTest::newRow("printer extended unreadable")
        << printer({{"ClaimDevice", member(112)}, {"ResultCodeExtended", QJsonObject{{"hresult", "0x80020003"}}}})
        << "connectPrinter" << "ClaimDevice falhou: codigo 112 | extended -1";
    QTest::newRow("printer text set by the failing call")
        << printer({{"PageModePrint", QJsonObject{{"result", 111}, {"extended", 2}, {"text", "Sem papel"}}}}) << "label"
        << "PageModePrint falhou: codigo 111 | extended 2 | \"Sem papel\"";
    // A claim slower than the 3000 ms the driver passes to ClaimDevice ends as code 112 with
    // extended 0.
    QTest::newRow("claim times out")
        << QJsonObject{{"claimDelayMs", 3001}} << "connectScale" << "ClaimDevice falhou: codigo 112 | extended 0";
}

void TestOposDriver::failureTexts()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, operation);
    QFETCH(QString, text);
    SupportFolder folder;
    SimFixture sim(script);
    QVERIFY(sim.ok);
    OposDriver driver;
    QByteArray result;
    // Starts at a nonzero value so the final check shows that a failed read sets the weight to 0.
    qint32 weight = 99;
    if (operation == "connectScale")
        result = driver.ConnectScale();
    else if (operation == "readWeight")
        result = driver.ReadWeight(&weight);
    else if (operation == "price100g")
        result = driver.SetPriceAndTare(1, 0, false);
    else if (operation == "priceKg")
        result = driver.SetPriceAndTare(1, 0, true);
    else if (operation == "connectPrinter")
        result = driver.ConnectPrinter();
    else
        result = PrintLabel(driver, layoutFile(folder), {}, 0, {});
    // The driver returns the failure text as UTF-8 bytes, and an empty array means success.
    QCOMPARE(QString::fromUtf8(result), text);
    if (operation == "readWeight")
        QCOMPARE(weight, 0);
}

// A method's result is its return value read as a 32-bit integer, whatever its type; only a value
// that cannot be read so (or none) is the failure code 111. Open is the first call of a
// connection, and its failure text has no extended part: it shows the code as read.
void TestOposDriver::resultCodesOfEveryType_data()
{
    using namespace win32;
    QTest::addColumn<Variant>("answer");
    QTest::addColumn<QString>("text");
    const QString code = QStringLiteral("Open falhou: codigo %1");
    // Static, so the pointers held by the by-reference Variants stay valid when the rows run after
    // this function has returned.
    static qint32 byReference = 114;
    static Bstr textByReference{u"106", false};

    QTest::newRow("I4 0") << Variant::I4(0) << "";
    QTest::newRow("I4 109") << Variant::I4(109) << code.arg(109);
    QTest::newRow("I2 0") << typed(VT_I2, [](Variant &v) { v.iVal = 0; }) << "";
    QTest::newRow("I2 109") << typed(VT_I2, [](Variant &v) { v.iVal = 109; }) << code.arg(109);
    QTest::newRow("I2 negative") << typed(VT_I2, [](Variant &v) { v.iVal = -2; }) << code.arg(-2);
    QTest::newRow("I1") << typed(VT_I1, [](Variant &v) { v.cVal = 106; }) << code.arg(106);
    QTest::newRow("UI1 0") << typed(VT_UI1) << "";
    QTest::newRow("UI2") << typed(VT_UI2, [](Variant &v) { v.uiVal = 112; }) << code.arg(112);
    QTest::newRow("UI4 0") << typed(VT_UI4) << "";
    QTest::newRow("UI4 111") << typed(VT_UI4, [](Variant &v) { v.ulVal = 111; }) << code.arg(111);
    // 2147483647 is the largest I4 and is read as it is; 2147483648, one past it, becomes 111.
    QTest::newRow("UI4 largest I4") << typed(VT_UI4, [](Variant &v) { v.ulVal = 2147483647u; }) << code.arg(2147483647);
    QTest::newRow("UI4 beyond I4") << typed(VT_UI4, [](Variant &v) { v.ulVal = 2147483648u; }) << code.arg(111);
    QTest::newRow("INT") << typed(VT_INT, [](Variant &v) { v.intVal = 105; }) << code.arg(105);
    QTest::newRow("UINT 0") << typed(VT_UINT) << "";
    QTest::newRow("I8 0") << typed(VT_I8) << "";
    // The expected value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int. One below that value, in the next row, becomes 111.
    QTest::newRow("I8 lowest I4") << typed(VT_I8, [](Variant &v) { v.llVal = -2147483648LL; }) << code.arg(-2147483647 - 1);
    QTest::newRow("I8 below I4") << typed(VT_I8, [](Variant &v) { v.llVal = -2147483649LL; }) << code.arg(111);
    QTest::newRow("UI8 beyond") << typed(VT_UI8, [](Variant &v) { v.ullVal = 1ULL << 40; }) << code.arg(111);
    QTest::newRow("R8 0") << typed(VT_R8, [](Variant &v) { v.dblVal = 0; }) << "";
    QTest::newRow("R8 109") << typed(VT_R8, [](Variant &v) { v.dblVal = 109; }) << code.arg(109);
    // Ties round to the even neighbour: 108.5 reads as 108, not 109.
    QTest::newRow("R8 half to even") << typed(VT_R8, [](Variant &v) { v.dblVal = 108.5; }) << code.arg(108);
    QTest::newRow("R8 not finite") << typed(VT_R8, [](Variant &v) { v.dblVal = std::nan(""); }) << code.arg(111);
    QTest::newRow("R4") << typed(VT_R4, [](Variant &v) { v.fltVal = 106.0f; }) << code.arg(106);
    QTest::newRow("CY 0") << Variant::Cy(0) << "";
    // CY holds the value scaled by 10000, so 1090000 reads as 109.
    QTest::newRow("CY 109") << Variant::Cy(1090000) << code.arg(109);
    QTest::newRow("BOOL false") << Variant::Bool(false) << "";
    QTest::newRow("BSTR 0") << Variant::String(u"0") << "";
    QTest::newRow("BSTR digits") << Variant::String(u"109") << code.arg(109);
    // Surrounding blanks and a sign are accepted. A text with decimals such as "0.0" also reads,
    // but a comma, letters, an empty text or an overflow give 111.
    QTest::newRow("BSTR blanks and sign") << Variant::String(u" -7 ") << code.arg(-7);
    QTest::newRow("BSTR leading zeros") << Variant::String(u"0000000000000112") << code.arg(112);
    QTest::newRow("BSTR decimals") << Variant::String(u"0.0") << "";
    QTest::newRow("BSTR empty") << Variant::String(u"") << code.arg(111);
    QTest::newRow("BSTR letters") << Variant::String(u"OK") << code.arg(111);
    QTest::newRow("BSTR beyond I4") << Variant::String(u"99999999999") << code.arg(111);
    QTest::newRow("BSTR comma") << Variant::String(u"1,5") << code.arg(111);
    QTest::newRow("I4 by reference") << Variant::I4Ref(&byReference) << code.arg(114);
    QTest::newRow("BSTR by reference") << Variant::BstrRef(&textByReference) << code.arg(106);
    QTest::newRow("no value") << Variant() << code.arg(111);
    QTest::newRow("NULL") << typed(VT_NULL) << code.arg(111);
    // A type tag that no row above covers is treated like no value at all.
    QTest::newRow("unknown type") << typed(7) << code.arg(111);
}

void TestOposDriver::resultCodesOfEveryType()
{
    QFETCH(win32::Variant, answer);
    QFETCH(QString, text);
    SupportFolder folder;
    win32::CoRegisterClass(opos::ScaleClsid, [answer] { return std::make_shared<AnsweringScale>(answer); });
    OposDriver driver;
    const QByteArray result = driver.ConnectScale();
    // Disconnects and revokes before comparing: QCOMPARE returns early on failure and would
    // otherwise leave the registration in place.
    driver.DisconnectDevices();
    win32::CoRevokeClass(opos::ScaleClsid);
    QCOMPARE(QString::fromUtf8(result), text);
}

void TestOposDriver::failedScaleClaimDisconnectsThePrinter()
{
    SupportFolder folder;
    SimFixture sim(QJsonObject{{"scale", QJsonObject{{"members", QJsonObject{{"ClaimDevice", member(111)}}}}}});
    OposDriver driver;
    QCOMPARE(driver.ConnectPrinter(), QByteArray());
    // Journal entries from here on are only those of the scale's connection attempt, which
    // excludes the printer's own connection.
    const std::size_t from = opossim::Journal().size();
    QCOMPARE(driver.ConnectScale(), QByteArray("ClaimDevice falhou: codigo 111 | extended 0"));
    // After the failed claim, the scale's teardown calls are still made even though they return
    // 103. The printer, connected before, is then disabled, released and closed as well.
    QCOMPARE(SimFixture::lines(from), (QStringList{
        "scale method Open(BSTR \"BizerbaScale1\")",
        "scale method ClaimDevice(I4 3000) -> 111",
        "scale get ResultCodeExtended()",
        "scale put DeviceEnabled(BOOL 0) -> 103",
        "scale method ReleaseDevice() -> 103",
        "scale method Close()",
        "printer put DeviceEnabled(BOOL 0)",
        "printer method ReleaseDevice()",
        "printer method Close()",
    }));
    QVERIFY(!driver.scaleHeld());
    QVERIFY(!driver.printerHeld());
    // The next label connects the printer again.
    QCOMPARE(PrintLabel(driver, layoutFile(folder), {}, 0, {}), QByteArray());
    QVERIFY(driver.printerHeld());
}

void TestOposDriver::failedPrinterClaimKeepsTheScale()
{
    SupportFolder folder;
    SimFixture sim(QJsonObject{{"printer", QJsonObject{{"members", QJsonObject{{"ClaimDevice", member(111)}}}}}});
    OposDriver driver;
    QCOMPARE(driver.ConnectScale(), QByteArray());
    // A failed printer claim does not touch the scale, the reverse of the scale case above.
    QCOMPARE(driver.ConnectPrinter(), QByteArray("ClaimDevice falhou: codigo 111 | extended 0"));
    QVERIFY(driver.scaleHeld());
    QVERIFY(!driver.printerHeld());
}

void TestOposDriver::coInitializeFailsThenRetries()
{
    SupportFolder folder;
    // The script makes the first CoInitializeEx fail with this HRESULT. The empty journal shows
    // that no control was called, and the second ConnectScale shows that the failure is retried
    // rather than kept.
    SimFixture sim(QJsonObject{{"coInitializeFailures", 1}, {"coInitializeHresult", "0x8000ffff"}});
    OposDriver driver;
    QCOMPARE(driver.ConnectScale(), QByteArray("CoInitializeEx falhou: 0x8000ffff"));
    QVERIFY(opossim::Journal().empty());
    QCOMPARE(driver.ConnectScale(), QByteArray());
    QVERIFY(driver.scaleHeld());
}

void TestOposDriver::sequences_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("expected");
    const QString esc(QChar(27));
    // The two digits after "|*" count the UTF-16 units that follow the letter after them. For
    // "abc", "s204h000w000a-2t-11d" is 20 units, plus 3 for the text and 1 for the closing "e",
    // which makes 24. An empty text makes 21.
    QTest::newRow("DOTWIDTH") << EmbeddedSetting("DOTWIDTH=2") << esc + "|*17EBIZBCD;DOTWIDTH=2";
    QTest::newRow("CORRECTIONLEVEL") << EmbeddedSetting("CORRECTIONLEVEL=0") << esc + "|*24EBIZBCD;CORRECTIONLEVEL=0";
    QTest::newRow("three letters") << QrSequence("abc") << esc + "|*24Rs204h000w000a-2t-11dabce";
    // "ã" is one UTF-16 unit, so "Pão" counts 3. The emoji is a surrogate pair, so "a" plus the
    // emoji also counts 3.
    QTest::newRow("Pão counts 3 units") << QrSequence("Pão") << esc + "|*24Rs204h000w000a-2t-11dPãoe";
    QTest::newRow("surrogate pair counts 2") << QrSequence("a\U0001F600") << esc + "|*24Rs204h000w000a-2t-11da\U0001F600e";
    QTest::newRow("empty") << QrSequence("") << esc + "|*21Rs204h000w000a-2t-11de";
}

void TestOposDriver::sequences()
{
    QFETCH(QString, sequence);
    QFETCH(QString, expected);
    QCOMPARE(sequence, expected);
}

void TestOposDriver::labelCommands()
{
    SupportFolder folder;
    SimFixture sim(QJsonObject{{"spool", folder.path("spool")}});
    OposDriver driver;
    const QString layout = layoutFile(folder);
    // Each field is a number and its text; 31 is the field number given for the QR code and "12"
    // its content.
    const LabelFields fields{{73, "Pão de queijo"}, {1, "0,750"}, {226, "Comanda nº 12"}};
    QCOMPARE(PrintLabel(driver, layout, fields, 31, "12"), QByteArray());

    const QString esc(QChar(27));
    // The connection, then DirectIO 6, 19 and 4 with the layout path, then page mode. The fields
    // follow in ascending number order (1, 73, 226), although they were given as 73, 1, 226. The
    // two embedded settings come next, then the QR field, and finally the closing
    // PageModePrint(3).
    const QStringList expected{
        "printer method Open(BSTR \"BizerbaPOSPrinter1\")",
        "printer method ClaimDevice(I4 3000)",
        "printer put DeviceEnabled(BOOL -1)",
        "printer method DirectIO(I4 6, I4& 1, BSTR& \"\")",
        "printer method DirectIO(I4 19, I4& 2, BSTR& \"\")",
        QString("printer method DirectIO(I4 4, I4& 0, BSTR& \"%1\")").arg(layout),
        "printer method PageModePrint(I4 1)",
        printed("^[1;0,750"),
        printed("^[73;Pão de queijo"),
        printed("^[226;Comanda nº 12"),
        printed(esc + "|*24EBIZBCD;CORRECTIONLEVEL=0"),
        printed(esc + "|*17EBIZBCD;DOTWIDTH=2"),
        printed("^[31;" + esc + "|*23Rs204h000w000a-2t-11d12e"),
        "printer method PageModePrint(I4 3)",
    };
    QCOMPARE(SimFixture::lines(), expected);
    // The texts reach the control as exact UTF-16: "ã" and "º" one unit each.
    const auto &journal = opossim::Journal();
    // Entry 8 is the PrintNormal for field 73, counting from Open at 0; args[1] is its BSTR, after
    // the I4 station.
    QCOMPARE(journal[8].args[1].bstrVal.text, std::u16string(u"^[73;P\u00e3o de queijo"));

    // The printer stays connected: the next label starts at DirectIO(6).
    const std::size_t from = journal.size();
    QCOMPARE(PrintLabel(driver, layout, {}, 0, {}), QByteArray());
    // No second Open or ClaimDevice appears: a held printer is reused.
    QCOMPARE(SimFixture::lines(from).first(), QStringLiteral("printer method DirectIO(I4 6, I4& 1, BSTR& \"\")"));
}

void TestOposDriver::labelStopsAtTheFirstFailure()
{
    SupportFolder folder;
    SimFixture sim(QJsonObject{{"printer", QJsonObject{{"members", QJsonObject{{"DirectIO(19)", member(106, 3)}}}}}});
    OposDriver driver;
    // The failure of DirectIO(19) ends the label, so the layout is never loaded and nothing is
    // printed, as the next two checks show.
    QCOMPARE(PrintLabel(driver, layoutFile(folder), {{1, "x"}}, 31, "q"),
             QByteArray("DirectIO(19) falhou: codigo 106 | extended 3"));
    const QStringList lines = SimFixture::lines();
    QVERIFY(!lines.join('\n').contains("DirectIO(I4 4"));
    QVERIFY(!lines.join('\n').contains("PrintNormal"));

    // A missing layout: the printer's answer to DirectIO(4) decides.
    SimFixture plain;
    OposDriver other;
    QCOMPARE(PrintLabel(other, folder.path("nao-existe.xml"), {}, 0, {}),
             QByteArray("DirectIO(4) falhou: codigo 109 | extended 0"));
}

void TestOposDriver::printerRefusesBadCommands()
{
    SupportFolder folder;
    SimFixture sim;
    OposDriver driver;
    // Refused before any call while the printer is not connected.
    QCOMPARE(driver.PrinterPrintNormal("^[1;x"), QByteArray("Impressora nao conectada"));
    QCOMPARE(driver.ConnectPrinter(), QByteArray());
    QCOMPARE(driver.PrinterDirectIO(4, 0, layoutFile(folder)), QByteArray());
    QCOMPARE(driver.PrinterPageModePrint(1), QByteArray());
    const QString esc(QChar(27));
    // The correct count for this setting is 17 (see the sequences rows), so 18 is refused with
    // 106.
    QCOMPARE(driver.PrinterPrintNormal(esc + "|*18EBIZBCD;DOTWIDTH=2"), QByteArray("PrintNormal falhou: codigo 106 | extended 0"));
    // With the QR content "12" the correct count is 23, so 25 is refused.
    QCOMPARE(driver.PrinterPrintNormal("^[31;" + esc + "|*25Rs204h000w000a-2t-11d12e"),
             QByteArray("PrintNormal falhou: codigo 106 | extended 0"));
    // Text without a field prefix is also refused with 106.
    QCOMPARE(driver.PrinterPrintNormal("sem campo"), QByteArray("PrintNormal falhou: codigo 106 | extended 0"));
    // A QR sequence that QrSequence builds for 8000 units is refused with 111, a different code
    // from the malformed texts above.
    QCOMPARE(driver.PrinterPrintNormal("^[31;" + QrSequence(QString(8000, 'A'))),
             QByteArray("PrintNormal falhou: codigo 111 | extended 0"));
    // Embedded NULs survive the trip.
    QCOMPARE(driver.PrinterPrintNormal(QString("^[2;a") + QChar(0) + "b"), QByteArray());
    // The length 7 is passed so that the u16string keeps the NUL and the "b" after it instead of
    // stopping at the NUL.
    QCOMPARE(opossim::Journal().back().args[1].bstrVal.text, std::u16string(u"^[2;a\0b", 7));
}

void TestOposDriver::spooledLabelReadsBack()
{
    SupportFolder folder;
    const QString journal = folder.path("journal.jsonl");
    // The script names only the journal file; the spool lands in the support folder, as the paths
    // below show.
    SimFixture sim(QJsonObject{{"journal", journal}}); // spool: <app-support>/label-spool
    OposDriver driver;
    const QString content = "COMANDA-0042";
    QCOMPARE(PrintLabel(driver, layoutFile(folder), {{73, "Pão"}, {5, "55,90"}}, 31, content), QByteArray());
    QCOMPARE(PrintLabel(driver, layoutFile(folder), {{73, "segunda"}}, 0, {}), QByteArray());

    const QString spool = folder.path("label-spool");
    // Each label gets a PNG numbered with six digits in print order, starting at 000001.
    QVERIFY(QFile::exists(spool + "/label-000001.png"));
    QVERIFY(QFile::exists(spool + "/label-000002.png"));
    QFile json(spool + "/label-000001.json");
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject label = QJsonDocument::fromJson(json.readAll()).object();
    // Fields are stored in ascending number order (5 before 73, given the other way round). The QR
    // field 31 is not among them; its content is kept under "qr".
    QCOMPARE(label.value("fields").toArray(),
             (QJsonArray{QJsonObject{{"number", 5}, {"text", "55,90"}}, QJsonObject{{"number", 73}, {"text", "Pão"}}}));
    QCOMPARE(label.value("qr").toObject().value("content").toString(), content);
    QCOMPARE(label.value("qr").toObject().value("modulePixels").toInt(), 8);

    // The journal file holds every call, typed, with the exact UTF-16 of each text.
    QFile lines(journal);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> entries = lines.readAll().split('\n');
    // The file ends with a newline, so the split leaves one empty element after the last entry.
    QCOMPARE(entries.size() - 1, int(opossim::Journal().size()));
    const QJsonObject open = QJsonDocument::fromJson(entries[0]).object();
    QCOMPARE(open.value("member").toString(), QStringLiteral("Open"));
    QCOMPARE(open.value("args").toArray().at(0).toObject().value("type").toString(), QStringLiteral("BSTR"));
    // The device name "BizerbaPOSPrinter1" has 18 characters, each one UTF-16 unit.
    QCOMPARE(open.value("args").toArray().at(0).toObject().value("utf16").toArray().size(), 18);

    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty())
        QSKIP("zbarimg is not installed (scripts/install-deps.sh installs zbar-tools)");
    QProcess reader;
    // --raw prints only the decoded content and -q suppresses the summary, so the trimmed output
    // can be compared with the content as it is.
    reader.start(zbarimg, {"--raw", "-q", spool + "/label-000001.png"});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), content);
}

// QTEST_MAIN needs only the class declaration, so the slot defined after it still runs.
QTEST_MAIN(TestOposDriver)
// Weighing for hours must not grow the process by every poll: memory keeps the latest calls, the
// journal file all of them.
void TestOposDriver::journalInMemoryIsBounded()
{
    SupportFolder folder;
    const QString journal = folder.path("journal.jsonl");
    SimFixture sim(QJsonObject{{"journal", journal}});
    OposDriver driver;
    QCOMPARE(driver.ConnectScale(), QByteArray());
    // Calls made while connecting, so the next difference counts the calls of one poll.
    const std::size_t connectCalls = opossim::Journal().size();
    qint32 weight = -1;
    QCOMPARE(driver.ReadWeight(&weight), QByteArray());
    const std::size_t perPoll = opossim::Journal().size() - connectCalls;
    QVERIFY(perPoll > 0);
    const QStringList firstPoll = SimFixture::lines(connectCalls);
    // Enough polls to make about three times the limit in calls, so memory must have been trimmed
    // at least once.
    const std::size_t polls = 3 * opossim::kJournalLimit / perPoll;
    for (std::size_t i = 1; i < polls; ++i)
        QCOMPARE(driver.ReadWeight(&weight), QByteArray());
    // The journal in memory stays within the limit but is never trimmed below half of it.
    QVERIFY(opossim::Journal().size() <= opossim::kJournalLimit);
    QVERIFY(opossim::Journal().size() >= opossim::kJournalLimit / 2);
    // Memory ends with the calls of the last poll.
    QCOMPARE(SimFixture::lines(opossim::Journal().size() - perPoll), firstPoll);
    QFile lines(journal);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    // The file keeps every call: the connection plus polls full polls, the first one included.
    QCOMPARE(std::size_t(lines.readAll().count('\n')), connectCalls + perPoll * polls);
}

#include "tst_oposdriver.moc"
