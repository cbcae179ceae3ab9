#pragma once
// The open-file dialog. The dialog itself sits behind FilePicker so that tests can answer it;
// the real one is Qt's standard open-file dialog.

#include <QString>

class QWidget;

class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // `nameFilters` in Qt's form ("Text (*.txt);;All (*)"), the first one selected. Gives the
    // chosen path, or "" when cancelled.
    virtual QString getOpenFileName(QWidget *owner, const QString &title, const QString &nameFilters) = 0;
};

// The picker PickFile uses; null puts the real dialog back.
void SetFilePicker(FilePicker *picker);

// A Windows filter, description and pattern pairs each ended by a NUL and the list by another
// ("Texts (*.txt)\0*.txt\0\0"), in Qt's form: each pattern list in brackets after its
// description, ";" read as " " and "*.*" as "*".
QString QtNameFilters(const QString &windowsFilter);

inline constexpr qsizetype PathBufferSize = 1040;

// Shows the dialog owned by `owner`: the chosen full path, or "" when cancelled or failing
// (a path of PathBufferSize characters or more does not fit the dialog's buffer).
QString PickFile(QWidget *owner, const QString &windowsFilter, const QString &title);
