#include "filedialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {

class QtFilePicker final : public FilePicker
{
public:
    QString getOpenFileName(QWidget *owner, const QString &title, const QString &nameFilters) override
    {
        QString selected = nameFilters.section(QStringLiteral(";;"), 0, 0);
        // The patterns are in the filters only for Qt to read; the descriptions already show
        // them the way the user should see them.
        return QFileDialog::getOpenFileName(owner, title, QString(), nameFilters, &selected,
                                            QFileDialog::HideNameFilterDetails);
    }
};

FilePicker *g_picker = nullptr;

} // namespace

void SetFilePicker(FilePicker *picker)
{
    g_picker = picker;
}

QString QtNameFilters(const QString &windowsFilter)
{
    QStringList parts = windowsFilter.split(QChar(u'\0'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break; // the closing NUL
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString PickFile(QWidget *owner, const QString &windowsFilter, const QString &title)
{
    static QtFilePicker real;
    FilePicker *picker = g_picker ? g_picker : &real;
    const QString path = picker->getOpenFileName(owner, title, QtNameFilters(windowsFilter));
    // The dialog's path buffer holds 1040 wide characters with the terminating NUL: a longer
    // choice fails the dialog, which reads as cancelled.
    return path.size() < PathBufferSize ? path : QString();
}
