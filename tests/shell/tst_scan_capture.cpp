// Scans from the keyboard wedge: the gap rule on the manual clock, what focused fields keep, which
// route's receiver gets a scan, and the shell's own receiver (modal flag, console line).

#include "shell_test_support.h"
#include "../support/order_state_support.h"

#include "BarcodeScan/barcode.h"
#include "Screens/main_screen.h"
#include "platform/console.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widget_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Covers the keyboard wedge that gathers fast keystrokes into scans, and the receivers registered
// per widget that get them.
class TestScanCapture : public QObject
{
    Q_OBJECT

private slots:
    void gathersByTheGapRule_data();
    void gathersByTheGapRule();
    void focusedFields_data();
    void focusedFields();
    void goesToTheTopRouteOnly_data();
    void goesToTheTopRouteOnly();
    void onlyTheMainWindowIsWatched();
    void shellHandsScansOn_data();
    void shellHandsScansOn();
    void ofTwoShellsTheTopOneActs();
};

// A step "ms:key" first advances the manual clock by ms and then sends the key. Each row expects
// the list of texts the base receiver gets. A gap of up to 500 ms keeps gathering, while 501 ms
// discards what came before. Enter delivers whatever is gathered, even "". Auto-repeated keys add
// nothing, so "1, r1, r1, 2" gives "12".
void TestScanCapture::gathersByTheGapRule_data()
{
    // Each step: milliseconds to wait first, then a key ("E" Enter, "r1" an auto-repeated 1).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("delivered");
    QTest::newRow("fast digits and Enter") << QStringList{"0:1", "20:2", "20:3", "20:E"} << QStringList{"123"};
    QTest::newRow("a 501 ms gap drops what came before") << QStringList{"0:1", "501:2", "10:E"} << QStringList{"2"};
    QTest::newRow("a 500 ms gap keeps it") << QStringList{"0:1", "500:2", "500:E"} << QStringList{"12"};
    QTest::newRow("Enter 501 ms late delivers nothing gathered") << QStringList{"0:1", "501:E"} << QStringList{""};
    QTest::newRow("Enter alone") << QStringList{"0:E"} << QStringList{""};
    QTest::newRow("slow typing never builds a scan") << QStringList{"0:4", "600:5", "600:E"} << QStringList{""};
    QTest::newRow("two scans in a row") << QStringList{"0:4", "0:5", "0:E", "0:C", "0:1", "0:5", "0:E"}
                                        << QStringList{"45", "C15"};
    QTest::newRow("auto-repeat is not a character") << QStringList{"0:1", "0:r1", "0:r1", "0:2", "0:E"} << QStringList{"12"};
}

void TestScanCapture::gathersByTheGapRule()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, delivered);
    ShellWindow ui;
    QStringList got;
    // The receiver is registered on the base page, which is the top route when nothing else is
    // shown.
    platform::ui::KeyboardWedge::setReceiver(ui.base, [&got](const QString &text) { got << text; });
    for (const QString &step : steps) {
        const auto parts = step.split(QLatin1Char(':'));
        // The clock is manual, so each gap is exactly the number in the step.
        ui.clock.advance(parts[0].toInt());
        const QString key = parts[1];
        if (key == "E") {
            ui.enter();
        } else if (key.startsWith('r')) {
            const char c = key[1].toLatin1();
            // The final true marks the key event as auto-repeat.
            QTest::simulateEvent(ui.handle(), false, c, Qt::NoModifier, QString(QChar(c)), true);
        } else {
            ui.key(key[0].toLatin1());
        }
    }
    QCOMPARE(got, delivered);
}

// A focused editable field keeps the scan's keys as its own text, and nothing is delivered. A
// read-only field lets the wedge deliver "318".
void TestScanCapture::focusedFields_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("delivered");
    QTest::newRow("an editable field keeps its keys") << false << QStringList{};
    QTest::newRow("a read-only field does not") << true << QStringList{"318"};
}

void TestScanCapture::focusedFields()
{
    QFETCH(bool, readOnly);
    QFETCH(QStringList, delivered);
    ShellWindow ui;
    QStringList got;
    platform::ui::KeyboardWedge::setReceiver(ui.base, [&got](const QString &text) { got << text; });
    auto *field = new QLineEdit(ui.base);
    field->setReadOnly(readOnly);
    field->show();
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    ui.scan(QStringLiteral("318"));
    QCOMPARE(got, delivered);
    if (!readOnly)
        QCOMPARE(field->text(), QStringLiteral("318"));
}

// onTop says what is shown over the base page: nothing, a dialog, a bottom sheet or a pushed page,
// with "receiving" giving it its own receiver. Only the top route's receiver gets "C12". A top
// route without one drops it, and so does a sheet.
void TestScanCapture::goesToTheTopRouteOnly_data()
{
    QTest::addColumn<QString>("onTop");
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("other");
    QTest::newRow("the base page alone") << "" << QStringList{"C12"} << QStringList{};
    QTest::newRow("a dialog without a receiver drops it") << "dialog" << QStringList{} << QStringList{};
    QTest::newRow("a dialog with a receiver takes it") << "receiving dialog" << QStringList{} << QStringList{"C12"};
    QTest::newRow("a sheet drops it") << "sheet" << QStringList{} << QStringList{};
    QTest::newRow("of two shells the top one") << "receiving page" << QStringList{} << QStringList{"C12"};
    QTest::newRow("a page without a receiver drops it") << "page" << QStringList{} << QStringList{};
}

