// Method channels over the in-process messenger: queued delivery, the three answers, a host that
// finds the window painted when it is called, and calls that go wrong (no handler, dropped or
// double answers, broken bytes, an engine gone meanwhile).

#include "valueprinter.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>
#include <engine/standardcodec.h>

#include <QCoroTask>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <stdexcept>

using engine::InProcessMessenger;
using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodReply;
using engine::MethodResult;
using engine::StandardCodec;
using engine::Value;
using engine::ValueMap;

namespace {

// Collects the result of a task as it completes, without blocking.
struct Pending
{
    // The slot is shared, so copies of Pending and code that grabs result directly see the same
    // value.
    std::shared_ptr<std::optional<MethodResult>> result = std::make_shared<std::optional<MethodResult>>();

    explicit Pending(QCoro::Task<MethodResult> task)
    {
        // The lambda owns its own copy of the pointer, so the slot outlives this Pending for as
        // long as the continuation needs it.
        task.then([result = result](MethodResult value) { *result = std::move(value); });
    }

    bool wait() const
    {
        // Spins the event loop for up to 5 s and returns false on timeout.
        return QTest::qWaitFor([this] { return result->has_value(); }, 5000);
    }
    // Only valid after wait() returned true, since it dereferences the optional.
    const MethodResult &get() const { return **result; }
};

} // namespace

// Each slot builds its own InProcessMessenger, so no handler or queued message leaks between
// cases.
class TestMethodChannel : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void deliveryIsQueuedBothWays();
    void theHostIsCalledOnceTheWindowShowsWhatChanged();
    void bothDirectionsAndNestedCalls();
    void secondAnswerIsIgnored();
    void malformedCallIsAnsweredWithAnError();
    void handlerCanBeRemoved();
    void rawMessagesWithoutHandlerGetEmptyReply();
    void replyAfterShutdownIsDropped();
    void queuedDeliveryAfterShutdownIsDropped();
    void callsInFlightAtShutdownCompleteWithAnError_data();
    void callsInFlightAtShutdownCompleteWithAnError();
};

void TestMethodChannel::answers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<MethodResult>("expected");

    // The expected value equals the arguments that answers() sends, because echo returns them
    // unchanged.
    QTest::newRow("success") << "echo" << MethodResult::success(ValueMap{{"peso", "0.150"}});
    QTest::newRow("error") << "fail"
                           << MethodResult::error("scale", QStringLiteral("Balança desconectada"), 3);
    // An error given only a code must compare equal to the result the caller decodes.
    QTest::newRow("error without message") << "failBare" << MethodResult::error("mode");
    QTest::newRow("not implemented") << "Echo" << MethodResult::notImplemented();
    // A dropped reply and a throwing handler both reach the caller as not-implemented. The throw
    // is caught and logged as a warning.
    QTest::newRow("dropped reply") << "drop" << MethodResult::notImplemented();
    QTest::newRow("handler throws") << "throw" << MethodResult::notImplemented();
}

void TestMethodChannel::answers()
{
    QFETCH(QString, method);
    QFETCH(MethodResult, expected);

    InProcessMessenger messenger;
    MethodChannel hostSide(messenger.hostEnd(), "bizerba");
    hostSide.setMethodCallHandler([](const MethodCall &call, MethodReply reply) {
        if (call.method == "echo")
            reply.success(call.arguments);
        else if (call.method == "fail")
            reply.error("scale", QStringLiteral("Balança desconectada"), 3);
        else if (call.method == "failBare")
            reply.error("mode");
        else if (call.method == "throw")
            throw std::runtime_error("handler failed");
        else if (call.method != "drop")
            reply.notImplemented();
    });

    // ignoreMessage has to be registered before the warning is emitted. The throw happens later,
    // on the event loop.
    if (method == "throw")
        QTest::ignoreMessage(QtWarningMsg, "[Messenger] message handler threw: handler failed");
    MethodChannel appSide(messenger.appEnd(), "bizerba");
    // Every row sends the same arguments; only echo uses them.
    const Pending pending(appSide.invokeMethod(method, ValueMap{{"peso", "0.150"}}));
    QVERIFY(pending.wait());
    QCOMPARE(pending.get(), expected);
}

void TestMethodChannel::deliveryIsQueuedBothWays()
{
    InProcessMessenger messenger;
    bool handled = false;
    bool resultInsideHandler = false;
    std::shared_ptr<std::optional<MethodResult>> result;
    MethodChannel(messenger.hostEnd(), "c").setMethodCallHandler([&](const MethodCall &, MethodReply reply) {
        handled = true;
        reply.success(1);
        // Records whether the reply had already reached the caller while the handler was still
        // running.
        resultInsideHandler = result && result->has_value();
    });

    const Pending pending(MethodChannel(messenger.appEnd(), "c").invokeMethod("x"));
    // Assigned after invokeMethod returns but before delivery. Because delivery is queued, the
    // handler sees this pointer.
    result = pending.result;
    QVERIFY(!handled); // not inside invokeMethod
    QVERIFY(pending.wait());
    QVERIFY(handled);
    // success() inside the handler only queues the answer and does not complete the caller's task
    // on the spot.
    QVERIFY(!resultInsideHandler); // nor is the reply delivered inside the handler
    QCOMPARE(pending.get(), MethodResult::success(1));
}

