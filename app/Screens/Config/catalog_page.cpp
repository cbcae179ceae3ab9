/*
 * Builds the shared pieces of the catalogue set-up pages. ReadScope owns a shared cancel scope and
 * cancels it with a ConnectionError when it is destroyed, so reads entered through run() are
 * stopped when the page goes. Keyboard fields stay in step with a TextController in both
 * directions, and a KeyboardOpener event filter opens the on-screen keyboard when one is tapped.
 * pickPicture awaits the image picker, then checks that the screen still exists and is mounted
 * before it decodes anything or shows a dialog.
 */
#include "Screens/Config/catalog_page.h"

#include "Widgets/navigation.h"
#include "Widgets/windows_keyboard.h"
#include "platform/errors.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/widget_context.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace catalog_page {

namespace {

// Opens the on-screen keyboard on a tap; the field itself stays writable with a real keyboard.
class KeyboardOpener : public QObject
{
public:
    // The filter is parented to the field, so it is deleted with the field; the controller is held
    // by QPointer, so a tap after the controller is gone does nothing.
    KeyboardOpener(platform::TextController &controller, QLineEdit *field)
        : QObject(field)
        , m_controller(&controller)
        , m_field(field)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && event->type() == QEvent::MouseButtonRelease && m_controller)
            WindowsKeyboard::windowsKey(*m_controller, m_field, [](std::function<void()> step) { step(); }, {});
        // The base filter returns false, so the release is never consumed and the field still
        // handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<platform::TextController> m_controller;
    QLineEdit *m_field;
};

} // namespace

ReadScope::ReadScope()
    : m_scope(std::make_shared<platform::CancelScope>())
{
}

ReadScope::~ReadScope()
{
    // The scope is shared, so reads that still hold it keep a valid object after this destructor;
    // they see the cancellation with the "tela fechada" error.
    m_scope->cancel(std::make_exception_ptr(platform::ConnectionError(QStringLiteral("tela fechada"))));
}

void dialog(QWidget *context, const QString &title)
{
    // A null or unmounted context shows nothing, so a message that arrives after the page left is
    // dropped.
    if (context && Navigation::mounted(context))
        platform::ui::WidgetContext(context).showTitleDialog(title);
}

QLineEdit *keyboardField(platform::TextController &controller, const QString &placeholder, const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(48);
    // The field starts from the controller's current text; later changes arrive through the
    // connection below, which is dropped when the field is destroyed.
    field->setText(controller.text());
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #eeeeee; border: none; border-bottom: 2px solid #9e9e9e;"
                                        " border-radius: 4px; padding: 0 10px; font-size: 16px; color: black; }"));
    field->installEventFilter(new KeyboardOpener(controller, field));
    QObject::connect(&controller, &platform::TextController::changed, field, [field](const QString &text) {
        // The comparison skips text the field already shows, so an edit that went into the
        // controller is not set back, and setText does not move the cursor in the middle of
        // typing.
        if (field->text() != text)
            field->setText(text);
    });
    // textEdited fires only for user edits, not for setText, so updates that come from the
    // controller are not written back into it.
    QObject::connect(field, &QLineEdit::textEdited, &controller, &platform::TextController::setText);
    return field;
}

QLabel *heading(const QString &text, int pixelSize, bool bold)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}

QPushButton *button(const QString &text, const QString &objectName, const QString &color)
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(48);
    b->setMinimumWidth(160);
    // %1 takes `color` exactly as given, for example the default "#1976d2".
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 8px; padding: 0 20px; }")
                         .arg(color));
    return b;
}

void TapLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first; onTap fires only when it is set and the left button was
    // released.
    QLabel::mouseReleaseEvent(event);
    if (onTap && event->button() == Qt::LeftButton)
        onTap();
}

QCoro::Task<std::optional<PickedFile>> pickPicture(QPointer<QWidget> screen)
{
    const std::optional<QString> path = co_await ImagePicker::pick(screen);
    // Across the await the screen may be deleted (the QPointer turns null) or unmounted; either
    // way, nothing is returned and no dialog is shown.
    if (!screen || !Navigation::mounted(screen) || !path)
        co_return std::nullopt;
    std::optional<CategoryPicture::Picked> picked = CategoryPicture::fromFile(*path);
    if (!picked) {
        // A file that does not decode shows the kNaoAbriu message and gives nothing.
        dialog(screen, CategoryPicture::kNaoAbriu);
        co_return std::nullopt;
    }
    PickedFile file{*path, std::move(*picked)};
    co_return file;
}

} // namespace catalog_page
