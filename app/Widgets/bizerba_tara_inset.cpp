/*
 * Keeps a black band clear at the top of the widget on a scale terminal and lays the wrapped child
 * out below it, placing the child again on every resize; elsewhere the band is 0 high and the
 * child fills the widget.
 */
#include "Widgets/bizerba_tara_inset.h"

#include "core/services/bizerba_prefs.h"

#include <QPainter>
#include <cmath>

BizerbaTaraInset::BizerbaTaraInset(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("BizerbaTaraInset"));
    child->setParent(this);
    child->show();
    // The child's focus is the inset's.
    setFocusProxy(child);
}

double BizerbaTaraInset::alturaTara(bool bizerba, double devicePixelRatio)
{
    // A ratio of zero or less gives no band instead of a division by it.
    if (!bizerba || devicePixelRatio <= 0)
        return 0;
    // Physical to logical pixels: at a ratio of 2, 140 / 2 = 70 logical pixels.
    return 140.0 / devicePixelRatio;
}

double BizerbaTaraInset::alturaTara(QWidget *context)
{
    return alturaTara(isBizerba, context ? context->devicePixelRatioF() : 1.0);
}

void BizerbaTaraInset::paintEvent(QPaintEvent *)
{
    if (!isBizerba)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void BizerbaTaraInset::resizeEvent(QResizeEvent *)
{
    place();
}

void BizerbaTaraInset::place()
{
    const int top = int(std::lround(alturaTara(this)));
    // Clamped at 0, so a widget shorter than the band gives the child an empty rectangle, not a
    // negative height.
    m_child->setGeometry(0, top, width(), std::max(0, height() - top));
}
