// Dialogs as routes: the standard message box and its proportions, taps on the barrier, the
// title dialog of screen contexts, and the comanda check showing its box over a real screen.

#include "ui_test_support.h"
#include "../support/order_state_support.h"

#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/verify_cmd.h"
#include "Widgets/modals.h"
#include "Widgets/screen_size.h"
#include "core/services/config_service.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widget_context.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test builds a UiFixture with a 1280 x 799 window and HomePage as the only route. Dialogs
// and sheets are pushed as routes on the fixture's navigator, so depth counts them.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void screenSizeIsTheWindowsLogicalSize();
    void messageBoxKeepsItsProportions();
    void continuarClosesTheDialog();
    void barrierTapClosesOnlyDismissibleDialogs_data();
    void barrierTapClosesOnlyDismissibleDialogs();
    void bottomSheetSitsAlongTheBottomEdge();
    void widgetContextShowsDialogsOnlyWhileMounted();
    void refusedComandaShowsTheBoxWithoutWaiting();
};

void TestDialogs::screenSizeIsTheWindowsLogicalSize()
{
    UiFixture ui;
    QCOMPARE(ScreenSize::getWidth(ui.home), 1280.0);
    QCOMPARE(ScreenSize::getHeight(ui.home), 799.0);
    // The size follows a window resize, not the screen.
    ui.window->resize(800, 600);
    QCOMPARE(ScreenSize::getWidth(ui.home), 800.0);
    QCOMPARE(ScreenSize::getHeight(ui.home), 600.0);
}

void TestDialogs::messageBoxKeepsItsProportions()
{
    UiFixture ui;
    const QString text = QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: 1 a 100000");
    QWidget *box = Modals::msg(ui.home, text);
    // Showing the box pushes a route; watch holds the task so its completion and value can be
    // checked.
    auto dialog = watch(platform::ui::showDialog(ui.home, box));
    QVERIFY(!dialog->done);
    // Processing events lets the route lay the box out before sizes are read.
    QCoreApplication::processEvents();

    // 60 % x 25 % of 1280 x 799, centred.
    QCOMPARE(box->size(), QSize(768, 200));
    const QPoint offCentre = box->mapTo(ui.window.get(), box->rect().center()) - ui.window->rect().center();
    // Centred to within 1 px either way, allowing for odd remainders.
    QVERIFY(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1);

    auto *label = box->findChild<QLabel *>(QStringLiteral("modalsMsgText"));
    auto *button = box->findChild<QPushButton *>(QStringLiteral("modalsMsgContinuar"));
    QVERIFY(label && button);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().pixelSize(), 28);
    QVERIFY(label->font().bold());
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    QCOMPARE(button->text(), QStringLiteral("Continuar"));
    // 20 % of the width by 8 % of the height, centred under the text after a gap of 5.8 %.
    QCOMPARE(button->size(), QSize(256, 64));
    // Horizontally centred: (768 − 256) / 2 puts the button at x 256.
    QCOMPARE(2 * button->x() + button->width(), box->width());
    // 0.058 × 799 is about 46. The −1 is there because QRect::bottom is top + height − 1.
    QCOMPARE(button->geometry().top() - label->geometry().bottom() - 1, 46);
    QVERIFY(label->geometry().top() >= 8);
    QVERIFY(button->geometry().bottom() < box->height());

    const QString dir = QStringLiteral(QUILLO_TEST_OUTPUT_DIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(ui.window->grab().save(dir + QStringLiteral("/modals_msg.png")));
}

void TestDialogs::continuarClosesTheDialog()
{
    UiFixture ui;
    QWidget *box = Modals::msg(ui.home, QStringLiteral("Comanda inválida."));
    auto dialog = watch(platform::ui::showDialog(ui.home, box));
    // Home plus the dialog's route.
    QCOMPARE(ui.navigator->depth(), 2);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("modalsMsgContinuar")), Qt::LeftButton);
    QTRY_VERIFY(dialog->done);
    QCOMPARE(ui.navigator->routeNames(), QStringList{"HomePage"});
}

void TestDialogs::barrierTapClosesOnlyDismissibleDialogs_data()
{
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<bool>("closes");
    QTest::newRow("outside, dismissible") << true << true << true;
    QTest::newRow("on the content") << true << false << false;
    QTest::newRow("outside, not dismissible") << false << true << false;
}

