// The "bizerba" channel through the real codec: method names, how each argument is read, the
// replies and their error texts, checked on the OPOS stand-in's journal.

#include "hosttest.h"
#include "labelprinting.h"
#include "oposdriver.h"
#include "secondscreen.h"
#include "settings.h"
#include "win32/filedialog.h"

#include <QFile>
#include <QJsonArray>
#include <engine/standardcodec.h>
#include <cmath>
#include <limits>

using engine::MethodResult;
using engine::Value;
using engine::ValueMap;

// Runs the host's channel (the one named by BizerbaChannelName) through the standard codec with
// ChannelFixture and checks each method's reply, its error code and text. Scale and printer calls
// go through OposDriver, and SimFixture records every property put and method call in a journal.
// The tests compare that journal line by line. Each test makes its own SupportFolder, so stored
// settings start empty. FakePicker replaces the file dialog through SetFilePicker and must be
// unset before it goes out of scope. The Q_DECLARE_METATYPE lets engine::Value be a QTest data
// column.
Q_DECLARE_METATYPE(engine::Value)

namespace {

// Records the owner, title and filters of the last open-file request and counts requests. It
// replies with whatever answer holds, so an empty answer acts as a cancelled dialog.
class FakePicker : public FilePicker
{
public:
    QString answer;
    QString title;
    QString filters;
    QWidget *owner = nullptr;
    int calls = 0;

    // Each call overwrites the recorded fields, so a test can only check the most recent request,
    // while calls keeps growing across all of them.
    QString getOpenFileName(QWidget *o, const QString &t, const QString &f) override
    {
        ++calls;
        owner = o;
        title = t;
        filters = f;
        return answer;
    }
};

// Turns a result into text so that a failed QCOMPARE prints the error code and message instead of
// only saying the results differ. A success gives "ok" whatever value it carries.
QString success(const MethodResult &result)
{
    return result.isSuccess() ? QStringLiteral("ok") : QStringLiteral("not ok: %1 %2").arg(result.errorCode(), result.errorMessage().value_or(QString()));
}

// Only driver is set. Every other member keeps its default, so a test that needs a hardware id or
// window mode builds the services itself.
BizerbaServices withDriver(OposDriver *driver)
{
    BizerbaServices services;
    services.driver = driver;
    return services;
}

// Journal lines of the scale after the connection's four calls.
QStringList scaleCallsAfterConnect(std::size_t from)
{
    QStringList lines = SimFixture::lines(from);
    // The first four journal lines are the Open, ClaimDevice, DeviceEnabled and DirectIO(17) calls
    // that scaleConnect makes in scaleConnects.
    return lines.mid(4);
}

} // namespace

class TestBizerbaChannel : public QObject
{
    Q_OBJECT

private slots:
    void unknownAndUnavailableMethods_data();
    void unknownAndUnavailableMethods();
    void bizerbaMode_data();
    void bizerbaMode();
    void unwritableSettings();
    void labelLayout();
    void pickers();
    void hardwareIdAndWindowMode();
    void scaleWithoutControls();
    void scaleConnects();
    void priceAndTare_data();
    void priceAndTare();
    void weights();
    void labelFields_data();
    void labelFields();
    void labelArgumentsOfOtherTypes();
    void undecodableCall();
};

void TestBizerbaChannel::unknownAndUnavailableMethods_data()
{
    QTest::addColumn<QString>("method");
    // Method names match exactly, so a different letter case or a missing last letter is not a
    // method either.
    QTest::newRow("unknown") << "scaleTare";
    QTest::newRow("letter case") << "ScaleConnect";
    QTest::newRow("letter case 2") << "getbizerbamode";
    QTest::newRow("prefix") << "scaleConnec";
    QTest::newRow("empty") << "";
    // The customer window is not there yet: these must not claim it is.
    QTest::newRow("secondScreenGetConfig") << "secondScreenGetConfig";
    QTest::newRow("secondScreenSetConfig") << "secondScreenSetConfig";
    QTest::newRow("secondScreenApply") << "secondScreenApply";
    QTest::newRow("secondScreenVideo") << "secondScreenVideo";
    QTest::newRow("secondScreenConsumidos") << "secondScreenConsumidos";
}