// The host answers on the one thread and may hold it (a scale's claim): what the application
// changed just before it called is laid out and painted first. Here a text inside a box grows
// to more lines, which grows the box and moves what lies under it, two layouts apart.
void TestMethodChannel::theHostIsCalledOnceTheWindowShowsWhatChanged()
{
    // What the window shows: the frame last painted into it, not a fresh rendering.
    const auto shown = [](QWidget *w) { return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    // A white-filled box holds a word-wrapped label, so longer text adds lines and grows the box.
    // The label below it then moves down, and the stretch keeps the extra space at the bottom.
    QWidget window;
    window.resize(240, 200);
    auto *column = new QVBoxLayout(&window);
    auto *box = new QWidget;
    box->setAutoFillBackground(true);
    box->setPalette(QPalette(Qt::white));
    auto *lines = new QVBoxLayout(box);
    auto *step = new QLabel(QStringLiteral("Baixando dados"));
    step->setWordWrap(true);
    lines->addWidget(step);
    column->addWidget(box);
    column->addWidget(new QLabel(QStringLiteral("Versão 1.0")));
    column->addStretch(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Exposure plus 50 ms lets the first frame be painted before anything changes.
    QTest::qWait(50);

    InProcessMessenger messenger;
    QImage atTheCall;
    MethodChannel(messenger.hostEnd(), "bizerba").setMethodCallHandler([&](const MethodCall &, MethodReply reply) {
        // The grab inside the handler captures the frame on screen at the moment the host is
        // reached.
        atTheCall = shown(&window);
        reply.success(Value());
    });
    // The text changes just before the call, with no event processing in between. Layout and
    // painting must have caught up before the handler runs.
    step->setText(QStringLiteral("Conectando balança: a balança pode levar alguns segundos para responder"));
    const Pending pending(MethodChannel(messenger.appEnd(), "bizerba").invokeMethod("scaleConnect"));
    QVERIFY(pending.wait());
    // Once everything settles, the frame grabbed at the call must equal the final one. An old,
    // shorter box would differ.
    QTest::qWait(50);
    QVERIFY(!atTheCall.isNull());
    QCOMPARE(atTheCall, shown(&window)); // the frame the window settles on
}

void TestMethodChannel::bothDirectionsAndNestedCalls()
{
    // The host asks the app, which asks the host before it answers.
    InProcessMessenger messenger;
    MethodChannel(messenger.hostEnd(), "host").setMethodCallHandler([](const MethodCall &call, MethodReply reply) {
        reply.success(call.arguments.toInt32() * 2);
    });
    // The reply is copied into the coroutine, so the answer is sent after the handler has
    // returned, once the host answers.
    auto ask = [](MethodChannel host, Value argument, MethodReply reply) -> QCoro::Task<> {
        const MethodResult doubled = co_await host.invokeMethod("double", argument);
        reply.success(doubled.value().toInt32() + 1);
    };
    engine::BinaryMessenger *appEnd = messenger.appEnd();
    MethodChannel(appEnd, "app").setMethodCallHandler([appEnd, ask](const MethodCall &call, MethodReply reply) {
        ask(MethodChannel(appEnd, "host"), call.arguments, reply);
    });

    const Pending pending(MethodChannel(messenger.hostEnd(), "app").invokeMethod("compute", 20));
    QVERIFY(pending.wait());
    // Traced: 20 doubled by the host is 40, plus 1 in the application gives 41.
    QCOMPARE(pending.get(), MethodResult::success(41));
}

void TestMethodChannel::secondAnswerIsIgnored()
{
    InProcessMessenger messenger;
    MethodChannel(messenger.hostEnd(), "c").setMethodCallHandler([](const MethodCall &, MethodReply reply) {
        reply.success("first");
        // Registered inside the handler, just before the second answer that emits the warning.
        QTest::ignoreMessage(QtWarningMsg, "[MethodChannel] a call was answered twice; the second answer is dropped");
        reply.error("late");
        // The first answer stays recorded, and the caller receives only that one.
        QVERIFY(reply.isAnswered());
    });
    const Pending pending(MethodChannel(messenger.appEnd(), "c").invokeMethod("x"));
    QVERIFY(pending.wait());
    QCOMPARE(pending.get(), MethodResult::success("first"));
}

void TestMethodChannel::malformedCallIsAnsweredWithAnError()
{
    InProcessMessenger messenger;
    bool reached = false;
    MethodChannel(messenger.hostEnd(), "bizerba").setMethodCallHandler([&](const MethodCall &, MethodReply reply) {
        reached = true;
        reply.success();
    });

    std::optional<QByteArray> reply;
    // A regex on the prefix, since the rest of the warning text is not pinned here.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[MethodChannel\\] bizerba malformed call"));
    // Raw bytes go straight to the messenger and bypass the call encoding. The channel fails to
    // decode them and replies before any handler runs.
    messenger.appEnd()->send("bizerba", QByteArray::fromHex("0709"), [&](const QByteArray &bytes) { reply = bytes; });
    QTRY_VERIFY(reply.has_value());
    QVERIFY(!reached);
    const MethodResult result = StandardCodec::decodeReply(*reply);
    QVERIFY(result.isError());
    // The error envelope carries the channel's own code for malformed calls.
    QCOMPARE(result.errorCode(), MethodChannel::MalformedCallCode);
}

void TestMethodChannel::handlerCanBeRemoved()
{
    InProcessMessenger messenger;
    MethodChannel host(messenger.hostEnd(), "c");
    host.setMethodCallHandler([](const MethodCall &, MethodReply reply) { reply.success(); });
    // An empty handler removes the earlier one, so the caller gets not-implemented.
    host.setMethodCallHandler({});
    const Pending pending(MethodChannel(messenger.appEnd(), "c").invokeMethod("x"));
    QVERIFY(pending.wait());
    QVERIFY(pending.get().isNotImplemented());
}

void TestMethodChannel::rawMessagesWithoutHandlerGetEmptyReply()
{
    InProcessMessenger messenger;
    std::optional<QByteArray> reply;
    messenger.hostEnd()->send("nobody", "abc", [&](const QByteArray &bytes) { reply = bytes; });
    // Even with no handler, the empty reply comes later from the event loop, not inside send.
    QVERIFY(!reply.has_value());
    QTRY_VERIFY(reply.has_value());
    QVERIFY(reply->isEmpty());
}

void TestMethodChannel::replyAfterShutdownIsDropped()
{
    auto messenger = std::make_unique<InProcessMessenger>();
    std::optional<MethodReply> kept;
    MethodChannel(messenger->hostEnd(), "c").setMethodCallHandler([&](const MethodCall &, MethodReply reply) {
        // A copy of the reply is kept past the handler, so the call stays unanswered.
        kept = reply;
    });
    bool replied = false;
    messenger->appEnd()->send("c", StandardCodec::encodeMethodCall({"x", {}}), [&](const QByteArray &) { replied = true; });
    QTRY_VERIFY(kept.has_value());

    messenger.reset();
    // The answer comes after the messenger is gone. Resetting kept releases the last copy, and
    // processEvents flushes anything queued.
    kept->success("too late");
    kept.reset();
    QCoreApplication::processEvents();
    QVERIFY(!replied);
}

void TestMethodChannel::queuedDeliveryAfterShutdownIsDropped()
{
    auto messenger = std::make_unique<InProcessMessenger>();
    bool handled = false;
    bool replied = false;
    MethodChannel(messenger->hostEnd(), "c").setMethodCallHandler([&](const MethodCall &, MethodReply reply) {
        handled = true;
        reply.success();
    });
    messenger->appEnd()->send("c", StandardCodec::encodeMethodCall({"x", {}}), [&](const QByteArray &) { replied = true; });
    // The delivery was only queued, so destroying the messenger before the event loop turns means
    // neither the handler nor the reply callback runs.
    messenger.reset();
    QCoreApplication::processEvents();
    QVERIFY(!handled);
    QVERIFY(!replied);
}

void TestMethodChannel::callsInFlightAtShutdownCompleteWithAnError_data()
{
    QTest::addColumn<bool>("delivered");
    // Still queued towards the other end, or delivered and held unanswered by its handler.
    QTest::newRow("queued") << false;
    QTest::newRow("held by the handler") << true;
}

void TestMethodChannel::callsInFlightAtShutdownCompleteWithAnError()
{
    // The customer window's engine goes away with a call of its page still open: the caller must
    // hear of it, or its coroutine frame waits (and leaks) for good.
    QFETCH(bool, delivered);
    // Held in a unique_ptr so it can be destroyed with the call either queued or held.
    auto messenger = std::make_unique<InProcessMessenger>();
    std::optional<MethodReply> kept;
    MethodChannel(messenger->hostEnd(), "second_screen").setMethodCallHandler([&](const MethodCall &, MethodReply reply) {
        kept = reply;
    });
    bool after = false;
    // after is set only once the coroutine resumes from the await, which shows when completion
    // actually happens.
    auto call = [](MethodChannel channel, bool *after) -> QCoro::Task<MethodResult> {
        const MethodResult result = co_await channel.invokeMethod("ready");
        *after = true;
        co_return result;
    };
    const Pending pending(call(MethodChannel(messenger->appEnd(), "second_screen"), &after));
    // In the delivered case, wait until the handler is holding the reply.
    if (delivered)
        QTRY_VERIFY(kept.has_value());

    messenger.reset();
    // Completion must not resume the caller synchronously inside the messenger's destructor.
    QVERIFY(!after); // not inside the messenger's teardown
    // The held reply is released only after the messenger is gone.
    kept.reset();
    QVERIFY(pending.wait());
    QVERIFY(pending.get().isChannelClosed());
    // A channel-closed result also counts as an error.
    QVERIFY(pending.get().isError());
    QVERIFY(after);
}

QTEST_MAIN(TestMethodChannel)
#include "tst_methodchannel.moc"
