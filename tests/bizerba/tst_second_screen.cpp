// The customer-screen service and settings, through the host's real dispatcher; the items come
// from the store simulator.

#include "bizerba_test_support.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/second_screen_prefs.h"
#include "core/services/second_screen_service.h"
#include "platform/preferences.h"
#include "secondscreen.h"
#include "settings.h"
#include "storesimfixture.h"
#include "win32/filedialog.h"

#include <QElapsedTimer>
#include <QTest>

using engine::Value;
using engine::ValueMap;

namespace {

// Builds one order line with only the fields the payload and the comanda filter read; comanda
// defaults to empty.
std::shared_ptr<const CmdProds> item(const QString &descricao, const QString &qtde, const QString &unidade,
                                     const QString &total, const QString &acrescimo, const QString &comanda = {})
{
    auto p = std::make_shared<CmdProds>();
    p->descricao = descricao;
    p->vlrQtde = qtde;
    p->flgUnidadeVenda = unidade;
    p->vlrTotal = total;
    p->acrescimo = acrescimo;
    p->numComanda = comanda;
    return p;
}

using Recorder = CallRecorder;

struct FixedHost
{
    engine::MethodChannel channel;
    FixedHost(engine::BinaryMessenger *hostEnd, Value answer)
        : channel(hostEnd, BizerbaChannelName)
    {
        // Every method gets the same captured answer, used to feed the settings code replies of
        // the wrong shape.
        channel.setMethodCallHandler([answer](const engine::MethodCall &, engine::MethodReply reply) { reply.success(answer); });
    }
};

// Returns answer whatever the dialog asks; an empty answer stands for no file chosen.
struct Picker : FilePicker
{
    QString answer;
    QString getOpenFileName(QWidget *, const QString &, const QString &) override { return answer; }
};

// Services holding only a customer window, so the host keeps the last payload sent to it and the
// test can read it back.
BizerbaServices withWindow(CustomerWindow *window)
{
    BizerbaServices services;
    services.secondScreen = window;
    return services;
}

} // namespace

class TestSecondScreen : public QObject
{
    Q_OBJECT

    FreshOrder m_order;

private slots:
    void init()
    {
        // Mode on by default because nothing is sent without it; a fresh order per test so no open
        // comanda carries over.
        isBizerba = true;
        m_order.renew();
    }
    void cleanup()
    {
        isBizerba = false;
    }

    void payloadOfTwoItems();
    void payloadReadsNumbersLeniently();
    void noComandaShowsTheVideo();
    void outsideBizerbaModeNothingIsSent();
    void itemsOfAnotherComandaAreNotSent();
    void staleLoadNeverReachesTheHost();
    void prefsLoadSaveAndPick();
    void prefsWrongTypedAnswers();
};

void TestSecondScreen::payloadOfTwoItems()
{
    const RecordList<CmdProds> items{item("A", "1", "UN", "5.00", "0.50"), item("B", "0.350", "KG", "10.50", "1.05")};
    const Value payload = SecondScreenService::payload(12, 4, items);
    // The total adds each item's total and acrescimo, 5.00+0.50+10.50+1.05 = 17.05, shown with a
    // decimal comma; items come newest first, and each line total leaves the acrescimo out.
    const Value expected = ValueMap{
        {"comanda", "12"},
        {"mesa", "4"},
        {"total", "17,05"},
        {"items", engine::ValueList{ValueMap{{"descricao", "B"}, {"qtd", "0.350 KG"}, {"total", "10,50"}},
                                    ValueMap{{"descricao", "A"}, {"qtd", "1 UN"}, {"total", "5,00"}}}},
    };
    QCOMPARE(payload, expected);
    // Keys in the order the page and the host expect.
    QCOMPARE(payload.toMap().at(0).first, Value("comanda"));
    QCOMPARE(payload.toMap().at(3).first, Value("items"));
    // With no items the total is still sent, as 0,00.
    QCOMPARE(Value(SecondScreenService::payload(3, 0, {})).find("total"), Value("0,00"));
}

void TestSecondScreen::payloadReadsNumbersLeniently()
{
    const RecordList<CmdProds> items{item("A", "x", "UN", "5.00", "abc"), item("B", "2.5", "UN", "", "")};
    const Value payload = SecondScreenService::payload(1, 0, items);
    // Unreadable numbers count as 0: A gives 5.00 + 0 and B gives 0 + 0, for a total of 5,00.
    QCOMPARE(payload.find("total"), Value("5,00"));
    const engine::ValueList list = payload.find("items").toList();
    // The list is reversed, so index 0 is B: quantity 2.5 in UN shows as 3, A's "x" shows as 0,
    // and B's empty total as 0,00.
    QCOMPARE(list.at(0).find("qtd").toString(), QStringLiteral("3 UN"));
    QCOMPARE(list.at(1).find("qtd").toString(), QStringLiteral("0 UN"));
    QCOMPARE(list.at(0).find("total"), Value("0,00"));
}

