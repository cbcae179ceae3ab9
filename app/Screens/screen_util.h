#pragma once
// Helpers the order screens share: sizes scaled to the screen rounded to whole pixels, the
// on-screen keyboard's redraw of a screen, and the "Não"/"Sim" question box. (A task a screen
// starts and forgets is spawned with the screen as its owner: its failure reaches the console
// through its route's zone.)

#include "Widgets/windows_keyboard.h"
#include "platform/console.h"

#include <QCoroTask>
#include <QPointer>
#include <QListView>
#include <QString>
#include <cmath>
#include <exception>
#include <functional>
#include <initializer_list>

class QWidget;

namespace screen_util {

inline int px(double v)
{
    return int(std::lround(v));
}

// The keyboard's redraw for `screen`: runs each key's step, then `draw` on the screen while it
// lives.
template<typename Screen, typename Draw>
WindowsKeyboard::Redraw redrawing(Screen *screen, Draw draw)
{
    return [self = QPointer<Screen>(screen), draw](std::function<void()> step) {
        if (step)
            step();
        if (self)
            std::invoke(draw, self.data());
    };
}

// A white box asking `text` (at `pixelSize`) with "Não" and "Sim" buttons, for a dialog route:
// "Não" closes it with false, "Sim" with true. The box is `<prefix>Question`, the buttons
// `<prefix>Nao` and `<prefix>Sim`; `textName` names the text and `buttonStyle` styles the
// buttons when given.
QWidget *yesNoBox(const QString &prefix, const QString &text, int pixelSize, const QString &textName = {},
                  const QString &buttonStyle = {});

// A list view drawn as a grid of equal cards on black, scrolled by finger, touched not selected:
// the home screen's comandas and the product screen's products.
void cardGrid(QListView *view);

// A header line of the order screens as rich text: the texts as written, blanks and all (rich text
// folds runs of blanks unless told not to), each number highlighted in yellow.
struct HeaderPart
{
    QString text;
    bool highlighted = false;
};
QString headerHtml(std::initializer_list<HeaderPart> parts);

} // namespace screen_util
