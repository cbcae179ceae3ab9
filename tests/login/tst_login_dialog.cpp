// The employee identification dialog over a real screen, with the employees and the badge lookup
// of the store simulator: the code check, the badge and card paths, how the dialog ends and what
// it answers, the badge slot, the delayed on-screen keyboard and the fingerprint hook.

#include "BarcodeScan/barcode.h"
#include "../support/order_state_support.h"
#include "BaseConfigs/func_info.h"
#include "BaseConfigs/local_cmd.h"
#include "Widgets/login_module.h"
#include "core/repositories/func_repository.h"
#include "core/services/bio_service.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/guarded_zone.h"
#include "platform/ui/onscreen_keyboard.h"
#include "storesimfixture.h"
#include "ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using platform::ui::OnscreenKey;
using platform::ui::OnscreenKeyboard;

namespace {

struct CardSeen
{
    QString code;
    bool contextMounted = false;
    int calls = 0;
};
CardSeen g_card;

} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void codeCheck_data();
    void codeCheck();
    void nullCodesAndRowsMissingFromTheList();
    void cancelAndDismiss_data();
    void cancelAndDismiss();
    void badgeThroughTheSlot();
    void badgeTypedAndConfirmed();
    void unknownBadgeKeepsTheDialogOpen();
    void comandaCardClosesAndRoutesTheCard();
    void closingReleasesOnlyItsOwnHook();
    void hookGoesWithItsDialogWhenNobodyWaits_data();
    void hookGoesWithItsDialogWhenNobodyWaits();
    void keyboardOpensAfterOneSecondAndTypesIntoTheField();
    void keyboardStaysShutWhenTheDialogClosedFirst();
    void tapOnTheFieldReopensTheKeyboard();
    void fingerprintWithoutResult();
    void ensureFunc();
    void openerGone();
    void screenshots();

private:
    std::shared_ptr<Outcome<QString>> openDialog();
    QLineEdit *field() const;
    QWidget *dialog() const;
    QString topTitle() const;
    void click(const char *name);

    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    std::unique_ptr<UiFixture> m_ui;
    FreshOrder m_order;
};

void TestLoginDialog::initTestCase()
{
    // Employees and badges come from the store simulator started here; every test function in this
    // class depends on that start succeeding.
    QVERIFY(datatest::startStore(m_support, m_sim));
    FuncRepository repository;
    // Loads the employee list once for the whole class; the per-test init only resets the
    // identified employee and never reloads this list.
    datatest::run(repository.retornaFunc());
    // Checks that the load really filled the shared list before any test types a code that must
    // match a row in it.
    QVERIFY(FuncRepository::funcsList->size() >= 8);
}

void TestLoginDialog::init()
{
    // A fresh fixture per test keeps the navigator at depth 1, with only the home route; the tests
    // read depth 1 as "the dialog and anything over it are gone".
    m_ui = std::make_unique<UiFixture>();
    // The "N/A" name is what the failing rows of codeCheck expect to find afterwards, so a
    // rejected code must leave both fields untouched.
    FuncInfo::codFunc = 0;
    FuncInfo::nomeFunc = QStringLiteral("N/A");
    m_order.renew();
    // Clears any badge hook left by the previous test, so the checks on LoginModule::onBarcode see
    // only what this test's dialog installed.
    LoginModule::onBarcode.reset();
    g_card = CardSeen{};
    // Replaces the card routing with a recorder, so comandaCardClosesAndRoutesTheCard can check
    // which code reached it and whether its context widget was still mounted.
    Barcode::setVerificaCmdHandler([](QString code, Barcode::Context context) -> QCoro::Task<> {
        g_card.code = code;
        // The context may be null; mounted() is only called when it is set.
        g_card.contextMounted = context && context->mounted();
        ++g_card.calls;
        co_return;
    });
}

void TestLoginDialog::cleanup()
{
    // The UI goes first so closing dialogs can still release their hooks; the final processEvents
    // runs whatever that teardown queued before the next test starts.
    m_ui.reset();
    Barcode::setVerificaCmdHandler({});
    LoginModule::onBarcode.reset();
    QApplication::processEvents();
}

std::shared_ptr<Outcome<QString>> TestLoginDialog::openDialog()
{
    // watch turns the task into an Outcome whose done and value the tests read; processEvents lets
    // the dialog get pushed and mounted before the caller looks for its field.
    auto outcome = watch(LoginModule::indFunc(m_ui->home));
    QApplication::processEvents();
    return outcome;
}

