#pragma once
// A text of at most a few lines that ends with an ellipsis when it does not fit.

#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    ElidedLabel(QString text, int maxLines, QWidget *parent = nullptr);
    const QString &fullText() const { return m_full; }
    void setFullText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    QString m_full;
    int m_maxLines;
};
