#pragma once
// What the catalogue set-up pages share: the scope their reads run in (aborted when the page
// goes, so a closed page leaves no request holding a connection), the one-line dialogs, the
// fields that open the on-screen keyboard, the headings, and the category picture a tap picks.

#include "Widgets/category_picture.h"
#include "platform/async.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace catalog_page {

// Reads started through run() are aborted when the owner goes.
class ReadScope
{
public:
    ReadScope();
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

    // Starts `make()` inside the scope: every request it opens before its first suspension (and
    // after, through the platform's resume points) belongs to the scope.
    template<typename Make>
    auto run(Make make)
    {
        platform::CancelScope::Enter enter(m_scope);
        return make();
    }

private:
    std::shared_ptr<platform::CancelScope> m_scope;
};

// The message dialog over `context`, when it is still mounted.
void dialog(QWidget *context, const QString &title);

// A field that shows `controller`, writes into it, and opens the on-screen keyboard when tapped.
QLineEdit *keyboardField(platform::TextController &controller, const QString &placeholder, const QString &objectName);

QLabel *heading(const QString &text, int pixelSize = 16, bool bold = true);

// A blue button.
QPushButton *button(const QString &text, const QString &objectName, const QString &color = QStringLiteral("#1976d2"));

// A label that reports taps, for the picture of a form.
class TapLabel : public QLabel
{
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A picture file the user picked, read for sending.
struct PickedFile
{
    QString path;
    CategoryPicture::Picked picture;
};

// Lets the user pick a picture over `screen`. Nothing when the pick is cancelled or the screen
// left meanwhile; a file that does not decode says so in a dialog and gives nothing. `screen` is
// taken by value: the coroutine outlives the caller's expression.
QCoro::Task<std::optional<PickedFile>> pickPicture(QPointer<QWidget> screen);

} // namespace catalog_page
