// The host's window pieces on a 1920 x 1080 screen: the window's life cycle, its child content,
// and the two window modes.

#include "win32/win32window.h"
#include "win32/windowmode.h"
#include "windowsize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Counts OnCreate and OnDestroy calls, and createResult decides what OnCreate returns, so the
// tests can watch the window's life cycle.
class RecordingWindow : public Win32Window
{
public:
    bool createResult = true;
    int creates = 0;
    int destroys = 0;

protected:
    bool OnCreate() override
    {
        ++creates;
        return createResult;
    }
    void OnDestroy() override { ++destroys; }
};

} // namespace

class TestWindowMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void centredOrigin_data();
    void centredOrigin();
    void createShowsTheWindow();
    void popupHasNoFrame();
    void failedOnCreateFailsCreate();
    void childContentFillsTheClientArea();
    void closingDestroysTheWindow();
    void windowModes();
};

void TestWindowMode::initTestCase()
{
    // Every expected geometry in this test assumes a 1920 x 1080 primary screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
}

void TestWindowMode::centredOrigin_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("origin");

    // The main window is 1280 x 799: (1920 - 1280) / 2 = 320, and (1080 - 799) / 2 = 140.5 rounds
    // down to 140.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(320, 140);
    QTest::newRow("odd difference rounds down") << QSize(1281, 800) << QPoint(0, 0);
    // (1366 - 1280) / 2 = 43 across, while 768 is shorter than 799, so the vertical origin is 0
    // rather than negative.
    QTest::newRow("1366x768") << QSize(1366, 768) << QPoint(43, 0);
    QTest::newRow("smaller screen") << QSize(1024, 600) << QPoint(0, 0);
    // An empty size gives the origin (0, 0).
    QTest::newRow("no screen") << QSize() << QPoint(0, 0);
}

void TestWindowMode::centredOrigin()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, origin);
    QCOMPARE(CenteredOrigin(screen), origin);
}

void TestWindowMode::createShowsTheWindow()
{
    RecordingWindow window;
    QVERIFY(!window.GetHandle());
    QVERIFY(window.Create("Quillo", QPoint(320, 140), MainWindowSize));
    QWidget *handle = window.GetHandle();
    QVERIFY(handle);
    QVERIFY(handle->isVisible());
    QCOMPARE(handle->windowTitle(), QStringLiteral("Quillo"));
    // The program's icon, square, from the program itself, once the window has painted.
    QTRY_VERIFY(!handle->windowIcon().isNull());
    QCOMPARE(handle->windowIcon().pixmap(QSize(64, 64)).size(), QSize(64, 64));
    QCOMPARE(handle->pos(), QPoint(320, 140));
    QCOMPARE(handle->size(), QSize(1280, 799));
    QCOMPARE(window.GetClientArea(), QRect(0, 0, 1280, 799));
    QVERIFY(!handle->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.creates, 1);

    // A second Create replaces the first window.
    QPointer<QWidget> first = handle;
    QVERIFY(window.Create("Quillo", QPoint(0, 0), QSize(100, 100)));
    QVERIFY(!first);
    QCOMPARE(window.destroys, 1);

    window.Destroy();
    QVERIFY(!window.GetHandle());
    QCOMPARE(window.destroys, 2);
}

void TestWindowMode::popupHasNoFrame()
{
    RecordingWindow window;
    window.SetPopup(true);
    QVERIFY(window.Create("Quillo", QPoint(0, 0), MainWindowSize));
    QVERIFY(window.GetHandle()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestWindowMode::failedOnCreateFailsCreate()
{
    RecordingWindow window;
    window.createResult = false;
    QVERIFY(!window.Create("Quillo", QPoint(0, 0), MainWindowSize));
}

void TestWindowMode::childContentFillsTheClientArea()
{
    RecordingWindow window;
    QVERIFY(window.Create("Quillo", QPoint(0, 0), MainWindowSize));
    auto *content = new QWidget;
    window.SetChildContent(content);
    QCOMPARE(content->parentWidget(), window.GetHandle());
    QCOMPARE(content->geometry(), QRect(0, 0, 1280, 799));
    QVERIFY(content->isVisible());

    window.GetHandle()->resize(800, 600);
    // The content follows the resize through an event, hence the polling comparison.
    QTRY_COMPARE(content->geometry(), QRect(0, 0, 800, 600));
}

void TestWindowMode::closingDestroysTheWindow()
{
    RecordingWindow window;
    QVERIFY(window.Create("Quillo", QPoint(0, 0), MainWindowSize));
    QPointer<QWidget> handle = window.GetHandle();
    QVERIFY(handle->close());
    // close() deletes the window later, so the check waits for the QPointer to become null.
    QTRY_VERIFY(!handle);
    QVERIFY(!window.GetHandle());
    QCOMPARE(window.destroys, 1);
}

void TestWindowMode::windowModes()
{
    // A null handle is accepted and ignored.
    ApplyWindowMode(nullptr, true); // nothing to do

    RecordingWindow window;
    QVERIFY(window.Create("Quillo", QPoint(10, 10), QSize(300, 200)));
    QWidget *handle = window.GetHandle();

    ApplyWindowMode(handle, true);
    QVERIFY(handle->isVisible());
    QVERIFY(handle->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Full-screen mode removes the frame and covers the screen's width, and its height less one
    // pixel.
    QCOMPARE(handle->geometry(), QRect(0, 0, 1920, 1079));

    ApplyWindowMode(handle, false);
    QVERIFY(handle->isVisible());
    QVERIFY(!handle->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Window mode restores the frame and the main window size, at the centred origin for this
    // screen.
    QCOMPARE(handle->size(), QSize(1280, 799));
    QCOMPARE(handle->pos(), QPoint(320, 140));
}

QTEST_MAIN(TestWindowMode)
#include "tst_windowmode.moc"
