// The on-screen text keyboard in its bottom sheet: what each key does to the field's text, what
// BACKSPACE may erase, the held-BACKSPACE repeat on the application clock, the redraw and
// completion per key, and the sheet's layout.

#include "Widgets/windows_keyboard.h"
#include "platform/text_controller.h"
#include "platform/ui/onscreen_keyboard.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QTest>

using platform::ui::OnscreenKey;
using platform::ui::OnscreenKeyboard;
using Kind = OnscreenKey::Kind;
// Registers OnscreenKey with Qt's meta-type system so keysAppendAtTheEnd_data can put it in a
// QTest column and QFETCH can read it back.
Q_DECLARE_METATYPE(OnscreenKey)

class TestOnscreenKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void backspaceErasesOnlyWhatThisSheetTyped();
    void shiftIsSticky();
    void keysAppendAtTheEnd_data();
    void keysAppendAtTheEnd();
    void languageRunsNothing();
    void backspaceOnAnEmptyFieldRunsNothing();
    void heldBackspaceRepeatsUntilReleasedAndStopsAtTheSheetsOwnText();
    void completionRunsThroughTheCallersRedraw();
    void sheetLayout();
    void tapOutsideClosesTheSheet();

private:
    OnscreenKeyboard *open();
    void tap(const OnscreenKey &key);
    void pressKey(const OnscreenKey &key);
    void releaseKey(const OnscreenKey &key);
    QPoint centreOf(const OnscreenKey &key);

    // Holds the window, navigator, home screen and hand-driven clock the sheet opens in; init
    // builds a fresh one for each test and cleanup drops it.
    std::unique_ptr<UiFixture> m_ui;
    std::unique_ptr<platform::TextController> m_text;
    // Not owned: it points into m_ui's window. open sets it, and it is stale once cleanup resets
    // m_ui.
    OnscreenKeyboard *m_keyboard = nullptr;
    // Counts calls to the redraw hook given to windowsKey. In open the hook runs its step at once,
    // so each redraw also runs whatever the sheet hands it.
    int m_redraws = 0;
    // Counts completion runs. Since open's redraw runs its step straight away, a key that is
    // passed on raises this count within the same tap.
    int m_completions = 0;
};

void TestOnscreenKeyboard::init()
{
    m_ui = std::make_unique<UiFixture>();
    m_text = std::make_unique<platform::TextController>();
    m_redraws = 0;
    m_completions = 0;
    m_keyboard = nullptr;
}

void TestOnscreenKeyboard::cleanup()
{
    m_ui.reset();
    m_text.reset();
}

// The processEvents call lets the sheet be built and shown before findChild looks for it. The
// result is null if no sheet appeared, which is why every caller wraps it in QVERIFY.
OnscreenKeyboard *TestOnscreenKeyboard::open()
{
    WindowsKeyboard::windowsKey(
        *m_text, m_ui->home,
        [this](std::function<void()> step) {
            ++m_redraws;
            step();
        },
        [this] { ++m_completions; });
    QApplication::processEvents();
    m_keyboard = m_ui->window->findChild<OnscreenKeyboard *>();
    return m_keyboard;
}

// qFatal stops the whole run when the key is not in the current layout, so no test clicks a
// made-up point.
QPoint TestOnscreenKeyboard::centreOf(const OnscreenKey &key)
{
    const std::optional<QRectF> rect = m_keyboard->keyRect(key);
    if (!rect)
        qFatal("no such key");
    return rect->center().toPoint();
}

void TestOnscreenKeyboard::pressKey(const OnscreenKey &key)
{
    QTest::mousePress(m_keyboard, Qt::LeftButton, {}, centreOf(key));
}

void TestOnscreenKeyboard::releaseKey(const OnscreenKey &key)
{
    QTest::mouseRelease(m_keyboard, Qt::LeftButton, {}, centreOf(key));
}

// A press and release at the same point. The held-BACKSPACE test calls pressKey and releaseKey
// separately so it can advance the clock between them.
void TestOnscreenKeyboard::tap(const OnscreenKey &key)
{
    pressKey(key);
    releaseKey(key);
}

// "abc" was in the field before the sheet opened, so the first BACKSPACE has nothing of its own to
// erase: the text stays the same and no completion runs.
void TestOnscreenKeyboard::backspaceErasesOnlyWhatThisSheetTyped()
{
    m_text->setText(QStringLiteral("abc"));
    QVERIFY(open());
    tap(OnscreenKey::action(Kind::Backspace));
    QCOMPARE(m_text->text(), QStringLiteral("abc"));
    QCOMPARE(m_completions, 0);

    tap(OnscreenKey::character(QStringLiteral("x")));
    tap(OnscreenKey::character(QStringLiteral("y")));
    QCOMPARE(m_text->text(), QStringLiteral("abcxy"));
    // Three BACKSPACEs for two typed letters. Two erase "y" and "x"; the third finds nothing left
    // that this sheet typed. Completions are 2 keys + 2 erasures = 4.
    for (int i = 0; i < 3; ++i)
        tap(OnscreenKey::action(Kind::Backspace));
    QCOMPARE(m_text->text(), QStringLiteral("abc"));
    // typedText is what the sheet itself has added; it is empty again once both letters are gone.
    QCOMPARE(m_keyboard->typedText(), QString());
    QCOMPARE(m_completions, 4);
}