void TestDialogs::barrierTapClosesOnlyDismissibleDialogs()
{
    QFETCH(bool, dismissible);
    QFETCH(bool, outside);
    QFETCH(bool, closes);
    UiFixture ui;
    QWidget *content = platform::ui::makeTitleDialog(QStringLiteral("Produto não encontrado"));
    auto dialog = watch(platform::ui::showDialog(ui.home, content, dismissible));
    // The barrier is the content's parent, so a click on it at (5, 5) falls outside the content.
    QWidget *barrier = content->parentWidget();
    // The title's label lets presses through to the barrier: that must not count as outside.
    const QPoint at = outside ? QPoint(5, 5) : content->geometry().center();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, at);
    QTRY_COMPARE(dialog->done, closes);
    // Closed leaves only HomePage; open keeps the dialog's route on top.
    QCOMPARE(ui.navigator->depth(), closes ? 1 : 2);
    if (closes)
        QVERIFY(!dialog->value.isValid());
}

void TestDialogs::bottomSheetSitsAlongTheBottomEdge()
{
    UiFixture ui;
    auto *keyboard = new QWidget;
    keyboard->setMinimumHeight(300);
    auto sheet = watch(platform::ui::showBottomSheet(ui.home, keyboard));
    QCoreApplication::processEvents();
    // 300 px high along the bottom edge: y is 799 − 300 = 499, across the full 1280 px width.
    QCOMPARE(keyboard->mapTo(ui.window.get(), QPoint(0, 0)), QPoint(0, 799 - 300));
    QCOMPARE(keyboard->size(), QSize(1280, 300));
    QVERIFY(ui.home->isVisible());
    // The value given to pop becomes the sheet's result.
    Navigation::pop(keyboard, std::optional<QString>(QStringLiteral("abc")));
    QTRY_VERIFY(sheet->done);
    QCOMPARE(sheet->value.toString(), QStringLiteral("abc"));
}

void TestDialogs::widgetContextShowsDialogsOnlyWhileMounted()
{
    UiFixture ui;
    // A second HomePage is pushed, so the context's screen is not the root.
    watch(Navigation::slidePush(ui.home, new HomePage));
    QWidget *screen = ui.navigator->topRoute()->page;
    platform::ui::WidgetContext context(screen);
    QVERIFY(context.mounted());

    context.showTitleDialog(QStringLiteral("Falha ao remover item"));
    // HomePage, the pushed screen, and the title dialog.
    QCOMPARE(ui.navigator->depth(), 3);
    auto *title = ui.navigator->topRoute()->page->findChild<QLabel *>(QStringLiteral("titleDialogText"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Falha ao remover item"));
    // The title dialog holds one widget, its label.
    QCOMPARE(ui.navigator->topRoute()->page->findChildren<QWidget *>().size(), 1);

    // The first pop closes the dialog and the second removes the screen, which unmounts the
    // context.
    Navigation::pop(screen);
    Navigation::pop(screen);
    QVERIFY(!context.mounted());
    context.showTitleDialog(QStringLiteral("tarde demais"));
    context.showMessageBox(QStringLiteral("tarde demais"));
    // Calls made after unmounting push nothing.
    QCOMPARE(ui.navigator->depth(), 1);
}

void TestDialogs::refusedComandaShowsTheBoxWithoutWaiting()
{
    UiFixture ui;
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
    OrderState::Scope order;
    // Comanda 100001 is one past the end of the range 1 to 100000.
    order.state().openComanda(100001, 0, 0, QString());
    // The window's root installs the screens' message box into the platform layer.
    platform::ui::WidgetContext::setMessageBoxFactory(&Modals::msg);
    platform::ui::WidgetContext context(ui.home);

    auto refused = watch(VerifyCmd::verifyCmd(context));
    // The check finishes at once, with the box pushed, rather than waiting for the box to close.
    QVERIFY(refused->done);
    QVERIFY(refused->value);
    // A refused comanda leaves no current comanda.
    QCOMPARE(LocalCmd::numComanda, 0);
    QCOMPARE(ui.navigator->depth(), 2);
    auto *label = ui.navigator->topRoute()->page->findChild<QLabel *>(QStringLiteral("modalsMsgText"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: 1 a 100000"));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
