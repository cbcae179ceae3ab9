// The customer page: applying modes and payloads, its "second_screen" channel, its layout.

#include "platform/app_context.h"
#include "platform/async.h"
#include "second_screen/second_screen_app.h"
#include "second_screen/second_screen_page.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTest>

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// Registers engine::Value as a Qt metatype so the data-driven test can hold it in a QTest column
// and read it back with QFETCH.
Q_DECLARE_METATYPE(engine::Value)

namespace {

// The comanda used across the tests: comanda "12", total "71,18" and three item maps. Checks
// elsewhere that expect "12", "71,18" or three rows depend on these contents.
const Value payload12 = ValueMap{
    {"comanda", "12"},
    {"mesa", "4"},
    {"total", "71,18"},
    {"items", ValueList{ValueMap{{"descricao", "CHA GELADO 450ML DA CASA"}, {"qtd", "1 UN"}, {"total", "3,48"}},
                        ValueMap{{"descricao", "SUCO DE LARANJA 300ML"}, {"qtd", "2 UN"}, {"total", "52,40"}},
                        ValueMap{{"descricao", "PÃO FRANCÊS"}, {"qtd", "0.350 KG"}, {"total", "15,30"}}}},
};

// The host's end of "second_screen": answers "ready" and can call the page.
struct HostEnd
{
    // Declared before channel on purpose: members are built in declaration order, and channel is
    // made from messenger.hostEnd(). The app side is given messenger.appEnd().
    engine::InProcessMessenger messenger;
    engine::MethodChannel channel{messenger.hostEnd(), QStringLiteral("second_screen")};
    // What the host answers to "ready". The tests set it before building the app, because the app
    // asks as soon as it starts.
    Value readyReply;
    // Counts the "ready" calls, so a test can check that the app asked exactly once.
    int readyCalls = 0;
    HostEnd()
    {
        // Any method other than "ready" gets notImplemented. The page's other inputs reach it only
        // through channel.invokeMethod from the host side.
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodReply reply) {
            if (call.method == QLatin1String("ready")) {
                ++readyCalls;
                reply.success(readyReply);
            } else {
                reply.notImplemented();
            }
        });
    }
};

