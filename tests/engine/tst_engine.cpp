// The engine with a real application library: entry points, the view, calls in both directions,
// one load per process, and readable failures.

#include "valueprinter.h"

#include <engine/applibrary.h>
#include <engine/engine.h>
#include <engine/methodchannel.h>
#include <engine/project.h>
#include <engine/viewcontroller.h>

#include <QCoroTask>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <optional>
#include <memory>
#include <optional>

using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodReply;
using engine::MethodResult;
using engine::Project;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using engine::ViewController;

namespace {

// Builds a project whose library is the test application built alongside these tests. The default
// second argument contains a space, so the context check can confirm that arguments reach the
// entry unsplit.
Project testProject(const QString &entryPoint = QStringLiteral("main"),
                    const QStringList &arguments = {QStringLiteral("--x"), QStringLiteral("b c")})
{
    Project project;
    project.assetsPath = QStringLiteral("/srv/quillo/data/assets");
    project.libraryPath = QStringLiteral(TESTAPP_PATH);
    project.entryPoint = entryPoint;
    project.entryArguments = arguments;
    return project;
}

// Calls the application side and waits for the answer without blocking the event loop.
std::optional<MethodResult> callApp(const ViewController &controller, const QString &method,
                                    const Value &arguments = {})
{
    // The slot lives in a shared_ptr because the continuation can still fire after callApp has
    // given up and returned. A captured local would dangle by then.
    auto result = std::make_shared<std::optional<MethodResult>>();
    // The channel is a temporary destroyed at the end of this statement. The answer still arrives
    // through the task's continuation.
    MethodChannel(controller.hostMessenger(), QStringLiteral("testapp"))
        .invokeMethod(method, arguments)
        .then([result](MethodResult value) { *result = std::move(value); });
    // qWaitFor spins the event loop, so the queued delivery to the application and its queued
    // reply can both run. After 5000 ms nullopt means no answer came at all, which is distinct
    // from an error answer.
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 5000))
        return std::nullopt;
    return *result;
}

} // namespace

// Nearly every slot builds its own ViewController. Only the test library's static entry counter
// carries over from one slot to the next, because the library stays loaded.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void projectFromDataFolder();
    void entryPointFillsTheView();
    void entryPointGetsItsContext();
    void appAnswers_data();
    void appAnswers();
    void callFromAppAnsweredByHost();
    void libraryIsLoadedOncePerProcess();
    void otherEntryPoint();
    void failures_data();
    void failures();
    void shutdownWithACallInFlight();
    void firstFrame_data();
    void firstFrame();
    void firstFrameCallbackGoesWithTheEngine();
};

void TestEngine::projectFromDataFolder()
{
    // The assets and library paths are derived under the folder's data subdirectory, the entry
    // point defaults to main, and the arguments pass through as given. The third parameter,
    // checked below, overrides the entry point.
    const Project project = Project::fromDataFolder("/opt/quillo", {"-a", "b"});
    QCOMPARE(project.assetsPath, QStringLiteral("/opt/quillo/data/assets"));
    QCOMPARE(project.libraryPath, QStringLiteral("/opt/quillo/data/libapp.so"));
    QCOMPARE(project.entryPoint, QStringLiteral("main"));
    QCOMPARE(project.entryArguments, QStringList({"-a", "b"}));
    QCOMPARE(Project::fromDataFolder("/opt/quillo", {}, "secondScreenMain").entryPoint,
             QStringLiteral("secondScreenMain"));
}

void TestEngine::entryPointFillsTheView()
{
    const ViewController controller(640, 480, testProject());
    // QVERIFY2 prints errorString, so a load failure shows its cause instead of a bare null.
    QVERIFY2(controller.engine(), qPrintable(controller.errorString()));
    QWidget *view = controller.view();
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(640, 480));
    QVERIFY(view->layout());
    // Zero margins and exactly one item: the test application's main adds a single label to the
    // view's existing layout. A second item would mean the entry ran twice into the same view.
    QCOMPARE(view->layout()->contentsMargins(), QMargins());
    QCOMPARE(view->layout()->count(), 1);
    auto *label = qobject_cast<QLabel *>(view->layout()->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("testapp"));
    // Both accessors yield the same messenger, so channels opened through either one reach the
    // same application.
    QCOMPARE(controller.hostMessenger(), controller.engine()->hostMessenger());
}

void TestEngine::entryPointGetsItsContext()
{
    const ViewController controller(10, 10, testProject());
    QVERIFY(controller.engine());
    // The "context" answer is the map main built at entry: the arguments as a list, with "b c"
    // kept whole, and the assets path.
    const std::optional<MethodResult> context = callApp(controller, "context");
    QVERIFY(context);
    QVERIFY(context->isSuccess());
    QCOMPARE(context->value().find("arguments"), Value(ValueList{"--x", "b c"}));
    QCOMPARE(context->value().find("assets"), Value("/srv/quillo/data/assets"));
}

