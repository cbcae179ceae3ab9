#pragma once
// The black band that full screens keep free at the top on a Bizerba scale terminal, where the
// scale's own display covers the top of the screen. Elsewhere it adds nothing.

#include <QWidget>

class BizerbaTaraInset : public QWidget
{
    Q_OBJECT

public:
    // Takes `child` (a full screen with its own bars) and shows it below the band.
    explicit BizerbaTaraInset(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    // 140 physical pixels in logical pixels on a scale terminal (isBizerba), else 0.
    static double alturaTara(QWidget *context);
    static double alturaTara(bool bizerba, double devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_child;
};
