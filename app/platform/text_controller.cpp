/*
 * Holds one text and emits changed only when setText receives a different value.
 */
#include "platform/text_controller.h"

namespace platform {

TextController::TextController(QObject *parent)
    : QObject(parent)
{
}

void TextController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed(m_text);
}

} // namespace platform