void TestBizerbaChannel::unknownAndUnavailableMethods()
{
    QFETCH(QString, method);
    SupportFolder folder;
    ChannelFixture fixture;
    // A valid enabled map is passed so that only the method name decides the reply.
    QVERIFY(fixture.call(method, ValueMap{{"enabled", true}}).isNotImplemented());
}

void TestBizerbaChannel::bizerbaMode_data()
{
    QTest::addColumn<Value>("arguments");
    QTest::addColumn<bool>("stored");
    QTest::newRow("true") << Value(ValueMap{{"enabled", true}}) << true;
    QTest::newRow("false") << Value(ValueMap{{"enabled", false}}) << false;
    // Only a real boolean true stores 1. The text "true", the integer 1, a bare boolean outside a
    // map and null all store 0 and still reply success.
    QTest::newRow("text true") << Value(ValueMap{{"enabled", "true"}}) << false;
    QTest::newRow("integer 1") << Value(ValueMap{{"enabled", 1}}) << false;
    QTest::newRow("no map") << Value(true) << false;
    QTest::newRow("null") << Value() << false;
}

void TestBizerbaChannel::bizerbaMode()
{
    QFETCH(Value, arguments);
    QFETCH(bool, stored);
    SupportFolder folder;
    ChannelFixture fixture;
    // In an empty support folder the mode reads as false.
    QCOMPARE(fixture.call("getBizerbaMode").value(), Value(false));
    // The opposite value is written first, so a call that stored nothing would leave the wrong
    // value and fail the next check.
    QVERIFY(WriteBizerbaMode(!stored)); // so that the write must change it
    const MethodResult set = fixture.call("setBizerbaMode", arguments);
    QCOMPARE(set, MethodResult::success());
    // The default of 99 is neither 0 nor 1, so a missing value fails the comparison.
    QCOMPARE(ReadSettingDword("Bizerba", 99), stored ? 1 : 0);
    QCOMPARE(fixture.call("getBizerbaMode"), MethodResult::success(stored));
}

void TestBizerbaChannel::unwritableSettings()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The support directory is placed under a regular file, so it cannot be created and every
    // settings write fails.
    qputenv("QUILLO_APP_SUPPORT_DIR", dir.filePath("file/support").toUtf8());
    ChannelFixture fixture;
    // Each method reports its own error code, "mode" here and "printer" for the layout, each with
    // its own text.
    QCOMPARE(fixture.call("setBizerbaMode", ValueMap{{"enabled", true}}),
             MethodResult::error("mode", QStringLiteral("Falha ao gravar modo Bizerba no registro")));
    QCOMPARE(fixture.call("labelSetLayout", ValueMap{{"path", "/a.xml"}}),
             MethodResult::error("printer", QStringLiteral("Falha ao gravar layout da etiqueta no registro")));
    qunsetenv("QUILLO_APP_SUPPORT_DIR");
}

void TestBizerbaChannel::labelLayout()
{
    SupportFolder folder;
    ChannelFixture fixture;
    // When the stored layout is empty, labelGetLayout replies with this file inside
    // DefaultLayoutFolder().
    const QString defaultPath = DefaultLayoutFolder() + "/002-Etiqueta-Limpa.xml";
    QCOMPARE(fixture.call("labelGetLayout"), MethodResult::success(defaultPath));
    // A path with non-ASCII letters is stored and read back unchanged.
    QCOMPARE(fixture.call("labelSetLayout", ValueMap{{"path", "/etiquetas/pão.bld"}}), MethodResult::success());
    QCOMPARE(fixture.call("labelGetLayout"), MethodResult::success("/etiquetas/pão.bld"));
    QCOMPARE(ReadSettingString("LabelLayout"), QStringLiteral("/etiquetas/pão.bld"));
    // Without a map, or with a path of another type, the stored path is empty: the default.
    QCOMPARE(fixture.call("labelSetLayout", Value("/x.xml")), MethodResult::success());
    QCOMPARE(fixture.call("labelGetLayout"), MethodResult::success(defaultPath));
    QCOMPARE(fixture.call("labelSetLayout", ValueMap{{"path", 5}}), MethodResult::success());
    QCOMPARE(fixture.call("labelGetLayout"), MethodResult::success(defaultPath));
}