void TestOnscreenKeyboard::shiftIsSticky()
{
    QVERIFY(open());
    tap(OnscreenKey::action(Kind::Shift));
    tap(OnscreenKey::character(QStringLiteral("a")));
    tap(OnscreenKey::character(QStringLiteral("b")));
    QCOMPARE(m_text->text(), QStringLiteral("AB"));
    tap(OnscreenKey::action(Kind::Shift));
    tap(OnscreenKey::character(QStringLiteral("c")));
    QCOMPARE(m_text->text(), QStringLiteral("ABc"));
    // Every key passed on runs the completion once, SHIFT included.
    QCOMPARE(m_completions, 5);

    // The flag starts off again at the next opening.
    m_ui->navigator->pop();
    // Lets the popped sheet go before the reopen, so findChild in open finds the new sheet and not
    // the old one.
    QApplication::processEvents();
    m_text->clear();
    QVERIFY(open());
    tap(OnscreenKey::character(QStringLiteral("d")));
    QCOMPARE(m_text->text(), QStringLiteral("d"));
}

// Every row starts from "12" and expects exactly one character after it; RETURN adds "\n" and
// SPACE adds " ".
void TestOnscreenKeyboard::keysAppendAtTheEnd_data()
{
    QTest::addColumn<OnscreenKey>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("RETURN is a line feed") << OnscreenKey::action(Kind::Return) << "12\n";
    QTest::newRow("SPACE") << OnscreenKey::action(Kind::Space) << "12 ";
    QTest::newRow("digit") << OnscreenKey::character(QStringLiteral("7")) << "127";
    QTest::newRow("at sign") << OnscreenKey::character(QStringLiteral("@")) << "12@";
    QTest::newRow("apostrophe") << OnscreenKey::character(QStringLiteral("'")) << "12'";
}

void TestOnscreenKeyboard::keysAppendAtTheEnd()
{
    QFETCH(OnscreenKey, key);
    QFETCH(QString, expected);
    m_text->setText(QStringLiteral("12"));
    QVERIFY(open());
    tap(key);
    QCOMPARE(m_text->text(), expected);
    QCOMPARE(m_completions, 1);
    // What this sheet typed may be erased again.
    tap(OnscreenKey::action(Kind::Backspace));
    // One BACKSPACE after one typed key gives back the prefix exactly, whether the key added "\n",
    // a space or a printable character.
    QCOMPARE(m_text->text(), QStringLiteral("12"));
}

void TestOnscreenKeyboard::languageRunsNothing()
{
    m_text->setText(QStringLiteral("ab"));
    QVERIFY(open());
    tap(OnscreenKey::action(Kind::Language));
    QCOMPARE(m_text->text(), QStringLiteral("ab"));
    // LANGUAGE is not passed on: it asks for no redraw and no completion, and layoutIndex stays at
    // 0.
    QCOMPARE(m_redraws, 0);
    QCOMPARE(m_completions, 0);
    QCOMPARE(m_keyboard->layoutIndex(), 0);
}

void TestOnscreenKeyboard::backspaceOnAnEmptyFieldRunsNothing()
{
    QVERIFY(open());
    tap(OnscreenKey::character(QStringLiteral("q")));
    // The caller empties the field meanwhile: the key is passed on but changes nothing.
    m_text->clear();
    tap(OnscreenKey::action(Kind::Backspace));
    QCOMPARE(m_text->text(), QString());
    // Both counts stay at 1 from the "q": a BACKSPACE that finds an empty field asks for neither a
    // redraw nor a completion.
    QCOMPARE(m_redraws, 1);
    QCOMPARE(m_completions, 1);
}