// The identification dialog still on the stack (closed ones linger until deferred deletion).
QWidget *TestLoginDialog::dialog() const
{
    // Closed dialogs with the same object name can still be children of the window, so only one
    // that the navigator reports as mounted counts; nullptr means no identification dialog is
    // open.
    for (QWidget *candidate : m_ui->window->findChildren<QWidget *>(QStringLiteral("loginDialog"))) {
        if (platform::ui::Navigator::isMounted(candidate))
            return candidate;
    }
    return nullptr;
}

QLineEdit *TestLoginDialog::field() const
{
    QWidget *open = dialog();
    // Yields nullptr when no dialog is open, so QVERIFY(field()) can fail the test instead of
    // crashing it.
    return open ? open->findChild<QLineEdit *>(QStringLiteral("loginCodeField")) : nullptr;
}

// The title of the message dialog on top, or "" when the top route is something else.
QString TestLoginDialog::topTitle() const
{
    const platform::ui::Route *top = m_ui->navigator->topRoute();
    // Each condition guards the next dereference; the label lookup after it assumes every
    // titleDialog page has a titleDialogText child.
    if (!top || !top->page || top->page->objectName() != QLatin1String("titleDialog"))
        return {};
    return top->page->findChild<QLabel *>(QStringLiteral("titleDialogText"))->text();
}

void TestLoginDialog::click(const char *name)
{
    QWidget *open = dialog();
    // QVERIFY here returns only from click, not from the calling test, which goes on after a
    // failed lookup.
    QVERIFY(open);
    auto *button = open->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets the click's effects, such as a closing dialog or a pushed message, settle before the
    // caller asserts.
    QApplication::processEvents();
}

void TestLoginDialog::codeCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // "" = identified
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("label");

    const QString fill = QStringLiteral("Preencha usuario!");
    const QString missing = QStringLiteral("Funcionario não encontrado.");
    // The result is the number and the label keeps the typed digits: "007" gives the result "7"
    // and a label starting "007-", while " 12 " is trimmed first and gives "12" and "12-".
    QTest::newRow("007") << "007" << "" << "7" << "007-RAFAEL MOREIRA COSTA";
    QTest::newRow("1") << "1" << "" << "1" << "1-MARIA APARECIDA SOUZA";
    QTest::newRow("blanks around") << " 12 " << "" << "12" << "12-JULIANA ALVES ROCHA";
    // Empty and blank-only input both give the fill-in message; every other row that is not a
    // plain known number gives the not-found message.
    QTest::newRow("empty") << "" << fill << "" << "N/A";
    QTest::newRow("blanks only") << "   " << fill << "" << "N/A";
    QTest::newRow("letters") << "ABC" << missing << "" << "N/A";
    QTest::newRow("zero") << "0" << missing << "" << "N/A";
    QTest::newRow("sign") << "-7" << missing << "" << "N/A";
    QTest::newRow("plus") << "+7" << missing << "" << "N/A";
    QTest::newRow("decimal") << "7.0" << missing << "" << "N/A";
    // Twenty digits are more than a signed 64-bit integer can hold, so the code must be rejected
    // rather than wrapped or clamped.
    QTest::newRow("20 digits") << "12345678901234567890" << missing << "" << "N/A";
    // 4294967303 is 2^32 + 7, so a cut to 32 bits would give 7, a real employee; the row checks
    // that it is still not found.
    QTest::newRow("2^32 + 7") << "4294967303" << missing << "" << "N/A";
    QTest::newRow("no such employee") << "99" << missing << "" << "N/A";
}

void TestLoginDialog::codeCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, result);
    QFETCH(QString, label);

    auto outcome = openDialog();
    QVERIFY(field());
    QTest::keyClicks(field(), typed);
    click("loginConfirmar");
    // The outcome is complete only on success; a message means the dialog is still waiting.
    QCOMPARE(outcome->done, message.isEmpty());
    QCOMPARE(FuncInfo::nomeFunc, label);
    if (message.isEmpty()) {
        QCOMPARE(outcome->value, result);
        QCOMPARE(FuncInfo::codFunc, result.toInt());
        // The dialog has popped itself: only the home route remains.
        QCOMPARE(m_ui->navigator->depth(), 1);
        // A successful identification also frees the badge slot.
        QVERIFY(!LoginModule::onBarcode);
        return;
    }
    QCOMPARE(topTitle(), message);
    // The message closes on a tap outside; the identification dialog is still there below it.
    m_ui->navigator->pop();
    QVERIFY(dialog());
    QVERIFY(!outcome->done);
    // The hook stays installed while the dialog stays open, so a badge can still be scanned after
    // a failed code.
    QVERIFY(LoginModule::onBarcode);
}