void TestBizerbaChannel::pickers()
{
    SupportFolder folder;
    FakePicker picker;
    SetFilePicker(&picker);
    QWidget window;
    // The window given to the fixture is the one handed to the picker as its owner.
    ChannelFixture fixture({}, &window);

    picker.answer = "/etiquetas/nova.xml";
    QCOMPARE(fixture.call("labelPickLayout"), MethodResult::success("/etiquetas/nova.xml"));
    QCOMPARE(picker.owner, &window);
    QCOMPARE(picker.title, QStringLiteral("Escolher layout da etiqueta"));
    // Each filter has a label with semicolon-separated patterns, followed by the same patterns
    // separated by spaces. Filters are separated by ";;".
    QCOMPARE(picker.filters, QStringLiteral("Layout de etiqueta (*.xml;*.bld) (*.xml *.bld);;Todos os arquivos (*.*) (*)"));
    // Nothing is stored by picking.
    QCOMPARE(ReadSettingString("LabelLayout"), QString());

    // An empty answer replies with an empty path, and the layout stored before stays as it was.
    picker.answer.clear();
    QVERIFY(WriteSettingString("LabelLayout", "/antes.xml"));
    QCOMPARE(fixture.call("labelPickLayout"), MethodResult::success(""));
    QCOMPARE(ReadSettingString("LabelLayout"), QStringLiteral("/antes.xml"));

    picker.answer = "/videos/promoção.mp4";
    QCOMPARE(fixture.call("secondScreenPickVideo"), MethodResult::success("/videos/promoção.mp4"));
    QCOMPARE(picker.title, QStringLiteral("Escolher video da segunda tela"));
    QCOMPARE(picker.filters, QStringLiteral("Videos (*.mp4;*.wmv;*.avi;*.mov;*.mkv) (*.mp4 *.wmv *.avi *.mov *.mkv);;"
                                            "Todos os arquivos (*.*) (*)"));
    // Two layout picks and one video pick so far.
    QCOMPARE(picker.calls, 3);

    // The dialog's buffer holds 1039 characters of path.
    picker.answer = "/" + QString(1038, 'a');
    QCOMPARE(fixture.call("labelPickLayout"), MethodResult::success(picker.answer));
    picker.answer += 'a';
    // 1040 characters, one more than fits, give an empty reply as if nothing were picked.
    QCOMPARE(fixture.call("labelPickLayout"), MethodResult::success(""));
    // The picker is a local object, so it must be unset before the test returns.
    SetFilePicker(nullptr);
}

void TestBizerbaChannel::hardwareIdAndWindowMode()
{
    SupportFolder folder;
    QList<std::pair<QWidget *, bool>> modes;
    QByteArray id = "BB-Placa01";
    BizerbaServices services;
    // The lambda captures id by reference, so clearing id changes the next reply without
    // rebuilding the services.
    services.hardwareId = [&] { return id; };
    services.applyWindowMode = [&](QWidget *w, bool on) { modes.append({w, on}); };
    QWidget window;
    ChannelFixture fixture(services, &window);

    QCOMPARE(fixture.call("getHardwareId"), MethodResult::success("BB-Placa01"));
    id.clear();
    QCOMPARE(fixture.call("getHardwareId"), MethodResult::success(""));

    QCOMPARE(fixture.call("applyWindowMode", ValueMap{{"enabled", true}}), MethodResult::success());
    // A non-boolean enabled value and an argument that is not a map both call applyWindowMode with
    // false. The call is still made and still succeeds.
    QCOMPARE(fixture.call("applyWindowMode", ValueMap{{"enabled", "yes"}}), MethodResult::success());
    QCOMPARE(fixture.call("applyWindowMode", Value(true)), MethodResult::success());
    // One entry per call, in order, each with the fixture's window.
    QCOMPARE(modes, (QList<std::pair<QWidget *, bool>>{{&window, true}, {&window, false}, {&window, false}}));
}

