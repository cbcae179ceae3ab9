/*
 * Draws the start-up screen's icons as vector strokes on a 24 x 24 grid, in any colour and size.
 * It maps the phase and error icon kinds onto these drawings. It also provides SpinningRing, a
 * timer-driven busy ring. `draw` uses a 2-unit outline pen by default; the filled kinds switch to
 * a brush and add white detail on top.
 */
#include "Splash_Screen/splash_icons.h"

#include "platform/ui/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every icon is drawn on a 24 x 24 grid and scaled.
// A slash with a clear gap along it, so it reads as "off" over any shape.
void strike(QPainter &p)
{
    const QPen pen = p.pen();
    // The Clear mode erases a band 2.6 times the pen width along the slash. The thin slash is then
    // drawn inside it, leaving a transparent gap on each side on a device with alpha.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, pen.widthF() * 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 2), QPointF(21, 22));
    // The composition mode and pen are restored so the caller's painter state is as it was.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(pen);
    p.drawLine(QPointF(4, 2), QPointF(21, 22));
}

void draw(QPainter &p, SplashIcone icone, const QColor &color)
{
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icone) {
    case SplashIcone::circuloVazio:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        break;
    // A filled disc with a white check mark; the pen is dropped so the disc has no outline.
    case SplashIcone::tique:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
        break;
    // A filled triangle with a white exclamation mark: a bar from y 9 to 14.5 and a dot at y 18.
    case SplashIcone::triangulo: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath path;
        path.moveTo(12, 2.5);
        path.lineTo(22.5, 21);
        path.lineTo(1.5, 21);
        path.closeSubpath();
        p.drawPath(path);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9), QPointF(12, 14.5));
        p.drawPoint(QPointF(12, 18));
        break;
    }
    case SplashIcone::xis:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
        break;
    // Eight teeth, one every 45 degrees, each spanning 11 to 6 units from the centre. The body
    // disc has radius 7.5, so it covers each tooth's inner end, and the white hub has radius 3.
    case SplashIcone::engrenagem: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = 0; i < 8; ++i) {
            // save and restore make each tooth's translate and rotate start from the untransformed
            // grid.
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawRoundedRect(QRectF(-2, -11, 4, 5), 1, 1);
            p.restore();
        }
        p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    }
    case SplashIcone::servidor:
        // Three racks 6.5 apart, at y 3, 9.5 and 16, each 5 high, so the last ends at 21.
        for (int i = 0; i < 3; ++i) {
            const qreal y = 3 + i * 6.5;
            p.drawRoundedRect(QRectF(3, y, 18, 5), 1.5, 1.5);
            p.drawPoint(QPointF(6.5, y + 2.5));
            p.drawLine(QPointF(11, y + 2.5), QPointF(17.5, y + 2.5));
        }
        break;
    case SplashIcone::nuvemDownload: {
        QPainterPath cloud;
        cloud.moveTo(6.5, 18);
        // Unlike drawArc, QPainterPath::arcTo takes plain degrees. Each arcTo also joins a line
        // from the current point to the arc's start, which chains the three bumps into one
        // outline.
        cloud.arcTo(QRectF(1.5, 9.5, 9, 9), 270, -180);
        cloud.arcTo(QRectF(5.5, 3.5, 12, 12), 160, -150);
        cloud.arcTo(QRectF(14, 8.5, 9, 9.5), 90, -180);
        p.drawPath(cloud);
        p.drawLine(QPointF(12, 10), QPointF(12, 21.5));
        p.drawPolyline(QPolygonF({QPointF(8.5, 18), QPointF(12, 21.5), QPointF(15.5, 18)}));
        break;
    }
    case SplashIcone::balanca:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(7, 20.5), QPointF(17, 20.5));
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(1.5, 14), QPointF(6.5, 14), QPointF(4, 7)}));
        p.drawPolyline(QPolygonF({QPointF(20, 7), QPointF(17.5, 14), QPointF(22.5, 14), QPointF(20, 7)}));
        break;
    case SplashIcone::ampulhetaRiscada:
        p.drawLine(QPointF(6, 3), QPointF(18, 3));
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(7, 7), QPointF(12, 12), QPointF(7, 17), QPointF(7, 21)}));
        p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(17, 7), QPointF(12, 12), QPointF(17, 17), QPointF(17, 21)}));
        strike(p);
        break;
    case SplashIcone::wifiDesligado:
        // Three arcs of 90 degrees each, centred on the top, shrink towards the dot at (12,19.5).
        p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(5.5, 9, 13, 13), 45 * 16, 90 * 16);
        p.drawArc(QRectF(9, 13, 6, 6), 45 * 16, 90 * 16);
        p.drawPoint(QPointF(12, 19.5));
        strike(p);
        break;
    case SplashIcone::relatorio: {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // Vertices at 22.5 + 45·i degrees on radius 9.5 put flat edges at the top, bottom and
            // sides.
            const qreal a = qDegreesToRadians(22.5 + i * 45.0);
            octagon << QPointF(12 + 9.5 * qCos(a), 12 + 9.5 * qSin(a));
        }
        p.drawPolygon(octagon);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
        break;
    }
    case SplashIcone::chip:
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
        p.drawRect(QRectF(9.5, 9.5, 5, 5));
        for (int i = 0; i < 3; ++i) {
            // Three pins per side, at 8.5, 12 and 15.5 along each edge.
            const qreal c = 8.5 + i * 3.5;
            p.drawLine(QPointF(c, 2.5), QPointF(c, 6));
            p.drawLine(QPointF(c, 18), QPointF(c, 21.5));
            p.drawLine(QPointF(2.5, c), QPointF(6, c));
            p.drawLine(QPointF(18, c), QPointF(21.5, c));
        }
        break;
    case SplashIcone::pecaRiscada: {
        QPainterPath piece;
        piece.moveTo(4, 8);
        piece.lineTo(9, 8);
        // The two arcs are the piece's knobs, on the top edge and the right edge.
        piece.arcTo(QRectF(9, 3, 5, 5), 200, -220);
        piece.lineTo(19, 8);
        piece.lineTo(19, 12);
        piece.arcTo(QRectF(18, 12, 5, 5), 110, -220);
        piece.lineTo(19, 21);
        piece.lineTo(4, 21);
        piece.closeSubpath();
        p.drawPath(piece);
        strike(p);
        break;
    }
    case SplashIcone::exclamacao:
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.drawLine(QPointF(12, 7), QPointF(12, 13.5));
        p.drawPoint(QPointF(12, 17));
        break;
    case SplashIcone::lampada:
        // A 260-degree sweep from -40 degrees leaves a 100-degree opening at the bottom for the
        // bulb's neck.
        p.drawArc(QRectF(5.5, 2.5, 13, 13), -40 * 16, 260 * 16);
        p.drawLine(QPointF(9, 14), QPointF(9.5, 17));
        p.drawLine(QPointF(15, 14), QPointF(14.5, 17));
        p.drawLine(QPointF(9.5, 18), QPointF(14.5, 18));
        p.drawLine(QPointF(10.5, 21), QPointF(13.5, 21));
        break;
    case SplashIcone::atualizar:
        // The same strokes as the update page's circular-arrow icon.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(15, 2.5), QPointF(17, 5.5), QPointF(13.5, 7.5)}));
        break;
    case SplashIcone::setaBaixo:
        p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
        break;
    case SplashIcone::setaCima:
        p.drawPolyline(QPolygonF({QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)}));
        break;
    case SplashIcone::copiar:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(16, 5), QPointF(16, 3), QPointF(4, 3), QPointF(4, 17), QPointF(6, 17)}));
        break;
    }
}

} // namespace

