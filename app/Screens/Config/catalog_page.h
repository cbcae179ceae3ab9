#pragma once
// What the catalogue set-up pages share: the scope their reads run in (aborted when the page
// goes, so a closed page leaves no request holding a connection), the one-line dialogs, the
// fields that open the on-screen keyboard, and the headings.

#include "platform/async.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <memory>

class QLabel;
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

} // namespace catalog_page