void TestBizerbaChannel::scaleWithoutControls()
{
    SupportFolder folder;
    OposDriver driver;
    // With no SimFixture the scale object cannot be created, and every scale method replies with
    // the same error.
    ChannelFixture fixture(withDriver(&driver));
    const MethodResult missing =
        MethodResult::error("scale", QStringLiteral("Falha ao criar objeto da balanca Bizerba: 0x80040154"));
    QCOMPARE(fixture.call("scaleConnect"), missing);
    QCOMPARE(fixture.call("scaleReadWeight"), missing);
    QCOMPARE(fixture.call("scaleZero"), missing);
    // With nothing connected, disconnect has nothing to release and succeeds.
    QCOMPARE(fixture.call("disconnect"), MethodResult::success());
    QCOMPARE(fixture.call("printLabel", ValueMap{}),
             MethodResult::error("printer", QStringLiteral("Falha ao criar objeto da impressora Bizerba: 0x80040154 "
                                                           "(BizerbaOPOSPrinter64.ocx registrado?)")));
}

void TestBizerbaChannel::scaleConnects()
{
    SupportFolder folder;
    // SimFixture must exist before the driver so that its journal records the calls.
    SimFixture sim;
    OposDriver driver;
    ChannelFixture fixture(withDriver(&driver));
    QCOMPARE(fixture.call("scaleConnect"), MethodResult::success());
    QCOMPARE(SimFixture::lines(), (QStringList{
        "scale method Open(BSTR \"BizerbaScale1\")",
        "scale method ClaimDevice(I4 3000)",
        "scale put DeviceEnabled(BOOL -1)",
        "scale method DirectIO(I4 17, I4& 5000, BSTR& \"\")",
    }));
    // A held scale is reused.
    QCOMPARE(fixture.call("scaleConnect"), MethodResult::success());
    // A second connect adds no journal lines.
    QCOMPARE(SimFixture::lines().size(), 4);

    QCOMPARE(fixture.call("disconnect"), MethodResult::success());
    // lines(4) skips the four connection lines. Disconnect disables, releases and closes in that
    // order.
    QCOMPARE(SimFixture::lines(4), (QStringList{
        "scale put DeviceEnabled(BOOL 0)",
        "scale method ReleaseDevice()",
        "scale method Close()",
    }));
}