void TestLoginDialog::nullCodesAndRowsMissingFromTheList()
{
    // Both repository lists are shared by the whole class, so they are saved here and put back at
    // the end for the later tests.
    const auto savedList = FuncRepository::funcsList.snapshot();
    const auto savedCodes = FuncRepository::funcs.snapshot();
    Funcs nameless;
    nameless.nome = QStringLiteral("SEM CODIGO");
    // A single row built with only a name set, next to a code list holding 0 and 33 but no row for
    // 33.
    FuncRepository::funcsList.replace(RecordRows<Funcs>{std::make_shared<const Funcs>(nameless)});
    // A list cut short by a bad row: code 33 is known, its row is not there.
    FuncRepository::funcs.replace(QList<qint64>{0, 33});

    auto outcome = openDialog();
    // "0" and "00" both mean zero and "33" has no row, so each attempt must end on the not-found
    // message and leave nothing identified.
    for (const char *typed : {"0", "33", "00"}) {
        // A rejected code stays in the field, so it is cleared before the next attempt.
        field()->clear();
        QTest::keyClicks(field(), QString::fromLatin1(typed));
        click("loginConfirmar");
        QCOMPARE(topTitle(), QStringLiteral("Funcionario não encontrado."));
        // Dismisses the message so the next attempt types into the identification dialog below it.
        m_ui->navigator->pop();
    }
    QVERIFY(!outcome->done);
    QCOMPARE(FuncInfo::codFunc, 0);
    FuncRepository::funcsList.replace(savedList);
    FuncRepository::funcs.replace(savedCodes);
}

void TestLoginDialog::cancelAndDismiss_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("Cancelar") << true;
    QTest::newRow("tap outside") << false;
}

void TestLoginDialog::cancelAndDismiss()
{
    QFETCH(bool, cancel);
    auto outcome = openDialog();
    QTest::keyClicks(field(), QStringLiteral("1"));
    if (cancel) {
        click("loginCancelar");
    } else {
        QWidget *overlay = dialog()->parentWidget();
        // The point (5, 5) on the overlay lies away from the dialog card, so the click counts as a
        // tap outside.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // QTRY because dismissal may finish on a later pass of the event loop.
    QTRY_VERIFY(outcome->done);
    // Nobody identified: an opener that goes on only with a code opens nothing either way.
    QCOMPARE(outcome->value, QString());
    // Only the Cancelar button sets loginCancelado; a tap outside ends the dialog with it still
    // false.
    QCOMPARE(LocalCmd::loginCancelado, cancel);
    QCOMPARE(FuncInfo::codFunc, 0);
    QVERIFY(!LoginModule::onBarcode);
}

void TestLoginDialog::badgeThroughTheSlot()
{
    auto outcome = openDialog();
    // A copy of the shared pointer keeps the hook callable even after the dialog has cleared the
    // slot.
    const auto hook = LoginModule::onBarcode;
    QVERIFY(hook);
    const int before = FuncInfo::changeNotifier().value();
    // The lowercase badge "v0001" still resolves to employee 1, and the dialog then closes with
    // "1".
    datatest::run((*hook)(QStringLiteral("v0001")));
    QVERIFY(outcome->done);
    QCOMPARE(outcome->value, QStringLiteral("1"));
    QCOMPARE(FuncInfo::codFunc, 1);
    QCOMPARE(FuncInfo::nomeFunc, QStringLiteral("1-MARIA APARECIDA SOUZA"));
    // One identification moves the change notifier on by exactly one.
    QCOMPARE(FuncInfo::changeNotifier().value(), before + 1);
    QVERIFY(!LoginModule::onBarcode);
    QCOMPARE(m_ui->navigator->depth(), 1);
}

void TestLoginDialog::badgeTypedAndConfirmed()
{
    auto outcome = openDialog();
    QTest::keyClicks(field(), QStringLiteral("v0005"));
    // Return in the field confirms just like the button; the badge "v0005" gives the code "5".
    QTest::keyClick(field(), Qt::Key_Return);
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, QStringLiteral("5"));
    QCOMPARE(FuncInfo::nomeFunc, QStringLiteral("5-FERNANDA RIBEIRO LIMA"));
}

