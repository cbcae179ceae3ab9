/*
 * Builds a grey bottom sheet holding the platform on-screen keyboard, sized from the context's
 * window or screen, and opens it without waiting. The sheet and the keyboard's callback share one
 * SheetState. Each key rewrites the controller's whole text, then hands the caller's redraw a step
 * that runs the completion. The controller is held weakly, so keys pressed after it is destroyed
 * do nothing.
 */
#include "Widgets/windows_keyboard.h"

#include "Widgets/screen_size.h"
#include "platform/async.h"
#include "platform/text_controller.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/onscreen_keyboard.h"

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using platform::ui::OnscreenKey;

// What one opened sheet keeps; nothing outlives the sheet.
struct SheetState
{
    // Weak pointer: a controller deleted while the sheet is open turns every later key into a
    // no-op.
    QPointer<platform::TextController> controller;
    WindowsKeyboard::Redraw redraw;
    std::function<void()> completion;
    bool shift = false;
};

void handleKey(SheetState &state, const OnscreenKey &key)
{
    platform::TextController *controller = state.controller.data();
    if (!controller)
        return;
    QString text = controller->text();
    // Language returns before any change or redraw, and so does Backspace on empty text. Shift
    // only flips the flag, yet it still writes the unchanged text back and redraws.
    switch (key.kind) {
    case OnscreenKey::Kind::Text:
        text += state.shift ? key.text.toUpper() : key.text;
        break;
    case OnscreenKey::Kind::Backspace:
        if (text.isEmpty())
            return;
        text.chop(1);
        break;
    case OnscreenKey::Kind::Return:
        text += QLatin1Char('\n');
        break;
    case OnscreenKey::Kind::Space:
        text += QLatin1Char(' ');
        break;
    case OnscreenKey::Kind::Shift:
        state.shift = !state.shift;
        break;
    case OnscreenKey::Kind::Language:
        return;
    }
    controller->setText(text);
    // The step keeps its own copy of the completion instead of reaching back into the state.
    std::function<void()> completion = state.completion;
    auto step = [completion] {
        if (completion)
            completion();
    };
    if (state.redraw)
        state.redraw(step);
    else
        step();
}

QCoro::Task<> openSheet(QPointer<QWidget> context, QWidget *sheet)
{
    // The context vanished before the sheet could open; the sheet was made without a parent, so it
    // is deleted here.
    if (!context) {
        delete sheet;
        co_return;
    }
    co_await platform::ui::showBottomSheet(context.data(), sheet);
}

} // namespace

void WindowsKeyboard::windowsKey(platform::TextController &controller, QWidget *context, Redraw redraw,
                                 std::function<void()> completion)
{
    if (!context)
        return;
    const double w = ScreenSize::getWidth(context);
    const double h = ScreenSize::getHeight(context);
    const double scale = ScreenSize::layoutScale(context);
    auto px = [](double v) { return int(std::lround(v)); };

    auto state = std::make_shared<SheetState>();
    state->controller = &controller;
    state->redraw = std::move(redraw);
    state->completion = std::move(completion);

    auto *sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("windowsKeyboardSheet"));
    sheet->setStyleSheet(QStringLiteral("QFrame#windowsKeyboardSheet { background: #9e9e9e; }"));
    sheet->setFixedHeight(px(h * 0.395));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(px(w * 0.05), 0, px(w * 0.05), 0);

    platform::ui::OnscreenKeyboardOptions options;
    // With a 1366 x 768 window the scale is 1.0, the sheet 303 px and the keyboard min(300, 303) =
    // 300 px. At 1280 x 799 the scale is 0.937 and the keyboard min(281, 316) = 281 px.
    options.height = std::min(px(300 * scale), px(h * 0.395));
    options.fontPixelSize = px(20 * scale);
    options.textColor = Qt::white;
    options.alwaysCaps = false;
    options.reverseLayout = false;
    options.spaceWidth = px(w * 0.5);
    options.onKeyPress = [state](const OnscreenKey &key) { handleKey(*state, key); };
    auto *keyboard = new platform::ui::OnscreenKeyboard(std::move(options));
    keyboard->setObjectName(QStringLiteral("onscreenKeyboard"));
    layout->addWidget(keyboard, 0, Qt::AlignVCenter);

    platform::spawnForScreen(context, [&] { return openSheet(QPointer<QWidget>(context), sheet); });
}