void TestSecondScreen::noComandaShowsTheVideo()
{
    HostFixture host;
    Recorder recorder(host.messenger.hostEnd());
    // No comanda is open, so both calls fall back to the video, even the one given items.
    platform::waitFor(SecondScreenService::showConsumidos({item("A", "1", "UN", "1", "0")}));
    platform::waitFor(SecondScreenService::showConsumidosForCurrentCmd());
    QCOMPARE(recorder.methods(), (QStringList{"secondScreenVideo", "secondScreenVideo"}));
    // The host has no customer window: not-implemented is ignored with a line.
    platform::ConsoleCapture console;
    platform::waitFor(SecondScreenService::showVideo());
    QVERIFY(console.anyContains(QStringLiteral("[SecondScreen] secondScreenVideo: NotImplementedError")));
}

void TestSecondScreen::outsideBizerbaModeNothingIsSent()
{
    HostFixture host;
    Recorder recorder(host.messenger.hostEnd());
    // Turned off after init turned it on: with the mode off, neither the items nor the video reach
    // the host.
    isBizerba = false;
    OrderState::current().openComanda(12, 0, 0, QString());
    platform::waitFor(SecondScreenService::showConsumidos({item("A", "1", "UN", "1", "0", "12")}));
    platform::waitFor(SecondScreenService::showVideo());
    QVERIFY(recorder.calls.isEmpty());
}

void TestSecondScreen::itemsOfAnotherComandaAreNotSent()
{
    CustomerWindow window{QString()};
    HostFixture host(withWindow(&window));
    Recorder recorder(host.messenger.hostEnd());
    OrderState::current().openComanda(27, 3, 0, QString());
    // Comanda 27 is open, so a call holding only items of comanda 12 sends nothing.
    platform::waitFor(SecondScreenService::showConsumidos({item("A", "1", "UN", "1", "0", "12")}));
    QVERIFY(recorder.calls.isEmpty());
    // One item of comanda 27 is enough for a single secondScreenConsumidos call.
    platform::waitFor(SecondScreenService::showConsumidos({item("A", "1", "UN", "1", "0", "27"), item("B", "1", "UN", "1", "0", "")}));
    QCOMPARE(recorder.methods(), QStringList{"secondScreenConsumidos"});
    // The host keeps the payload for the page.
    const Value args = window.ReadyReply().find("args");
    QCOMPARE(args.find("comanda"), Value("27"));
    QCOMPARE(args.find("mesa"), Value("3"));
    QCOMPARE(window.ReadyReply().find("mode"), Value("consumidos"));
}

void TestSecondScreen::staleLoadNeverReachesTheHost()
{
    StoreSimFixture sim;
    QVERIFY(sim.start());
    QTemporaryDir support;
    // A temporary support folder and no store credentials, so preferences are reloaded from a
    // clean folder.
    qputenv("QUILLO_APP_SUPPORT_DIR", support.path().toUtf8());
    qunsetenv("QUILLO_STORE_CREDENTIALS");
    platform::Preferences::instance().reload();
    HostConfig::hostname = sim.address();
    HostConfig::banco = QStringLiteral("T");

    CustomerWindow window{QString()};
    HostFixture host(withWindow(&window));
    Recorder recorder(host.messenger.hostEnd());

    StoreSimFault slow;
    // The store's item query is delayed by 400 ms so the first load is still pending when the
    // comanda changes.
    slow.delayMs = 400;
    QVERIFY(sim.setFault(QStringLiteral("func_MostrarComandasItens"), slow));
    OrderState::current().openComanda(12, 0, 0, QString());
    bool done = false;
    // The first load is started but not awaited; the wrapper coroutine sets done once it finishes.
    auto first = SecondScreenService::showConsumidosForCurrentCmd();
    auto waiting = [](QCoro::Task<> task, bool *flag) -> QCoro::Task<> {
        co_await std::move(task);
        *flag = true;
    }(std::move(first), &done);
    // Another comanda is opened while comanda 12's items are on their way.
    OrderState::current().openComanda(27, 0, 0, QString());
    QElapsedTimer spent;
    spent.start();
    // The load for comanda 27 is awaited while the load for comanda 12 is still in flight.
    platform::waitFor(SecondScreenService::showConsumidosForCurrentCmd());
    // Waits up to 10 s for the stale load to finish before its effect is checked.
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(spent.elapsed() >= 400); // the loads really were slow

    // Only one call: the items of comanda 12 arrived after 27 was open and were never sent.
    QCOMPARE(recorder.methods(), QStringList{"secondScreenConsumidos"});
    const Value args = recorder.calls.first().arguments.find("args");
    QCOMPARE(args.find("comanda"), Value("27"));
    // The total and first item come from the simulator's data for comanda 27.
    QCOMPARE(args.find("total"), Value("87,48"));
    QCOMPARE(args.find("items").toList().first().find("descricao"), Value("SUCO DE UVA 1L"));
    QCOMPARE(window.ReadyReply().find("args").find("comanda"), Value("27"));
}