// Screenshot folder under the output directory fixed at build time. mkpath also creates missing
// parents and succeeds when the folder already exists.
QString shotsDir()
{
    const QString dir = QStringLiteral(QUILLO_TEST_OUTPUT_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestSecondScreenPage : public QObject
{
    Q_OBJECT

private slots:
    void applyState_data();
    void applyState();
    void videoThenConsumidosKeepsTheComanda();
    void readyFirstThenHostCalls();
    void aPageGoneBeforeReadyIsLeftAlone();
    void hostTextShownAsItStands();
    void layoutAndScreenshot();
};

// Each row gives a mode and its args, then the expected showItems, comanda, total and item count.
// The rows trace the parsing rules: a missing total reads "0,00"; items that are not a list give
// zero rows; non-map entries are skipped, so ValueList{1, map} yields one row; the int comanda 7
// reads "7"; args that are not a map leave the comanda empty; "video" and an unknown mode both
// hide the items.
void TestSecondScreenPage::applyState_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Value>("args");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("comanda");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("items");

    QTest::newRow("payload") << "consumidos" << payload12 << true << "12" << "71,18" << 3;
    QTest::newRow("no total") << "consumidos" << Value(ValueMap{{"comanda", "5"}}) << true << "5" << "0,00" << 0;
    QTest::newRow("items not a list") << "consumidos" << Value(ValueMap{{"comanda", "5"}, {"items", "x"}}) << true << "5" << "0,00" << 0;
    QTest::newRow("items not maps skipped") << "consumidos"
                                           << Value(ValueMap{{"comanda", 7}, {"items", ValueList{1, ValueMap{{"descricao", "A"}}}}})
                                           << true << "7" << "0,00" << 1;
    QTest::newRow("args not a map") << "consumidos" << Value(ValueList{1}) << true << "" << "0,00" << 0;
    QTest::newRow("video") << "video" << payload12 << false << "" << "0,00" << 0;
    QTest::newRow("unknown mode") << "other" << Value() << false << "" << "0,00" << 0;
}

void TestSecondScreenPage::applyState()
{
    QFETCH(QString, mode);
    QFETCH(Value, args);
    // Starts from a fresh default state on every row, so the rows do not affect each other;
    // applied() hands back the resulting state.
    const SecondScreenPageState state = SecondScreenPageState().applied(mode, args);
    QTEST(state.showItems, "shown");
    QTEST(state.comanda, "comanda");
    QTEST(state.total, "total");
    QTEST(int(state.items.size()), "items");
    // Only the "items not maps skipped" row reaches this branch. It checks that the surviving map
    // keeps its descricao and that its missing qtd reads as an empty QString.
    if (state.items.size() == 1 && mode == QLatin1String("consumidos")) {
        QCOMPARE(state.items.first().value("descricao"), QStringLiteral("A"));
        QCOMPARE(state.items.first().value("qtd"), QString());
    }
}

// "video" hides the items panel but keeps the stored comanda. A later "consumidos" with an empty
// Value shows the earlier comanda "12" and its 3 items again, instead of clearing them.
void TestSecondScreenPage::videoThenConsumidosKeepsTheComanda()
{
    SecondScreenPage page(nullptr);
    page.applyState("consumidos", payload12);
    QVERIFY(page.state().showItems);
    page.applyState("video", Value());
    QVERIFY(!page.state().showItems);
    QVERIFY(page.findChild<QWidget *>("itemsPanel")->isHidden());
    page.applyState("consumidos", Value());
    QVERIFY(page.state().showItems);
    QCOMPARE(page.state().comanda, QStringLiteral("12"));
    QCOMPARE(page.state().items.size(), 3);
}

void TestSecondScreenPage::readyFirstThenHostCalls()
{
    HostEnd host;
    host.readyReply = ValueMap{{"mode", "consumidos"}, {"args", payload12}};
    // The app sends "ready" on its own when built and applies the {mode, args} map it gets back.
    // The answer comes asynchronously, hence the QTRY.
    SecondScreenApp app(std::make_unique<platform::AppContext>(host.messenger.appEnd(), QString()));
    // Not shown on screen at all: the page still takes the answer.
    QTRY_COMPARE(app.page()->state().comanda, QStringLiteral("12"));
    QCOMPARE(host.readyCalls, 1);
    QVERIFY(app.page()->state().showItems);

    // After startup the host drives the page: "video" hides the items, then "consumidos" with
    // comanda "27" and an empty item list replaces the earlier payload.
    auto sent = host.channel.invokeMethod("video");
    QTRY_VERIFY(!app.page()->state().showItems);
    const Value other = ValueMap{{"comanda", "27"}, {"mesa", "0"}, {"total", "87,48"}, {"items", ValueList{}}};
    auto again = host.channel.invokeMethod("consumidos", other);
    QTRY_COMPARE(app.page()->state().comanda, QStringLiteral("27"));
    QCOMPARE(app.page()->findChild<QStackedWidget *>()->currentIndex(), 1); // "Nenhum item consumido"

    // A reply that is not a map is ignored.
    HostEnd plain;
    // The second app gets a plain string instead of a {mode, args} map.
    plain.readyReply = "video";
    SecondScreenApp second(std::make_unique<platform::AppContext>(plain.messenger.appEnd(), QString()));
    QTRY_COMPARE(plain.readyCalls, 1);
    // Runs pending events once after the call has been counted, so an apply of the reply would
    // already show in the state checked next.
    QTest::qWait(0);
    QVERIFY(!second.page()->state().showItems);
}

// The app and its page are destroyed at the end of the inner block, before the host's reply can
// arrive. The host still counts the "ready", and the wait gives the reply time to come back with
// no page to apply it to.
void TestSecondScreenPage::aPageGoneBeforeReadyIsLeftAlone()
{
    HostEnd host;
    host.readyReply = ValueMap{{"mode", "consumidos"}, {"args", payload12}};
    {
        SecondScreenApp app(std::make_unique<platform::AppContext>(host.messenger.appEnd(), QString()));
    }
    QTRY_COMPARE(host.readyCalls, 1);
    QTest::qWait(10);
    // No context at all: the defaults.
    SecondScreenApp bare;
    QVERIFY(!bare.page()->state().showItems);
}

// The customer screen has no navigator of its own: its labels still show the host's text as it
// came, never as markup.
void TestSecondScreenPage::hostTextShownAsItStands()
{
    // The comanda is markup; the check is that it reaches the subtitle as literal text.
    HostEnd host;
    const QString markup = QStringLiteral("<b>12</b>");
    host.readyReply = ValueMap{{"mode", "consumidos"},
                               {"args", ValueMap{{"comanda", markup}, {"mesa", "4"}, {"total", "1,00"}, {"items", ValueList{}}}}};
    SecondScreenApp app(std::make_unique<platform::AppContext>(host.messenger.appEnd(), QString()));
    // Shown at 1280 x 720 so the labels are laid out and filled as on the customer screen.
    app.resize(1280, 720);
    app.show();
    QTRY_COMPARE(app.page()->state().comanda, markup);
    auto *subtitle = app.findChild<QLabel *>(QStringLiteral("subtitle"));
    QVERIFY(subtitle);
    // Plain text format is what makes "<b>12</b>" appear as typed instead of as bold "12". The
    // text is only required to contain it.
    QCOMPARE(subtitle->textFormat(), Qt::PlainText);
    QVERIFY(subtitle->text().contains(markup));
}

void TestSecondScreenPage::layoutAndScreenshot()
{
    // Lets the logo asset load from the source tree. It is reset to empty at the end of the test
    // so the setting does not carry over.
    platform::AppContext::setFallbackAssetsPath(QStringLiteral(QUILLO_SOURCE_ASSETS_DIR));
    SecondScreenPage page(nullptr);
    page.resize(1280, 720);
    page.applyState("consumidos", payload12);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *strip = page.findChild<QWidget *>("strip");
    // The strip keeps its fixed width, and its right edge at width - 1 puts it flush against the
    // page's right side.
    QCOMPARE(strip->width(), SecondScreenPage::stripWidth);
    QCOMPARE(strip->geometry().right(), page.width() - 1);
    QVERIFY(!page.findChild<QLabel *>("logo")->pixmap().isNull());
    // The logo is scaled to 56 px high. A top edge of at least 500 in a 720 px page keeps it in
    // the lower part.
    QCOMPARE(page.findChild<QLabel *>("logo")->pixmap().height(), 56);
    QVERIFY(page.findChild<QLabel *>("logo")->geometry().top() >= 500);
    // The list model holds one row for each of payload12's three items.
    QCOMPARE(page.findChild<QListView *>("items")->model()->rowCount(), 3);
    const QImage shot = page.grab().toImage();
    QVERIFY(shot.save(shotsDir() + "/customer-page-comanda12.png"));
    page.applyState("video", Value());
    // A second screenshot after switching to video mode, for comparison with the comanda one.
    QVERIFY(page.grab().toImage().save(shotsDir() + "/customer-page-video-mode.png"));
    platform::AppContext::setFallbackAssetsPath(QString());
}

QTEST_MAIN(TestSecondScreenPage)
#include "tst_second_screen_page.moc"