void TestScanCapture::goesToTheTopRouteOnly()
{
    QFETCH(QString, onTop);
    QFETCH(QStringList, base);
    QFETCH(QStringList, other);
    ShellWindow ui;
    QStringList toBase, toOther;
    platform::ui::KeyboardWedge::setReceiver(ui.base, [&toBase](const QString &text) { toBase << text; });
    // The receiver is attached to the content before it is shown, so it belongs to the route that
    // hosts it.
    auto *content = new QLabel(QStringLiteral("sobre"));
    if (onTop.startsWith("receiving"))
        platform::ui::KeyboardWedge::setReceiver(content, [&toOther](const QString &text) { toOther << text; });
    if (onTop.endsWith("dialog"))
        platform::ui::showDialog(ui.base, content);
    else if (onTop == "sheet")
        platform::ui::showBottomSheet(ui.base, content);
    else if (onTop.endsWith("page"))
        Navigation::slidePush(ui.base, content);
    else
        delete content;
    ui.scan(QStringLiteral("C12"));
    QCOMPARE(toBase, base);
    QCOMPARE(toOther, other);
}

// Keys typed into another active window never reach the main window's receiver.
void TestScanCapture::onlyTheMainWindowIsWatched()
{
    ShellWindow ui;
    QStringList got;
    platform::ui::KeyboardWedge::setReceiver(ui.base, [&got](const QString &text) { got << text; });
    QWidget other;
    other.resize(200, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    for (char c : {'4', '5'})
        QTest::keyClick(other.windowHandle(), c);
    QTest::keyClick(other.windowHandle(), Qt::Key_Return);
    QCOMPARE(got, QStringList{});
}

// The shell logs every scan it receives in one "[BarcodeListener]" line. A "V" badge code is
// masked as "V****", and Enter alone logs "". While the scan-busy flag is set, the scan is dropped
// with no line and the handler is not called.
void TestScanCapture::shellHandsScansOn_data()
{
    QTest::addColumn<bool>("modalSet");
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("line");
    QTest::newRow("a comanda card") << false << "C12" << R"([BarcodeListener] Leitura recebida main_screen: "C12" (modal=false))";
    QTest::newRow("a badge is masked") << false << "V0001" << R"([BarcodeListener] Leitura recebida main_screen: "V****" (modal=false))";
    QTest::newRow("Enter alone") << false << "" << R"([BarcodeListener] Leitura recebida main_screen: "" (modal=false))";
    QTest::newRow("dropped while modal") << true << "C12" << "";
}

void TestScanCapture::shellHandsScansOn()
{
    QFETCH(bool, modalSet);
    QFETCH(QString, scan);
    QFETCH(QString, line);
    ShellWindow ui;
    // Shared through a shared_ptr so the coroutine handler writes into the same record the test
    // reads.
    struct Seen
    {
        QStringList codes;
        bool mounted = false;
    };
    auto seen = std::make_shared<Seen>();
    Barcode::setProcessGlobalInputHandler([seen](QString code, Barcode::Context context) -> QCoro::Task<> {
        seen->codes << code;
        seen->mounted = context && context->mounted();
        co_return;
    });
    // The shell is pushed as its own page so it is the top route when the scan arrives.
    auto *shell = new MainScreen(new QWidget);
    Navigation::slidePush(ui.base, shell);
    platform::ConsoleCapture console;
    // The busy flag and the global handler are reset straight after the scan, so later tests start
    // without them.
    OrderState::current().setScanBusy(modalSet);
    ui.scan(scan);
    OrderState::current().setScanBusy(false);
    Barcode::setProcessGlobalInputHandler({});
    const QStringList lines = console.lines().filter(QStringLiteral("[BarcodeListener]"));
    QCOMPARE(lines, line.isEmpty() ? QStringList{} : QStringList{line});
    QCOMPARE(seen->codes, modalSet ? QStringList{} : QStringList{scan});
    // mounted ends up true only when the handler ran with a mounted context, which never happens
    // in the busy row.
    QCOMPARE(seen->mounted, !modalSet);
}

// Each scan reaches the handler with the context of the shell on top, identified through the
// widget behind the context.
void TestScanCapture::ofTwoShellsTheTopOneActs()
{
    ShellWindow ui;
    auto seen = std::make_shared<QList<QWidget *>>();
    Barcode::setProcessGlobalInputHandler([seen](QString, Barcode::Context context) -> QCoro::Task<> {
        // A context of another kind is recorded as nullptr, so it would fail the comparison.
        auto *widgetContext = dynamic_cast<platform::ui::WidgetContext *>(context.get());
        seen->append(widgetContext ? widgetContext->widget() : nullptr);
        co_return;
    });
    auto *below = new MainScreen(new QWidget);
    Navigation::slidePush(ui.base, below);
    // The clock is moved 600 ms past the first push before the second shell is pushed on top of
    // it.
    ui.clock.advance(600);
    auto *top = new MainScreen(new QWidget);
    Navigation::slidePush(below, top);
    ui.scan(QStringLiteral("C27"));
    QCOMPARE(*seen, QList<QWidget *>{top});
    // Back on the screen below, its shell takes the next scan.
    Navigation::pop(top);
    ui.scan(QStringLiteral("C27"));
    Barcode::setProcessGlobalInputHandler({});
    QCOMPARE(*seen, (QList<QWidget *>{top, below}));
}

QTEST_MAIN(TestScanCapture)
#include "tst_scan_capture.moc"
