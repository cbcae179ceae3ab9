/*
 * Asks for one image file path. An installed picker answers at once. Otherwise a file dialog is
 * opened over the context's window without blocking, and the task awaits its finished signal, then
 * returns the selected path or none.
 */
#include "platform/ui/image_picker.h"

#include "platform/async.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStringList>

namespace {

// Builds the dialog's filter from every format the image reader supports; formats png and jpg give
// "Imagens (*.png *.jpg)".
QString nameFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Imagens (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

void ImagePicker::install(Picker picker)
{
    s_picker = std::move(picker);
}

QCoro::Task<std::optional<QString>> ImagePicker::pick(QWidget *context)
{
    // An installed picker wins even when `context` is null.
    if (s_picker)
        co_return s_picker(context);
    if (!context)
        co_return std::nullopt;
    QPointer<QFileDialog> dialog = new QFileDialog(context->window(), QStringLiteral("Selecionar imagem"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter());
    dialog->open();
    // Through an event, so that a screen task that ended meanwhile is not resumed by the dialog.
    auto finished = platform::resumeInScope(qCoro(dialog.data(), &QDialog::finished));
    const int result = co_await std::move(finished);
    // The dialog can be destroyed while the task waits, for example with its window; the QPointer
    // is then null and the task gives none.
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