void TestEngine::appAnswers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Value>("arguments");
    QTest::addColumn<MethodResult>("expected");

    // A nested map with a numeric-looking string key checks that keys and nesting survive the
    // round trip to the application and back.
    const Value payload(ValueMap{{"fields", ValueMap{{"10", "P"}}}, {"qrField", 3}});
    QTest::newRow("echo") << "echo" << payload << MethodResult::success(payload);
    QTest::newRow("error") << "fail" << Value(9)
                           << MethodResult::error("bad", QStringLiteral("mensagem ruim"), 9);
    // "drop" returns without answering, and the caller still hears not-implemented. "ECHO" shows
    // that method names match case-sensitively.
    QTest::newRow("dropped") << "drop" << Value() << MethodResult::notImplemented();
    QTest::newRow("unknown method") << "ECHO" << Value() << MethodResult::notImplemented();
}

void TestEngine::appAnswers()
{
    QFETCH(QString, method);
    QFETCH(Value, arguments);
    QFETCH(MethodResult, expected);
    const ViewController controller(10, 10, testProject());
    QVERIFY(controller.engine());
    const std::optional<MethodResult> result = callApp(controller, method, arguments);
    QVERIFY(result);
    QCOMPARE(*result, expected);
}

void TestEngine::callFromAppAnsweredByHost()
{
    // host -> app "askHost" -> host "double" -> back to the app -> back to the host
    const ViewController controller(10, 10, testProject());
    QVERIFY(controller.engine());
    QList<MethodCall> seen;
    // The registration outlives this temporary channel object, as the assertions below show. seen
    // is captured by reference and filled on the event loop.
    MethodChannel(controller.hostMessenger(), "testhost").setMethodCallHandler([&](const MethodCall &call, MethodReply reply) {
        seen.append(call);
        reply.success(call.arguments.toInt32() * 2);
    });

    // Traced: the host sends 21 to askHost, the application's coroutine invokes "double" on
    // testhost, the handler answers 42, and the application replies with a map of kind, value and
    // code.
    const std::optional<MethodResult> result = callApp(controller, "askHost", 21);
    QVERIFY(result);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().method, QStringLiteral("double"));
    QCOMPARE(seen.first().arguments, Value(21));
    QVERIFY(result->isSuccess());
    QCOMPARE(result->value().find("kind"), Value(int(MethodResult::Kind::Success)));
    QCOMPARE(result->value().find("value"), Value(42));

    // Without a host handler the app sees not-implemented.
    MethodChannel(controller.hostMessenger(), "testhost").setMethodCallHandler({});
    const std::optional<MethodResult> unanswered = callApp(controller, "askHost", 1);
    QVERIFY(unanswered);
    QCOMPARE(unanswered->value().find("kind"), Value(int(MethodResult::Kind::NotImplemented)));
}

void TestEngine::libraryIsLoadedOncePerProcess()
{
    auto first = std::make_unique<ViewController>(10, 10, testProject());
    QVERIFY(first->engine());
    // Read after the first engine exists, so it is a baseline whether or not an earlier slot
    // already loaded the library.
    const int loads = engine::loadedLibraryCount();
    const std::optional<MethodResult> before = callApp(*first, "entries");
    QVERIFY(before);
    const int entries = before->value().toInt32();
    // At least 1, not exactly 1, because earlier slots in this process have already run main and
    // raised the counter.
    QVERIFY(entries >= 1);

    // A second engine at the same time shares the library and its static state.
    auto second = std::make_unique<ViewController>(10, 10, testProject());
    QVERIFY(second->engine());
    QCOMPARE(engine::loadedLibraryCount(), loads);
    // Both engines see entries + 1, since the counter is a single static in the one loaded
    // library.
    QCOMPARE(callApp(*first, "entries")->value(), Value(entries + 1));
    QCOMPARE(callApp(*second, "entries")->value(), Value(entries + 1));

    // Ending every engine keeps the library loaded: its state survives into the next engine.
    first.reset();
    second.reset();
    const ViewController third(10, 10, testProject());
    QVERIFY(third.engine());
    // entries + 2 proves that the counter survived both engines going away, so the library was not
    // unloaded between them.
    QCOMPARE(callApp(third, "entries")->value(), Value(entries + 2));
    QCOMPARE(engine::loadedLibraryCount(), loads);
}

void TestEngine::otherEntryPoint()
{
    // With no arguments secondScreenMain returns 0, so the engine starts. Any argument would make
    // it return 2 and fail.
    const ViewController controller(10, 10, testProject("secondScreenMain", {}));
    QVERIFY2(controller.engine(), qPrintable(controller.errorString()));
    // That entry registers no channel.
    const std::optional<MethodResult> result = callApp(controller, "entries");
    QVERIFY(result);
    QVERIFY(result->isNotImplemented());
}