void TestSecondScreen::prefsLoadSaveAndPick()
{
    CustomerWindow window{QString()};
    HostFixture host(withWindow(&window));
    Recorder recorder(host.messenger.hostEnd());

    SecondScreenPrefs prefs = platform::waitFor(SecondScreenPrefs::load());
    QVERIFY(!prefs.enabled);
    QCOMPARE(prefs.video, QString());
    QVERIFY(prefs.monitors.isEmpty()); // one screen: nothing but the primary one

    prefs.enabled = true;
    prefs.monitor = QStringLiteral("DISPLAY2");
    prefs.video = QStringLiteral("/videos/a.mp4");
    platform::waitFor(prefs.save());
    // mid(1) skips the load's own call; save sends the config first, then applies it.
    QCOMPARE(recorder.methods().mid(1), (QStringList{"secondScreenSetConfig", "secondScreenApply"}));
    const ValueMap sent = recorder.calls.at(1).arguments.toMap();
    // Keys are sent in a fixed order: enabled, monitor, video.
    QCOMPARE(sent.at(0).first, Value("enabled"));
    QCOMPARE(sent.at(1).first, Value("monitor"));
    QCOMPARE(sent.at(2).first, Value("video"));
    // enabled is also written to the local SecondScreen setting, as 1.
    QCOMPARE(ReadSettingDword(QStringLiteral("SecondScreen"), 0), 1);

    const SecondScreenPrefs again = platform::waitFor(SecondScreenPrefs::load());
    QVERIFY(again.enabled);
    QCOMPARE(again.monitor, QStringLiteral("DISPLAY2"));
    QCOMPARE(again.video, QStringLiteral("/videos/a.mp4"));

    Picker picker;
    SetFilePicker(&picker);
    // An empty picker answer reads as no choice.
    QCOMPARE(platform::waitFor(SecondScreenPrefs::pickVideo()), std::nullopt);
    picker.answer = QStringLiteral("/videos/b.mp4");
    QCOMPARE(platform::waitFor(SecondScreenPrefs::pickVideo()), std::optional<QString>(picker.answer));
    // The picker is a local, so it is unregistered before it goes out of scope.
    SetFilePicker(nullptr);
}

void TestSecondScreen::prefsWrongTypedAnswers()
{
    SupportFolder folder;
    engine::InProcessMessenger messenger;
    platform::AppContext context(messenger.appEnd(), QString());
    context.makeMainEngine();
    {
        // A list where a map is expected gives all defaults, and pickVideo gives nullopt.
        FixedHost host(messenger.hostEnd(), engine::ValueList{1, 2});
        const SecondScreenPrefs prefs = platform::waitFor(SecondScreenPrefs::load());
        QVERIFY(!prefs.enabled && prefs.monitor.isEmpty() && prefs.monitors.isEmpty());
        QCOMPARE(platform::waitFor(SecondScreenPrefs::pickVideo()), std::nullopt);
    }
    {
        // Each field is taken only when its type fits: the string "true" and the number 3 fall
        // back to defaults, "x" is skipped, and a monitor whose name is a number is kept with an
        // empty id.
        FixedHost host(messenger.hostEnd(), ValueMap{{"enabled", "true"}, {"monitor", 3}, {"video", "v.mp4"},
                                                     {"monitors", engine::ValueList{"x", ValueMap{{"id", "D2"}, {"name", "Monitor 2"}}, ValueMap{{"name", 5}}}}});
        const SecondScreenPrefs prefs = platform::waitFor(SecondScreenPrefs::load());
        QVERIFY(!prefs.enabled);
        QCOMPARE(prefs.monitor, QString());
        QCOMPARE(prefs.video, QStringLiteral("v.mp4"));
        QCOMPARE(prefs.monitors.size(), 2);
        QCOMPARE(prefs.monitors[0].id, QStringLiteral("D2"));
        QCOMPARE(prefs.monitors[1].id, QString());
    }
    // No host: the defaults, and apply carries on.
    MissingHostFixture missing;
    QVERIFY(!platform::waitFor(SecondScreenPrefs::load()).enabled);
    // apply carries on without a host, but save passes NotImplementedError to its caller.
    QCOMPARE(failureOf(SecondScreenPrefs::apply()), QString());
    QCOMPARE(failureOf(SecondScreenPrefs().save()), QStringLiteral("NotImplementedError"));
}

QTEST_MAIN(TestSecondScreen)
#include "tst_second_screen.moc"