void TestLoginDialog::unknownBadgeKeepsTheDialogOpen()
{
    auto outcome = openDialog();
    platform::ConsoleCapture console;
    // V0015 is an employee the simulator treats as inactive, so the lookup fails.
    datatest::run((*LoginModule::onBarcode)(QStringLiteral("V0015")));
    QVERIFY(!outcome->done);
    QVERIFY(dialog());
    // The failure shows no message dialog; the only trace is the console line checked below.
    QCOMPARE(topTitle(), QString());
    QVERIFY(console.contains(QStringLiteral(
        "[LoginModule] Falha ao identificar funcionário via crachá: Vendedor não identificado ou código de barras inválido.")));
    // A badge authorises removals: it never reaches the console.
    QVERIFY(!console.anyContains(QStringLiteral("0015")));
    QCOMPARE(FuncInfo::codFunc, 0);
}

void TestLoginDialog::comandaCardClosesAndRoutesTheCard()
{
    auto outcome = openDialog();
    // A code starting with "c" is taken as a card, not an employee: it ends the dialog with an
    // empty value without marking it cancelled, and the card goes on in upper case as "C15".
    QTest::keyClicks(field(), QStringLiteral("c15"));
    click("loginConfirmar");
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, QString());
    QVERIFY(!LocalCmd::loginCancelado);
    QCOMPARE(g_card.calls, 1);
    QCOMPARE(g_card.code, QStringLiteral("C15"));
    // The card handler runs while the context it was given is still mounted.
    QVERIFY(g_card.contextMounted);
    QCOMPARE(m_ui->navigator->depth(), 1);
}

void TestLoginDialog::closingReleasesOnlyItsOwnHook()
{
    auto outcome = openDialog();
    // A later dialog (the removal authorisation) takes the slot over while this one is open.
    int laterCalls = 0;
    // installBarcode puts the later hook in the slot and returns it, so it can be compared and
    // released by identity.
    const auto later = LoginModule::installBarcode([&laterCalls](QString) -> QCoro::Task<> {
        ++laterCalls;
        co_return;
    });
    click("loginCancelar");
    QVERIFY(outcome->done);
    // Closing this dialog left the later hook in place: a release only clears the slot if it still
    // holds the caller's own hook.
    QCOMPARE(LoginModule::onBarcode, later);
    LoginModule::releaseBarcode(later);
    // Releasing the later hook with its own handle does empty the slot.
    QVERIFY(!LoginModule::onBarcode);
}

void TestLoginDialog::hookGoesWithItsDialogWhenNobodyWaits_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancelar") << "Cancelar";
    QTest::newRow("tap outside") << "tap outside";
    QTest::newRow("employee code") << "code";
}