QPixmap splashIcon(SplashIcone icone, const QColor &color, int size)
{
    return platform::ui::drawnIcon(size, [icone, color](QPainter &p) { draw(p, icone, color); });
}

SplashIcone iconeDaFase(FaseIcone icone)
{
    switch (icone) {
    case FaseIcone::engrenagem: return SplashIcone::engrenagem;
    case FaseIcone::servidor: return SplashIcone::servidor;
    case FaseIcone::nuvemDownload: return SplashIcone::nuvemDownload;
    case FaseIcone::balanca: return SplashIcone::balanca;
    }
    // Reached only for a value outside the listed enumerators; the gear is the fallback.
    return SplashIcone::engrenagem;
}

SplashIcone iconeDoErro(ErroIcone icone)
{
    switch (icone) {
    case ErroIcone::ampulhetaRiscada: return SplashIcone::ampulhetaRiscada;
    case ErroIcone::wifiDesligado: return SplashIcone::wifiDesligado;
    // The warning kind is drawn as the octagon, not the triangle.
    case ErroIcone::aviso: return SplashIcone::relatorio;
    case ErroIcone::chip: return SplashIcone::chip;
    case ErroIcone::pecaRiscada: return SplashIcone::pecaRiscada;
    case ErroIcone::exclamacao: return SplashIcone::exclamacao;
    }
    return SplashIcone::exclamacao;
}

SpinningRing::SpinningRing(const QColor &color, int size, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(size, size);
    // A 40 ms timer drives the animation for as long as the widget exists.
    m_timerId = startTimer(40);
}

void SpinningRing::timerEvent(QTimerEvent *event)
{
    // Timers other than this one are passed to the base class.
    if (event->timerId() != m_timerId)
        return QWidget::timerEvent(event);
    // 12 degrees per 40 ms tick gives 30 ticks, about 1.2 s, per turn.
    m_angle = (m_angle + 12) % 360;
    update();
}

void SpinningRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is 12% of the width; for a 40-pixel ring that is 4.8 pixels.
    const qreal w = width() * 0.12;
    // Insetting by the stroke width plus one pixel keeps the whole stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(w + 1, w + 1, -w - 1, -w - 1);
    QColor track = m_color;
    // The full ring is drawn faintly, with alpha 45 of 255, as the track under the moving arc.
    track.setAlpha(45);
    p.setPen(QPen(track, w));
    p.drawEllipse(box);
    p.setPen(QPen(m_color, w, Qt::SolidLine, Qt::RoundCap));
    // Qt measures angles counter-clockwise, so the negated angle turns the 100-degree arc
    // clockwise as `m_angle` grows.
    p.drawArc(box, -m_angle * 16, 100 * 16);
}
