/*
 * Keeps the full text and shows it broken into at most m_maxLines lines, the last one cut with an
 * ellipsis when the rest does not fit. The lines are worked out again on every resize and on every
 * change of text. The label's height is then fixed to the number of lines shown.
 */
#include "Widgets/elided_label.h"

#include <QTextLayout>

ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_full(std::move(text))
    , m_maxLines(maxLines)
{
    setWordWrap(false);
    // The ignored horizontal policy lets the layout give the label less width than its text wants;
    // relayout then breaks the text to that width instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(m_full);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_full)
        return;
    m_full = text;
    setText(m_full);
    relayout();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ElidedLabel::relayout()
{
    const int width = contentsRect().width();
    // Before the label has a real width there is nothing to break the text against.
    if (width <= 0)
        return;
    const QFontMetrics metrics(font());
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text and elides it. With maxLines 1 this
        // happens on the first line, so the whole text is elided onto one line.
        if (lines.size() == m_maxLines - 1) {
            lines << metrics.elidedText(m_full.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << m_full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text())
        setText(shown);
    // At least one line of height even for an empty text; e.g. 2 lines at a spacing of 17 give 36
    // pixels.
    setFixedHeight(metrics.lineSpacing() * int(qMax<qsizetype>(1, lines.size())) + 2);
}