// The dialog's opener was a screen's task, and that screen went while the dialog stayed open: the
// task never learns that the dialog closed. The badge hook goes with the dialog all the same, so
// no badge scanned later lands in a dialog that is no longer there.
void TestLoginDialog::hookGoesWithItsDialogWhenNobodyWaits()
{
    QFETCH(QString, way);
    auto *page = new QWidget;
    // A separate page route gives the opener a screen of its own that can be closed while the
    // dialog stays open.
    m_ui->navigator->push({QStringLiteral("Opener"), page, platform::ui::RouteKind::Page, false});
    QApplication::processEvents();
    platform::spawnForScreen(page, [page] {
        return [](QWidget *context) -> QCoro::Task<> { co_await LoginModule::indFunc(context); }(page);
    });
    QApplication::processEvents();
    QVERIFY(dialog());
    QVERIFY(LoginModule::onBarcode);
    m_ui->navigator->closeRouteOf(page);
    // Deferred deletes are flushed so the page is really destroyed, not just unmounted, before the
    // dialog is ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QVERIFY(dialog());

    if (way == QLatin1String("Cancelar")) {
        click("loginCancelar");
    } else if (way == QLatin1String("tap outside")) {
        QTest::mouseClick(dialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        // Employee 7 is known, so this path ends the dialog through a successful identification.
        QTest::keyClicks(field(), QStringLiteral("7"));
        QTest::keyClick(field(), Qt::Key_Return);
    }
    QApplication::processEvents();
    // Flushes the deletion of the closed dialog and whatever its teardown queued before the final
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QVERIFY(!dialog());
    QVERIFY(!LoginModule::onBarcode);
}

void TestLoginDialog::keyboardOpensAfterOneSecondAndTypesIntoTheField()
{
    m_ui->window->activateWindow();
    // QApplication::focusWidget is only meaningful in an active window, so the focus checks below
    // need it.
    QVERIFY(QTest::qWaitForWindowActive(m_ui->window.get()));
    auto outcome = openDialog();
    // The code field is focused at once, and keeps the focus under the keyboard sheet.
    QCOMPARE(QApplication::focusWidget(), field());
    // Depth 2 means home plus the identification dialog; the keyboard sheet has not been pushed
    // yet.
    QCOMPARE(m_ui->navigator->depth(), 2);
    // At 999 ms on the manual clock the keyboard is still due; one more millisecond reaches the
    // delay.
    m_ui->clock.advance(999);
    QCOMPARE(m_ui->navigator->depth(), 2);
    m_ui->clock.advance(1);
    // The sheet is pushed from the event loop once the delay has elapsed, so events are processed
    // before counting routes.
    QApplication::processEvents();
    QCOMPARE(m_ui->navigator->depth(), 3);
    QCOMPARE(m_ui->navigator->topRoute()->kind, platform::ui::RouteKind::BottomSheet);

    auto *keyboard = m_ui->window->findChild<OnscreenKeyboard *>();
    QVERIFY(keyboard);
    // The field's cursor sits at the start: the keyboard still types at the end.
    QTest::keyClicks(field(), QStringLiteral("0"));
    // With "0" in the field and the cursor at 0, typing at the cursor would give "070"; typing at
    // the end gives the expected "007".
    field()->setCursorPosition(0);
    for (const char *key : {"0", "7"}) {
        // Each key is clicked at the centre of its own rectangle, so this goes through the
        // keyboard's own hit testing.
        const QPoint at = keyboard->keyRect(OnscreenKey::character(QString::fromLatin1(key)))->center().toPoint();
        QTest::mouseClick(keyboard, Qt::LeftButton, {}, at);
    }
    QCOMPARE(field()->text(), QStringLiteral("007"));
    QCOMPARE(QApplication::focusWidget(), field());

    m_ui->navigator->pop(); // tap outside the sheet
    click("loginConfirmar");
    // Employee 7 identified through the keyboard path ends the dialog with the typed "007" label.
    QVERIFY(outcome->done);
    QCOMPARE(FuncInfo::nomeFunc, QStringLiteral("007-RAFAEL MOREIRA COSTA"));
}

void TestLoginDialog::keyboardStaysShutWhenTheDialogClosedFirst()
{
    auto outcome = openDialog();
    // Half of the delay passes before the dialog is cancelled, so the keyboard's timer is still
    // pending when it closes.
    m_ui->clock.advance(500);
    click("loginCancelar");
    QVERIFY(outcome->done);
    // Time passes the one-second mark after the close, and still no sheet and no keyboard widget
    // may appear.
    m_ui->clock.advance(1000);
    QApplication::processEvents();
    QCOMPARE(m_ui->navigator->depth(), 1);
    QVERIFY(!m_ui->window->findChild<OnscreenKeyboard *>());

    // Nor over a message dialog that covers the identification dialog.
    auto second = openDialog();
    // An empty confirm puts the fill-in message over the dialog.
    click("loginConfirmar");
    QCOMPARE(topTitle(), QStringLiteral("Preencha usuario!"));
    m_ui->clock.advance(1000);
    QApplication::processEvents();
    QCOMPARE(topTitle(), QStringLiteral("Preencha usuario!"));
    // Depth 3 here is home, dialog and message: the keyboard was not pushed over the message.
    QCOMPARE(m_ui->navigator->depth(), 3);
    m_ui->navigator->pop();
    // The second pop dismisses the identification dialog itself, which ends the second outcome.
    m_ui->navigator->pop();
    QTRY_VERIFY(second->done);
}

void TestLoginDialog::tapOnTheFieldReopensTheKeyboard()
{
    auto outcome = openDialog();
    // Lets the keyboard open on its own delay, then closes it with the pop below.
    m_ui->clock.advance(1000);
    QApplication::processEvents();
    QCOMPARE(m_ui->navigator->depth(), 3);
    m_ui->navigator->pop();
    QCOMPARE(m_ui->navigator->depth(), 2);
    // The tap opens the keyboard again at once, without waiting for a second delay.
    QTest::mouseClick(field(), Qt::LeftButton, {}, field()->rect().center());
    QApplication::processEvents();
    QCOMPARE(m_ui->navigator->depth(), 3);
    QCOMPARE(m_ui->navigator->topRoute()->kind, platform::ui::RouteKind::BottomSheet);
}

void TestLoginDialog::fingerprintWithoutResult()
{
    auto outcome = openDialog();
    QTest::keyClicks(field(), QStringLiteral("5"));
    // Seeded so the test can show that a capture without a result also clears it.
    BioService::senha = QStringLiteral("segredo");
    QAction *finger = dialog()->findChild<QAction *>(QStringLiteral("loginFingerprint"));
    QVERIFY(finger);
    // Triggers the fingerprint action the dialog carries, the same way the user's tap would.
    finger->trigger();
    QApplication::processEvents();
    // A capture that ends without a result empties the field, and the check asks for a code.
    QCOMPARE(topTitle(), QStringLiteral("Preencha usuario!"));
    QCOMPARE(field()->text(), QString());
    QCOMPARE(BioService::senha, QString());
    QVERIFY(!outcome->done);
}

void TestLoginDialog::ensureFunc()
{
    FuncInfo::codFunc = 5;
    // With a code already set, ensureFunc finishes at once with it and pushes nothing.
    auto known = watch(LoginModule::ensureFunc(m_ui->home));
    QVERIFY(known->done);
    QCOMPARE(known->value, QStringLiteral("5"));
    QCOMPARE(m_ui->navigator->depth(), 1);

    FuncInfo::codFunc = 0;
    // With code 0, it opens the identification dialog and waits for it.
    auto asked = watch(LoginModule::ensureFunc(m_ui->home));
    QApplication::processEvents();
    QVERIFY(!asked->done);
    QVERIFY(dialog());
    QTest::keyClicks(field(), QStringLiteral("2"));
    click("loginConfirmar");
    QVERIFY(asked->done);
    QCOMPARE(asked->value, QStringLiteral("2"));
}

void TestLoginDialog::openerGone()
{
    auto *gone = new QWidget;
    // An opener that is in no navigator, so indFunc has no screen to show the dialog over.
    auto outcome = watch(LoginModule::indFunc(gone));
    QApplication::processEvents();
    // The task ends at once with an empty value, installs no hook and pushes nothing.
    QVERIFY(outcome->done);
    QCOMPARE(outcome->value, QString());
    QVERIFY(!LoginModule::onBarcode);
    QCOMPARE(m_ui->navigator->depth(), 1);
    // Deleted by hand because it was never given a parent.
    delete gone;
}

void TestLoginDialog::screenshots()
{
    // The output folder comes from a build macro and is created if missing.
    const QString dir = QStringLiteral(QUILLO_SHOTS_DIR);
    QDir().mkpath(dir);
    // Three window sizes, the 800x480 one being the smallest the dialog has to fit.
    for (const QSize size : {QSize(1280, 799), QSize(800, 480), QSize(1366, 768)}) {
        m_ui.reset();
        // A fresh fixture per size so each capture starts from a clean window and stack.
        m_ui = std::make_unique<UiFixture>();
        m_ui->window->resize(size);
        QApplication::processEvents();
        auto outcome = openDialog();
        // Some typed digits so the captures show a filled field.
        QTest::keyClicks(field(), QStringLiteral("00"));
        QApplication::processEvents();
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        QVERIFY(m_ui->window->grab().save(dir + QStringLiteral("/login_dialog_") + tag + QStringLiteral(".png")));
        m_ui->clock.advance(1000);
        QApplication::processEvents();
        // After the delay the keyboard must exist before the second capture is taken.
        QVERIFY(m_ui->window->findChild<OnscreenKeyboard *>());
        QVERIFY(m_ui->window->grab().save(dir + QStringLiteral("/login_dialog_keyboard_") + tag + QStringLiteral(".png")));
        m_ui->navigator->pop();
        // Pops the keyboard sheet and then the dialog, which ends the outcome before the next
        // size.
        m_ui->navigator->pop();
        QTRY_VERIFY(outcome->done);
    }
}

// QTEST_MAIN sets up a full QApplication, which the widgets and mouse clicks in these tests need.
QTEST_MAIN(TestLoginDialog)
#include "tst_login_dialog.moc"
