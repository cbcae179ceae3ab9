#pragma once
// The text of an entry field, held apart from the field itself so that services and the shared
// order state can read and change what the keypad typed without any widget code. A field shows
// the controller's text and writes back into it; everyone else listens to `changed`.

#include <QObject>
#include <QString>

namespace platform {

class TextController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextController)

public:
    explicit TextController(QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    // Emits `changed` only when the text really changes.
    void setText(const QString &text);
    void clear() { setText(QString()); }

signals:
    void changed(const QString &text);

private:
    QString m_text;
};

} // namespace platform