void TestBizerbaChannel::priceAndTare_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Value>("arguments");
    QTest::addColumn<QStringList>("calls");

    // A price per kilogram is put as UnitPrice. A price per 100 g goes through
    // SetUnitPriceWithWeightUnit. Both values are in currency units scaled by 10000.
    const QString perKg = "scale put UnitPrice(CY %1)";
    const QString per100g = "scale method SetUnitPriceWithWeightUnit(CY %1, I4 1, I4 100, I4 1)";
    const QString tare = "scale put TareWeight(I4 %1)";
    // Used for rows that show a NaN becoming 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // 12 × 10000 = 120000, sent per 100 g because perKg is absent. The tare 150.9 is cut to 150.
    QTest::newRow("integer price, double tare, no perKg")
        << "scaleSendPriceTara" << Value(ValueMap{{"price", 12}, {"taraG", 150.9}})
        << QStringList{per100g.arg(120000), tare.arg(150)};
    // 55.9 × 10000 = 559000 per kilogram.
    QTest::newRow("per kg") << "scaleSendPriceTara" << Value(ValueMap{{"price", 55.9}, {"taraG", 40}, {"perKg", true}})
                            << QStringList{perKg.arg(559000), tare.arg(40)};
    // Null and list arguments read every key as missing: price 0 and tare 0, sent per kilogram.
    QTest::newRow("null argument: zero per kg") << "scaleSendPriceTara" << Value() << QStringList{perKg.arg(0), tare.arg(0)};
    QTest::newRow("list argument: zero per kg")
        << "scaleSendPriceTara" << Value(engine::ValueList{12, 150}) << QStringList{perKg.arg(0), tare.arg(0)};
    // An int64 tare keeps only its low 32 bits: 4294967296 + 150 becomes 150. A double out of
    // range saturates instead, as the next rows show.
    QTest::newRow("tare int64 2^32+150")
        << "scaleSendPriceTara" << Value(ValueMap{{"taraG", (long long)(4294967296LL + 150)}, {"perKg", true}})
        << QStringList{perKg.arg(0), tare.arg(150)};
    QTest::newRow("tare negative double truncates toward zero")
        << "scaleSendPriceTara" << Value(ValueMap{{"taraG", -150.9}, {"perKg", true}}) << QStringList{perKg.arg(0), tare.arg(-150)};
    QTest::newRow("tare NaN") << "scaleSendPriceTara" << Value(ValueMap{{"taraG", nan}, {"perKg", true}})
                              << QStringList{perKg.arg(0), tare.arg(0)};
    // 1e12 is clamped to 2147483647, and -1e12 to -2147483648.
    QTest::newRow("tare beyond int32 saturates")
        << "scaleSendPriceTara" << Value(ValueMap{{"taraG", 1e12}, {"perKg", true}})
        << QStringList{perKg.arg(0), tare.arg(2147483647)};
    QTest::newRow("tare below int32 saturates")
        << "scaleSendPriceTara" << Value(ValueMap{{"taraG", -1e12}, {"perKg", true}})
        << QStringList{perKg.arg(0), tare.arg(-2147483647 - 1)};
    // Text is not parsed as a number, so "150" counts as 0, and so does the price "12" below.
    QTest::newRow("tare as text") << "scaleSendPriceTara" << Value(ValueMap{{"taraG", "150"}, {"perKg", true}})
                                  << QStringList{perKg.arg(0), tare.arg(0)};
    QTest::newRow("price as text") << "scaleSendPriceTara" << Value(ValueMap{{"price", "12"}, {"perKg", true}})
                                   << QStringList{perKg.arg(0), tare.arg(0)};
    // Only a boolean true means per kilogram. The text "true" gives per 100 g, and price 1 becomes
    // 10000.
    QTest::newRow("perKg as text means per 100 g")
        << "scaleSendPriceTara" << Value(ValueMap{{"price", 1}, {"perKg", "true"}}) << QStringList{per100g.arg(10000), tare.arg(0)};
    // 5000000000 × 10000 = 50000000000000. This fits the 64-bit currency value without clamping.
    QTest::newRow("price int64") << "scaleSendPriceTara" << Value(ValueMap{{"price", (long long)(5000000000LL)}, {"perKg", true}})
                                 << QStringList{perKg.arg(50000000000000LL), tare.arg(0)};
    // 0.00005 × 10000 = 0.5, which rounds away from zero to 1. The negative half gives -1.
    QTest::newRow("price half rounds away from zero")
        << "scaleSendPriceTara" << Value(ValueMap{{"price", 0.00005}, {"perKg", true}}) << QStringList{perKg.arg(1), tare.arg(0)};
    QTest::newRow("negative half") << "scaleSendPriceTara" << Value(ValueMap{{"price", -0.00005}, {"perKg", true}})
                                   << QStringList{perKg.arg(-1), tare.arg(0)};
    // NaN and infinite prices both become 0.
    QTest::newRow("price NaN") << "scaleSendPriceTara" << Value(ValueMap{{"price", nan}, {"perKg", true}})
                               << QStringList{perKg.arg(0), tare.arg(0)};
    QTest::newRow("price infinite") << "scaleSendPriceTara"
                                    << Value(ValueMap{{"price", std::numeric_limits<double>::infinity()}, {"perKg", true}})
                                    << QStringList{perKg.arg(0), tare.arg(0)};
    // scaleZero ignores its arguments and sends price 0 per kilogram and tare 0.
    QTest::newRow("scaleZero") << "scaleZero" << Value(ValueMap{{"price", 9}}) << QStringList{perKg.arg(0), tare.arg(0)};
}

void TestBizerbaChannel::priceAndTare()
{
    QFETCH(QString, method);
    QFETCH(Value, arguments);
    QFETCH(QStringList, calls);
    SupportFolder folder;
    SimFixture sim;
    OposDriver driver;
    ChannelFixture fixture(withDriver(&driver));
    // Connects first when no scale is held.
    QCOMPARE(success(fixture.call(method, arguments)), QStringLiteral("ok"));
    QCOMPARE(scaleCallsAfterConnect(0), calls);
}