void TestEngine::failures_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("entryPoint");
    QTest::addColumn<QString>("errorFragment");

    // The rows cover a missing file, a file that is not a loadable library (the application's
    // source), a missing exported symbol, and an entry that returns nonzero. Each fragment is
    // matched with contains.
    QTest::newRow("missing library") << "/nonexistent/data/libapp.so" << "main"
                                     << "não encontrada: /nonexistent/data/libapp.so";
    QTest::newRow("not a library") << QStringLiteral(TESTAPP_SOURCE) << "main" << "Não foi possível carregar";
    // The fragment shows the symbol looked up: the entry name behind a fixed prefix, matching the
    // test library's exported functions.
    QTest::newRow("missing entry point") << QStringLiteral(TESTAPP_PATH) << "absent"
                                         << "\"absent\" (quillo_entry_absent) ausente";
    // quillo_entry_failing returns 7, and the message must carry that code.
    QTest::newRow("entry point fails") << QStringLiteral(TESTAPP_PATH) << "failing" << "código 7";
}

void TestEngine::failures()
{
    QFETCH(QString, library);
    QFETCH(QString, entryPoint);
    QFETCH(QString, errorFragment);
    Project project = testProject(entryPoint);
    project.libraryPath = library;
    const ViewController controller(10, 10, project);
    // On any failure the engine, the view and the messenger are all null. Only errorString has
    // content.
    QVERIFY(!controller.engine());
    QVERIFY(!controller.view());
    QVERIFY(!controller.hostMessenger());
    QVERIFY2(controller.errorString().contains(errorFragment), qPrintable(controller.errorString()));
}

void TestEngine::shutdownWithACallInFlight()
{
    // Held in a unique_ptr so the controller can be destroyed while the call is still queued.
    auto controller = std::make_unique<ViewController>(10, 10, testProject());
    QVERIFY(controller->engine());
    // The call is dropped with the engine; it must still complete (with an error), later on the
    // event loop, or its coroutine frame is never freed.
    std::optional<MethodResult> result;
    MethodChannel(controller->hostMessenger(), "testapp").invokeMethod("echo", 1).then([&](MethodResult r) {
        result = r;
    });
    // The controller is destroyed before the event loop has delivered the echo.
    controller.reset();
    // The result must not be set synchronously during the teardown itself.
    QVERIFY(!result.has_value());
    QTRY_VERIFY(result.has_value());
    // The late completion is a channel-closed result, not the echo.
    QVERIFY(result->isChannelClosed());
}

void TestEngine::firstFrame_data()
{
    QTest::addColumn<int>("holds");
    QTest::newRow("nothing held: due when the entry returns") << 0;
    QTest::newRow("held once") << 1;
    QTest::newRow("held twice: due at the second release") << 2;
}

// The host's next-frame callback runs once, from the event loop, when the entry has returned and
// every hold of the application is released; releases beyond the holds change nothing.
void TestEngine::firstFrame()
{
    QFETCH(int, holds);
    // The argument hold=N makes main call hold() N times on the first frame before it returns.
    ViewController controller(10, 10, testProject(QStringLiteral("main"), {QStringLiteral("hold=%1").arg(holds)}));
    QVERIFY(controller.engine());
    // The frame is due right after construction only when nothing was held, because the entry has
    // already returned.
    QCOMPARE(controller.engine()->firstFrameDue(), holds == 0);
    int calls = 0;
    controller.SetNextFrameCallback([&] { ++calls; });
    // Setting the callback never runs it synchronously, even when the frame is already due.
    QCOMPARE(calls, 0);
    for (int i = 0; i < holds; ++i) {
        // The short wait gives a wrongly early callback a chance to fire while holds remain.
        QTest::qWait(10);
        QCOMPARE(calls, 0);
        // releaseFrame makes the application call release() once.
        QVERIFY(callApp(controller, QStringLiteral("releaseFrame")));
    }
    // With 0 holds this fires from the event loop without any release. Otherwise it fires after
    // the last release.
    QTRY_COMPARE(calls, 1);
    // An extra release beyond the holds must not trigger the callback again.
    QVERIFY(callApp(controller, QStringLiteral("releaseFrame")));
    QTest::qWait(10);
    QCOMPARE(calls, 1);
    // A callback set once the frame is due runs on the next turn.
    controller.SetNextFrameCallback([&] { calls += 10; });
    // The second callback adds 10 to the one earlier call: 1 + 10 = 11.
    QTRY_COMPARE(calls, 11);
}

// A callback still waiting when the engine goes is dropped with it.
void TestEngine::firstFrameCallbackGoesWithTheEngine()
{
    bool called = false;
    {
        // The frame is due at once here, but the callback is queued for the event loop, which
        // never turns before the scope ends.
        ViewController controller(10, 10, testProject());
        controller.SetNextFrameCallback([&] { called = true; });
    }
    // Gives any leftover queued callback a chance to run.
    QTest::qWait(10);
    QVERIFY(!called);
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
