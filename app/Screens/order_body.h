#pragma once
// The body of the order screens: the screen's own panel on the left and, at the right, the column
// that holds the numeric keypad, a given share of the screen wide (or all the width that is left),
// with the keypad centred in it.

#include <QWidget>

class OrderBody : public QWidget
{
    Q_OBJECT

public:
    // `columnShare` of the screen width for the keypad column; 0 gives it the rest of the row.
    OrderBody(QWidget *panel, QWidget *keypad, double columnShare, QWidget *parent = nullptr);

    QWidget *keypadColumn() const { return m_column; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QWidget *m_panel;
    QWidget *m_column;
    double m_share;
};