void TestBizerbaChannel::weights()
{
    SupportFolder folder;
    // Each scaleReadWeight takes the next text in this list and stays on the last one once the
    // list is used up.
    SimFixture sim(QJsonObject{{"weights", QJsonArray{"0.750", "12-3", "sem peso", "-2147483648", "2147483648", "99999999999"}}});
    OposDriver driver;
    ChannelFixture fixture(withDriver(&driver));
    // The text "0.750" is read as 750.
    QCOMPARE(fixture.call("scaleReadWeight"), MethodResult::success(750));
    // The last journal line is the DirectIO(900) call that returned the weight text.
    QCOMPARE(SimFixture::lines().last(), QStringLiteral("scale method DirectIO(I4 900, I4& 5000, BSTR& \"1\")"));
    // "12-3" gives -123, and "sem peso" gives 0.
    QCOMPARE(fixture.call("scaleReadWeight"), MethodResult::success(-123));
    QCOMPARE(fixture.call("scaleReadWeight"), MethodResult::success(0));
    // -2147483648 is the lowest value accepted. 2147483648 is one past the int range and gives an
    // error that quotes the text.
    QCOMPARE(fixture.call("scaleReadWeight"), MethodResult::success(int(-2147483647 - 1)));
    QCOMPARE(fixture.call("scaleReadWeight"),
             MethodResult::error("scale", QStringLiteral("DirectIO(900): peso fora do intervalo: 2147483648")));
    QCOMPARE(fixture.call("scaleReadWeight"),
             MethodResult::error("scale", QStringLiteral("DirectIO(900): peso fora do intervalo: 99999999999")));
    // The last weight repeats.
    QCOMPARE(fixture.call("scaleReadWeight"),
             MethodResult::error("scale", QStringLiteral("DirectIO(900): peso fora do intervalo: 99999999999")));
}

void TestBizerbaChannel::labelFields_data()
{
    QTest::addColumn<Value>("fields");
    QTest::addColumn<QStringList>("printed");

    // The numeric key "x" reads as 0. The empty key gives no line. The value 5 is not text, so
    // field 7 is printed empty. Lines come out in ascending field order: 0, 7, 9, 10.
    QTest::newRow("numbers, a text key and an empty key")
        << Value(ValueMap{{"10", "P"}, {"9", "Q"}, {"x", "R"}, {"", "T"}, {"7", 5}})
        << QStringList{"^[0;R", "^[7;", "^[9;Q", "^[10;P"};
    // Both keys read as 7. "7" sorts after "07" in the map, so its value is the one printed.
    QTest::newRow("07 then 7: the later key wins") << Value(ValueMap{{"7", "B"}, {"07", "A"}}) << QStringList{"^[7;B"};
    // Leading spaces, signs and trailing letters are handled as strtol does. Values beyond the int
    // range clamp to 2147483647 or -2147483648.
    QTest::newRow("strtol-style keys")
        << Value(ValueMap{{" 12abc", "a"}, {"+3", "b"}, {"-4", "c"}, {"99999999999", "d"}, {"-99999999999", "e"}})
        << QStringList{"^[-2147483648;e", "^[-4;c", "^[3;b", "^[12;a", "^[2147483647;d"};
    // Only keys that are text become fields.
    QTest::newRow("key not a text is skipped") << Value(ValueMap{{5, "a"}, {"1", "b"}}) << QStringList{"^[1;b"};
    // A list is not a map, so no fields are printed, but the page-mode calls still run.
    QTest::newRow("fields not a map") << Value(engine::ValueList{"a", "b"}) << QStringList{};
    // Escape, carriage return, line feed, tab and DEL are removed from the text. "ã" and printable
    // symbols stay.
    QTest::newRow("control characters dropped, accents kept")
        << Value(ValueMap{{"73", QString("P\u00e3o\x1b|*3Ex\r\n\t\u007f!")}}) << QStringList{"^[73;Pão|*3Ex!"};
}

