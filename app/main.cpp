// Entry points of the application library. The host's engine calls them by name with a context
// holding the arguments, the assets folder, the view to fill and the engine's messenger.

#include <engine/entry.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void fill(QWidget *view, QWidget *content)
{
    auto *layout = qobject_cast<QVBoxLayout *>(view->layout());
    if (!layout) {
        layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(content);
}

} // namespace

QUILLO_ENTRY_POINT int quillo_entry_main(const engine::EntryContext *context)
{
    if (!context || !context->view)
        return 1;
    auto *root = new QLabel(QStringLiteral("Quillo"));
    root->setAlignment(Qt::AlignCenter);
    root->setObjectName(QStringLiteral("placeholderRoot"));
    fill(context->view, root);
    return 0;
}

QUILLO_ENTRY_POINT int quillo_entry_secondScreenMain(const engine::EntryContext *context)
{
    if (!context || !context->view)
        return 1;
    fill(context->view, new QWidget);
    return 0;
}
