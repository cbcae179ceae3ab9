/*
 * Draws one-colour icons as pixmaps on a clear background. Each public function hands a paint
 * routine to draw, which prepares a transparent square and a 100-unit coordinate system, so every
 * shape is written once in those units and comes out at any pixel size. The printer outline is
 * shared by the plain, struck-through and list-choice icons.
 */
#include "Screens/cmd_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace cmd_icons {

namespace {

// Paints on a square of 100 units scaled to `side` pixels, antialiased, on a clear background.
QPixmap draw(int side, const std::function<void(QPainter &)> &paint)
{
    // A side of zero or less becomes 1 so the pixmap is never empty; at side 48 the scale is 0.48
    // and the 100-unit square fills it exactly.
    side = std::max(side, 1);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 100.0, side / 100.0);
    paint(painter);
    return pixmap;
}

void printerShape(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Paper going in at the top.
    p.drawRect(QRectF(28, 10, 44, 22));
    // The body, with a slot that the receipt comes out of.
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 32, 80, 38), 8, 8);
    QPainterPath slot;
    slot.addRect(QRectF(24, 58, 52, 6));
    // Subtracting the slot leaves a transparent gap in the body, through which the receipt seems
    // to come out.
    p.drawPath(body.subtracted(slot));
    // The receipt.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The receipt is open at the top, left side, bottom and right side only, so it appears to hang
    // from the slot; the short line at 76 stands for printed text.
    p.drawPolyline(QPolygonF({QPointF(30, 64), QPointF(30, 88), QPointF(70, 88), QPointF(70, 64)}));
    p.setPen(QPen(color, 4));
    p.drawLine(QPointF(38, 76), QPointF(62, 76));
}

} // namespace

QPixmap bell(int side, const QColor &color)
{
    return draw(side, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The dome of a counter bell, its base and its button.
        QPainterPath dome;
        // The dome rises from (14,70) to its top at (50,26) and falls symmetrically to (86,70);
        // the base, stem and button are stacked below and above it.
        dome.moveTo(14, 70);
        dome.cubicTo(14, 36, 30, 26, 50, 26);
        dome.cubicTo(70, 26, 86, 36, 86, 70);
        dome.closeSubpath();
        p.drawPath(dome);
        p.drawRoundedRect(QRectF(6, 74, 88, 10), 4, 4);
        p.drawRect(QRectF(46, 16, 8, 10));
        p.drawRoundedRect(QRectF(38, 10, 24, 8), 4, 4);
    });
}

QPixmap printer(int side, const QColor &color)
{
    return draw(side, [&](QPainter &p) { printerShape(p, color); });
}

QPixmap printerOff(int side, const QColor &color)
{
    return draw(side, [&](QPainter &p) {
        printerShape(p, color);
        // Struck through, with a clear margin on each side of the stroke.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 8), QPointF(92, 90));
        // Drawing must return to normal mode here, or the coloured stroke would erase pixels too.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(color, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 8), QPointF(92, 90));
    });
}

QPixmap printerChoice(int side, const QColor &color)
{
    return draw(side, [&](QPainter &p) {
        // save and restore limit the shift and 0.7 scale to the printer, so it spans x 7 to 63 and
        // the list rows keep full coordinates.
        p.save();
        p.translate(0, 8);
        p.scale(0.7, 0.7);
        printerShape(p, color);
        p.restore();
        // Three rows of a list, the first one ticked.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Rows sit at y 22, 42 and 62, each a dot at x 74 and a bar reaching the right edge at
        // 100.
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QRectF(74, 22 + i * 20, 9, 9));
            p.drawRoundedRect(QRectF(86, 23.5 + i * 20, 14, 6), 2, 2);
        }
    });
}

QPixmap check(int side, const QColor &color)
{
    return draw(side, [&](QPainter &p) {
        p.setPen(QPen(color, 8));
        p.setBrush(Qt::NoBrush);
        // The circle is inset 8 units, so the 8-unit pen's outer edge stays 4 units inside the
        // pixmap.
        p.drawEllipse(QRectF(8, 8, 84, 84));
        p.setPen(QPen(color, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(28, 52), QPointF(44, 67), QPointF(72, 36)}));
    });
}

QPixmap bin(int side, const QColor &color)
{
    return draw(side, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(14, 18, 72, 10), 3, 3);
        p.drawRect(QRectF(40, 10, 20, 8));
        QPainterPath can;
        can.moveTo(22, 32);
        can.lineTo(78, 32);
        can.lineTo(72, 90);
        can.lineTo(28, 90);
        can.closeSubpath();
        QPainterPath grooves;
        for (double x : {38.0, 50.0, 62.0})
            grooves.addRect(QRectF(x - 2.5, 42, 5, 38));
        // Three 5-unit grooves centred at 38, 50 and 62 are cut out of the can.
        p.drawPath(can.subtracted(grooves));
    });
}

} // namespace cmd_icons