void TestBizerbaChannel::labelFields()
{
    QFETCH(Value, fields);
    QFETCH(QStringList, printed);
    SupportFolder folder;
    // An empty file is enough, since only its path is sent in DirectIO(4).
    QFile layout(folder.path("layout.xml"));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    layout.close();
    QVERIFY(WriteSettingString("LabelLayout", layout.fileName()));
    // The spool option points the printer's output at the test folder.
    SimFixture sim(QJsonObject{{"spool", folder.path("spool")}});
    OposDriver driver;
    ChannelFixture fixture(withDriver(&driver));
    QCOMPARE(success(fixture.call("printLabel", ValueMap{{"fields", fields}})), QStringLiteral("ok"));

    // Opening and claiming the printer, three DirectIO calls, the last carrying the layout path,
    // then page mode 1 before the fields.
    QStringList expected{
        "printer method Open(BSTR \"BizerbaPOSPrinter1\")",
        "printer method ClaimDevice(I4 3000)",
        "printer put DeviceEnabled(BOOL -1)",
        "printer method DirectIO(I4 6, I4& 1, BSTR& \"\")",
        "printer method DirectIO(I4 19, I4& 2, BSTR& \"\")",
        QString("printer method DirectIO(I4 4, I4& 0, BSTR& \"%1\")").arg(layout.fileName()),
        "printer method PageModePrint(I4 1)",
    };
    // One PrintNormal per field, in the order the row expects, then page mode 3 to end the page.
    for (const QString &data : printed)
        expected << QString("printer method PrintNormal(I4 0, BSTR \"%1\")").arg(data);
    expected << "printer method PageModePrint(I4 3)";
    QCOMPARE(SimFixture::lines(), expected);
}

void TestBizerbaChannel::labelArgumentsOfOtherTypes()
{
    SupportFolder folder;
    QFile layout(folder.path("layout.xml"));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    layout.close();
    QVERIFY(WriteSettingString("LabelLayout", layout.fileName()));
    SimFixture sim(QJsonObject{{"spool", folder.path("spool")}});
    OposDriver driver;
    ChannelFixture fixture(withDriver(&driver));

    // qrContent not a text: no QR code at all.
    QCOMPARE(success(fixture.call("printLabel", ValueMap{{"qrField", 31}, {"qrContent", 123}})), QStringLiteral("ok"));
    QCOMPARE(SimFixture::lines().last(), QStringLiteral("printer method PageModePrint(I4 3)"));
    // With a non-text qrContent, no field line is printed at all.
    QVERIFY(!SimFixture::lines().join('\n').contains("PrintNormal"));

    // qrField as text reads 0; qrField as a double truncates.
    std::size_t from = opossim::Journal().size();
    QCOMPARE(success(fixture.call("printLabel", ValueMap{{"qrField", "31"}, {"qrContent", "42"}})), QStringLiteral("ok"));
    // The text "31" as qrField reads as field 0, and the QR line still carries QrSequence of the
    // content.
    QVERIFY(SimFixture::lines(from).contains(
        QString("printer method PrintNormal(I4 0, BSTR \"^[0;%1\")").arg(QrSequence("42"))));
    from = opossim::Journal().size();
    QCOMPARE(success(fixture.call("printLabel", ValueMap{{"qrField", 31.7}, {"qrContent", "42"}})), QStringLiteral("ok"));
    // A double qrField is truncated: 31.7 becomes field 31.
    QVERIFY(SimFixture::lines(from).contains(
        QString("printer method PrintNormal(I4 0, BSTR \"^[31;%1\")").arg(QrSequence("42"))));

    // No map at all: an empty label.
    from = opossim::Journal().size();
    // The argument is not a map, yet printing still succeeds with an empty label.
    QCOMPARE(success(fixture.call("printLabel", Value("x"))), QStringLiteral("ok"));
    QCOMPARE(SimFixture::lines(from).size(), 5); // 6, 19, 4, page 1, page 3: the printer is held
}

void TestBizerbaChannel::undecodableCall()
{
    SupportFolder folder;
    ChannelFixture fixture;
    QByteArray reply;
    bool answered = false;
    // These bytes do not decode as a method call. The reply callback records the bytes and marks
    // that it ran.
    fixture.messenger.appEnd()->send(BizerbaChannelName, QByteArray("\x07\x05scale\xff", 8), [&](const QByteArray &bytes) {
        reply = bytes;
        answered = true;
    });
    // The reply may come on a later turn of the event loop, so the test waits up to five seconds
    // for it.
    QVERIFY(QTest::qWaitFor([&] { return answered; }, 5000));
    const MethodResult result = engine::StandardCodec::decodeReply(reply);
    QVERIFY(result.isError());
    // A call that cannot be decoded is answered with MalformedCallCode rather than being dropped.
    QCOMPARE(result.errorCode(), engine::MethodChannel::MalformedCallCode);
}

QTEST_MAIN(TestBizerbaChannel)
#include "tst_bizerbachannel.moc"