void TestOnscreenKeyboard::heldBackspaceRepeatsUntilReleasedAndStopsAtTheSheetsOwnText()
{
    m_text->setText(QStringLiteral("ab"));
    QVERIFY(open());
    for (const char *c : {"w", "x", "y", "z"})
        tap(OnscreenKey::character(QString::fromLatin1(c)));
    QCOMPARE(m_text->text(), QStringLiteral("abwxyz"));

    pressKey(OnscreenKey::action(Kind::Backspace));
    QCOMPARE(m_text->text(), QStringLiteral("abwxy"));
    // The press itself erases "z". The first repeat is due 250 ms later, so after 249 ms nothing
    // more has gone, and the 250th ms takes "y".
    m_ui->clock.advance(249);
    QCOMPARE(m_text->text(), QStringLiteral("abwxy"));
    m_ui->clock.advance(1);
    QCOMPARE(m_text->text(), QStringLiteral("abwx"));
    releaseKey(OnscreenKey::action(Kind::Backspace));
    m_ui->clock.advance(1000);
    QCOMPARE(m_text->text(), QStringLiteral("abwx"));

    pressKey(OnscreenKey::action(Kind::Backspace));
    // The press erases "x" and a repeat takes "w". Ten repeat intervals give far more repeats than
    // that, yet "ab" stays, because it was there before the sheet opened.
    m_ui->clock.advance(OnscreenKeyboard::repeatMillis * 10);
    QCOMPARE(m_text->text(), QStringLiteral("ab"));
    releaseKey(OnscreenKey::action(Kind::Backspace));
    // Four typed letters plus four erasures; repeats that find nothing to erase add no completion.
    // No timer is left pending after the release.
    QCOMPARE(m_completions, 4 + 4);
    QCOMPARE(m_ui->clock.pendingTimers(), 0);
}

void TestOnscreenKeyboard::completionRunsThroughTheCallersRedraw()
{
    std::vector<std::function<void()>> steps;
    // This redraw hook only stores the step, so the test decides when the redraw, and with it the
    // completion, actually happens.
    WindowsKeyboard::windowsKey(
        *m_text, m_ui->home, [&](std::function<void()> step) { steps.push_back(std::move(step)); },
        [this] { ++m_completions; });
    QApplication::processEvents();
    m_keyboard = m_ui->window->findChild<OnscreenKeyboard *>();
    QVERIFY(m_keyboard);
    tap(OnscreenKey::character(QStringLiteral("k")));
    // The text is already changed when the redraw is asked for; the completion waits for it.
    QCOMPARE(m_text->text(), QStringLiteral("k"));
    QCOMPARE(steps.size(), size_t(1));
    QCOMPARE(m_completions, 0);
    // Running the stored step is what runs the completion.
    steps.front()();
    QCOMPARE(m_completions, 1);
}

void TestOnscreenKeyboard::sheetLayout()
{
    QVERIFY(open());
    QWidget *sheet = m_ui->window->findChild<QWidget *>(QStringLiteral("windowsKeyboardSheet"));
    QVERIFY(sheet);
    // 39.5 % of 799 high, the whole width, along the bottom.
    QCOMPARE(sheet->height(), 316);
    QCOMPARE(sheet->width(), 1280);
    QCOMPARE(sheet->mapTo(m_ui->window.get(), QPoint(0, 0)).y(), 799 - 316);
    // Side margins of 5 % of the width; the key area is 300 px at the screen's layout scale.
    const double scale = std::min(1280 / 1366.0, 799 / 768.0);
    // 5 % of 1280 is 64 on each side, which leaves 1280 − 128 = 1152 for the keys.
    QCOMPARE(m_keyboard->geometry().left(), 64);
    QCOMPARE(m_keyboard->width(), 1280 - 128);
    QCOMPARE(m_keyboard->height(), int(std::lround(300 * scale)));
    // The space key is half the screen wide; the others share their row.
    QCOMPARE(m_keyboard->keyRect(OnscreenKey::action(Kind::Space))->width(), 640.0);
    // In the SPACE row, four keys share what is left: (1152 − 640) / 4 = 128.
    QCOMPARE(m_keyboard->keyRect(OnscreenKey::character(QStringLiteral("@")))->width(), (1152 - 640) / 4.0);
    // The digit row splits its width into ten: 1152 / 10 = 115.2. RETURN's row uses twelve units
    // of 96.
    QCOMPARE(m_keyboard->keyRect(OnscreenKey::character(QStringLiteral("1")))->width(), 115.2);
    QCOMPARE(m_keyboard->keyRect(OnscreenKey::action(Kind::Return))->width(), 1152 / 12.0);
    const std::optional<QRectF> z = m_keyboard->keyRect(OnscreenKey::character(QStringLiteral("z")));
    // "z" is in the fourth of five equal rows, so its top is 3/5 of the height.
    QCOMPARE(z->top(), 3 * m_keyboard->height() / 5.0);
    // Keys never take the focus from the field being typed.
    QCOMPARE(m_keyboard->focusPolicy(), Qt::NoFocus);
}

void TestOnscreenKeyboard::tapOutsideClosesTheSheet()
{
    QVERIFY(open());
    tap(OnscreenKey::character(QStringLiteral("m")));
    // Depth 2 means the home screen with the sheet pushed on top of it.
    QCOMPARE(m_ui->navigator->depth(), 2);
    QWidget *overlay = m_keyboard->parentWidget()->parentWidget();
    // The point (10, 10) on the overlay is near the top-left, well above the sheet at the bottom.
    // The click pops the sheet and leaves the text it typed in place.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(m_ui->navigator->depth(), 1);
    QCOMPARE(m_text->text(), QStringLiteral("m"));
}

QTEST_MAIN(TestOnscreenKeyboard)
#include "tst_onscreen_keyboard.moc"
