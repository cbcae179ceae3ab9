#pragma once
// A selectable text view read by finger, as a technician reads a log or an error's details: a
// drag scrolls it and selects nothing; a press held still selects the word under the finger, and
// the finger slid on from there selects on without scrolling; a tap drops the selection.
//
// The touch screen must be registered before the view was built (touchscreen.h).

#include "touchscreen.h"

#include "platform/ui/touch.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QScroller>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>

namespace touchscreen {

// A point on a word of at least four letters in the middle of what `view` shows on screen, and
// that word.
inline std::pair<QPoint, QString> wordInView(QPlainTextEdit *view)
{
    QWidget *viewport = view->viewport();
    const QRect shown = viewport->visibleRegion().boundingRect();
    QTextBlock block = view->cursorForPosition(QPoint(0, shown.center().y())).block();
    for (; block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (int i = 0; i + 4 <= text.size(); ++i) {
            if (!(text.at(i).isLetter() && text.at(i + 1).isLetter() && text.at(i + 2).isLetter() && text.at(i + 3).isLetter()))
                continue;
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + i + 1);
            const QPoint at = view->cursorRect(cursor).center() + QPoint(2, 0);
            if (!shown.adjusted(0, 0, 0, -40).contains(at))
                return {};
            cursor.select(QTextCursor::WordUnderCursor);
            return {at, cursor.selectedText()};
        }
    }
    return {};
}

// Reads `view` by finger; `hold` lets the given milliseconds pass on the application clock.
// Returns what did not happen as it should, "" when all did.
inline QString readByFinger(QPlainTextEdit *view, const std::function<void(qint64)> &hold)
{
    QWidget *viewport = view->viewport();
    QScrollBar *bar = view->verticalScrollBar();
    const auto settled = [viewport] {
        return QTest::qWaitFor([viewport] { return QScroller::scroller(viewport)->state() == QScroller::Inactive; }, 5000);
    };
    if (bar->maximum() <= 0)
        return QStringLiteral("the text fits: nothing to scroll");
    const QRect shown = viewport->visibleRegion().boundingRect();
    if (shown.height() < 100)
        return QStringLiteral("too little of it is on screen");
    const int x = shown.left() + shown.width() / 3;
    drag(viewport, QPoint(x, shown.bottom() - 10), QPoint(x, shown.top() + 10));
    if (!settled())
        return QStringLiteral("the view is still moving after a drag");
    if (bar->value() <= 0)
        return QStringLiteral("a drag did not scroll it");
    if (view->textCursor().hasSelection())
        return QStringLiteral("a drag selected \"%1\"").arg(view->textCursor().selectedText());

    const auto [at, word] = wordInView(view);
    if (word.isEmpty())
        return QStringLiteral("no word in view to press on");
    const int scrolled = bar->value();
    press(viewport, at);
    hold(platform::ui::touch::selectHoldMillis - 1);
    if (view->textCursor().hasSelection())
        return QStringLiteral("a press not yet held long enough selected");
    hold(1);
    if (view->textCursor().selectedText() != word)
        return QStringLiteral("a long press selected \"%1\", not \"%2\"").arg(view->textCursor().selectedText(), word);
    const int line = view->fontMetrics().lineSpacing();
    for (int step = 1; step <= 6; ++step) {
        QTest::qWait(20);
        moveTo(viewport, at + QPoint(0, step * line / 2));
    }
    release(viewport, at + QPoint(0, 3 * line));
    const QString selected = view->textCursor().selectedText();
    if (!(selected.startsWith(word) && selected.contains(QChar::ParagraphSeparator)))
        return QStringLiteral("sliding on from the word selected \"%1\"").arg(selected);
    if (!settled() || bar->value() != scrolled)
        return QStringLiteral("the view scrolled while it selected");

    tap(viewport, QPoint(shown.right() - 30, shown.top() + 10));
    if (view->textCursor().hasSelection())
        return QStringLiteral("a tap left \"%1\" selected").arg(view->textCursor().selectedText());
    return {};
}

} // namespace touchscreen
