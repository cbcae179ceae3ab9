#include "Splash_Screen/splash_screen.h"

#include "Splash_Screen/fase_row.h"
#include "Splash_Screen/splash_colors.h"
#include "Splash_Screen/splash_support.h"
#include "platform/app_context.h"
#include "platform/ui/pictures.h"
#include "platform/ui/touch.h"
#include "platform/ui/widget_context.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

// The translucent white rounded box that holds the phase rows.
class SplashCard : public QWidget
{
public:
    static constexpr qreal kRadius = 18;

    SplashCard() { setObjectName(QStringLiteral("progressCard")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

namespace {

// The card's soft shadow: its rounded shape, blurred, a little below it. A graphics effect on the
// card would render the card and blur it again on every repaint of any row inside it; the shadow
// only changes with the card's size, so it is drawn once per size and painted under the card.
constexpr int kShadowBlur = 8;                  // box radius of each of the three passes
constexpr int kShadowMargin = 3 * kShadowBlur;  // how far the blur reaches past the shape
constexpr int kShadowOffsetY = 6;
const QColor kShadowColour(0, 0, 0, 60);

// One pass of a box blur along rows (`alongRows`) or along columns of an alpha image.
void boxBlur(QImage &alpha, bool alongRows)
{
    const int lines = alongRows ? alpha.height() : alpha.width();
    const int length = alongRows ? alpha.width() : alpha.height();
    const qsizetype stride = alpha.bytesPerLine();
    uchar *bits = alpha.bits();
    std::vector<uchar> line(static_cast<std::size_t>(length));
    const int width = 2 * kShadowBlur + 1;
    for (int l = 0; l < lines; ++l) {
        uchar *first = alongRows ? bits + l * stride : bits + l;
        const qsizetype step = alongRows ? 1 : stride;
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = first[i * step];
        int sum = 0;
        for (int i = -kShadowBlur; i <= kShadowBlur; ++i)
            sum += i >= 0 && i < length ? line[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            first[i * step] = uchar(sum / width);
            const int leaving = i - kShadowBlur;
            const int entering = i + kShadowBlur + 1;
            sum += (entering < length ? line[std::size_t(entering)] : 0) - (leaving >= 0 ? line[std::size_t(leaving)] : 0);
        }
    }
}

// The shadow of a card just large enough for its rounded corners and blur: along a straight edge
// the blurred shadow is the same all the way, so this small picture stretched between its corners
// (a nine-patch) gives the shadow of a card of any size, and its blur costs next to nothing.
constexpr int kShadowCorner = kShadowMargin + int(SplashCard::kRadius) + kShadowMargin; // corner patch side
QPixmap shadowPatch()
{
    const int shape = 2 * (int(SplashCard::kRadius) + kShadowMargin) + 1;
    QImage alpha(QSize(shape, shape) + QSize(2 * kShadowMargin, 2 * kShadowMargin), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(QRectF(kShadowMargin, kShadowMargin, shape, shape), SplashCard::kRadius, SplashCard::kRadius);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, true);
        boxBlur(alpha, false);
    }
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter p(&shadow);
    p.fillRect(shadow.rect(), kShadowColour);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
    p.end();
    return QPixmap::fromImage(shadow);
}

} // namespace

// The column of the logo, the card and the version; it paints the card's shadow under the card.
class SplashColumn : public QWidget
{
public:
    void setCard(QWidget *card)
    {
        m_card = card;
        m_card->installEventFilter(this);
    }

protected:
    // Qt repaints what a child covered and covers when it moves or grows, but the shadow reaches
    // past the card: where the card was and where it is now, the whole shadow is painted again.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_card) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                update(m_shadowAt);
                m_shadowAt = shadowRect();
                update(m_shadowAt);
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_card || !m_card->isVisible())
            return;
        const QRect target = shadowRect();
        if (m_patch.isNull()) {
            m_patch = shadowPatch();
            const QRgb middle = m_patch.toImage().pixel(kShadowCorner, kShadowCorner);
            m_middle = QColor::fromRgba(middle);
        }
        // Each row that changes repaints the column under it: the shadow is put together once per
        // size of the card, and each repaint only lays it down.
        if (m_shadow.size() != target.size()) {
            QPixmap shadow(target.size());
            shadow.fill(Qt::transparent);
            QPainter p(&shadow);
            drawPieces(p, shadow.rect());
            p.end();
            m_shadow = shadow;
        }
        QPainter p(this);
        p.drawPixmap(target.topLeft(), m_shadow);
    }

private:
    QRect shadowRect() const
    {
        return m_card->geometry().translated(0, kShadowOffsetY).adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
    }

    // The nine pieces: the corners as they are, the edges stretched along the card, and the
    // middle, where the blur is one even shade, filled with that shade.
    void drawPieces(QPainter &p, const QRect &target) const
    {
        const int c = kShadowCorner;
        const int side = m_patch.width();
        const int w = target.width() - 2 * c;
        const int h = target.height() - 2 * c;
        const QPoint o = target.topLeft();
        p.drawPixmap(o, m_patch, QRect(0, 0, c, c));
        p.drawPixmap(o + QPoint(c + w, 0), m_patch, QRect(side - c, 0, c, c));
        p.drawPixmap(o + QPoint(0, c + h), m_patch, QRect(0, side - c, c, c));
        p.drawPixmap(o + QPoint(c + w, c + h), m_patch, QRect(side - c, side - c, c, c));
        if (w > 0) {
            p.drawPixmap(QRect(o + QPoint(c, 0), QSize(w, c)), m_patch, QRect(c, 0, side - 2 * c, c));
            p.drawPixmap(QRect(o + QPoint(c, c + h), QSize(w, c)), m_patch, QRect(c, side - c, side - 2 * c, c));
        }
        if (h > 0) {
            p.drawPixmap(QRect(o + QPoint(0, c), QSize(c, h)), m_patch, QRect(0, c, c, side - 2 * c));
            p.drawPixmap(QRect(o + QPoint(c + w, c), QSize(c, h)), m_patch, QRect(side - c, c, c, side - 2 * c));
        }
        if (w > 0 && h > 0)
            p.fillRect(QRect(o + QPoint(c, c), QSize(w, h)), m_middle);
    }

private:
    QWidget *m_card = nullptr;
    QPixmap m_patch;  // the shadow of the smallest card, blurred once
    QColor m_middle;  // the even shade of its middle
    QPixmap m_shadow; // the whole shadow at the card's size
    QRect m_shadowAt; // where the shadow is, as of the card's last move or resize
};

namespace {
constexpr int cardPadding = 20;
}

SplashScreen::SplashScreen(QWidget *parent)
    : SplashScreen(SplashSeams{}, parent)
{
}

SplashScreen::SplashScreen(SplashSeams seams, QWidget *parent)
    : QWidget(parent)
    , m_state(new SplashScreenState(std::make_shared<platform::ui::WidgetContext>(this), std::move(seams), this))
    , m_primeiroQuadro(platform::AppContext::mainEngine() ? platform::AppContext::mainEngine()->firstFrame() : nullptr)
{
    setObjectName(QStringLiteral("SplashScreen"));
    // On the one thread the window's first paint would go before the runner's first steps and
    // requests; held until the card is there, the paint follows them.
    if (m_primeiroQuadro.held())
        m_primeiroQuadroTimer.start(kPrimeiroQuadroMaxMillis, false, [this] { m_primeiroQuadro.release(); });
    // The background is read when it is first painted. The rest (the logos, the card and its
    // texts, whose first use starts the font machinery) is put together once the downloads have
    // left, while their answers are on the way, so that neither the server time nor the downloads
    // wait behind it; or when the run stops or ends, when the server is slow to answer, or when no
    // step has moved for a while before the run reaches the server.
    connect(m_state, &SplashScreenState::faseMudou, this, [this](int fase) {
        if (montado())
            _faseRow(fase);
        else if (!m_servidorAlcancado)
            esperarMontagem(kMontagemMaxMillis);
    });
    connect(m_state, &SplashScreenState::painelMudou, this, [this] {
        if (montado())
            mostrarPainel();
        else if (m_state->etapaFalha() || m_state->erroNaoTratado() || m_state->avisosVisiveis())
            montar(); // with its panel
    });
    connect(m_state, &SplashScreenState::contagemMudou, this, &SplashScreen::mostrarContagem);
    connect(m_state, &SplashScreenState::versaoMudou, this, &SplashScreen::mostrarVersao);
    connect(m_state, &SplashScreenState::abrirAppPedido, this, [this] {
        montar();
        splash_support::pushHome(this);
    });
    connect(m_state, &SplashScreenState::esperandoServidor, this, [this] {
        m_servidorAlcancado = true;
        if (!montado())
            esperarMontagem(kEsperaServidorMaxMillis);
    });
    // Queued: the requests' own first turn of the event loop, which sends them, comes before the
    // card.
    connect(m_state, &SplashScreenState::downloadsIniciados, this, [this] { montar(); }, Qt::QueuedConnection);
    esperarMontagem(kMontagemMaxMillis);
    // The first run starts once the screen is in place on its navigator.
    QMetaObject::invokeMethod(m_state, [state = m_state] { state->start(); }, Qt::QueuedConnection);
}

SplashScreen::~SplashScreen()
{
    // The runner goes first: nothing it still finishes may reach the rows.
    m_state->disconnect(this);
}

int SplashScreen::cardWidth(int screenWidth)
{
    return qMin(480, screenWidth - 32);
}

void SplashScreen::esperarMontagem(qint64 millis)
{
    // A step that stays long (a slow answer of the host or of the server) shows the card anyway.
    m_montagemTimer.start(millis, false, [this] { montar(); });
}

bool SplashScreen::montar()
{
    if (m_card)
        return false;
    m_montagemTimer.stop();
    m_logo = platform::ui::picture(QStringLiteral("assets/icons/quillo.png"));
    m_maker = platform::ui::picture(QStringLiteral("assets/icons/valdor.png"));
    build();
    m_primeiroQuadroTimer.stop();
    m_primeiroQuadro.release();
    return true;
}

void SplashScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    platform::ui::touch::scrollByFinger(m_scroll);
    outer->addWidget(m_scroll);

    auto *column = new SplashColumn;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);
    layout->addStretch(1);

    m_logoLabel = new QLabel;
    m_logoLabel->setObjectName(QStringLiteral("logoQuillo"));
    m_logoLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logoLabel, 0, Qt::AlignHCenter);

    m_gap = new QWidget;
    layout->addWidget(m_gap);

    m_card = new SplashCard;
    column->setCard(m_card);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(cardPadding, cardPadding - 4, cardPadding, cardPadding - 4);
    m_cardLayout->setSpacing(2);
    layout->addWidget(m_card, 0, Qt::AlignHCenter);

    layout->addSpacing(14);
    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("versao"));
    QFont small = m_version->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_version->setFont(small);
    m_version->setStyleSheet(QStringLiteral("color: %1;").arg(splash_cores::textoSecundario.name()));
    layout->addWidget(m_version, 0, Qt::AlignHCenter);

    layout->addSpacing(10);
    m_makerLabel = new QLabel;
    m_makerLabel->setObjectName(QStringLiteral("logoValdor"));
    m_makerLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_makerLabel, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    m_scroll->setWidget(column);
    // The scroll area paints its content's background by default; the picture must show through.
    column->setAutoFillBackground(false);
    applySizes();

    // One row per phase, made once and updated in place from then on.
    for (std::size_t i = 0; i < m_state->fases().size(); ++i) {
        auto *row = new FaseRow;
        m_cardLayout->addWidget(row);
        m_rows.push_back(row);
        _faseRow(int(i));
    }
    mostrarPainel();
    mostrarVersao(m_state->versao());
}

void SplashScreen::applySizes()
{
    const int w = qMax(1, width());
    const int h = qMax(1, height());
    const QSize logoBox(qMax(1, int(w * 0.30)), qMax(1, int(h * 0.15)));
    m_logoLabel->setFixedSize(logoBox);
    if (!m_logo.isNull())
        m_logoLabel->setPixmap(m_logo.scaled(logoBox, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_gap->setFixedHeight(int(h * 0.05));
    m_card->setFixedWidth(qMax(1, cardWidth(w)));
    const int makerWidth = qMax(1, int(w * 0.15));
    if (!m_maker.isNull()) {
        const QPixmap scaled = m_maker.scaledToWidth(makerWidth, Qt::SmoothTransformation);
        m_makerLabel->setPixmap(scaled);
        m_makerLabel->setFixedSize(scaled.size());
    } else {
        m_makerLabel->setFixedWidth(makerWidth);
    }
}

int SplashScreen::contentWidth() const
{
    return m_card->width() - 2 * cardPadding;
}

void SplashScreen::_faseRow(int fase)
{
    if (fase < 0 || std::size_t(fase) >= m_rows.size())
        return;
    m_rows[std::size_t(fase)]->mostrar(m_state->fases()[std::size_t(fase)], contentWidth());
}

void SplashScreen::mostrarPainel()
{
    // The old panel may hold the button whose click brought us here: it goes on the next turn.
    if (m_painel) {
        m_painel->hide();
        m_cardLayout->removeWidget(m_painel);
        m_painel->deleteLater();
    }
    QWidget *painel = nullptr;
    if (m_state->etapaFalha() || m_state->erroNaoTratado())
        painel = _painelErro(contentWidth());
    else if (m_state->avisosVisiveis())
        painel = _painelAvisos(contentWidth());
    if (painel) {
        // The gap above the panel comes and goes with it.
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 12, 0, 0);
        layout->addWidget(painel);
        m_cardLayout->addWidget(holder);
        painel = holder;
    }
    m_painel = painel;
}

void SplashScreen::mostrarVersao(const QString &versao)
{
    if (!m_version)
        return; // the card reads it when it is put together
    m_version->setText(versao.isEmpty() ? QString() : QStringLiteral("Versão ") + versao);
    m_version->setVisible(!versao.isEmpty());
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_card)
        return;
    const int before = m_card->width();
    applySizes();
    if (m_card->width() != before) {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            _faseRow(int(i));
        mostrarPainel();
    }
}

void SplashScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Under the home screen for good: the stretched copy of the background is made again should
    // the screen show once more.
    m_fundo = QPixmap();
}

void SplashScreen::paintEvent(QPaintEvent *event)
{
    if (!m_backgroundLido) {
        m_background = platform::ui::picture(QStringLiteral("assets/imgs/back.png"));
        m_backgroundLido = true;
    }
    QPainter p(this);
    if (m_background.isNull()) {
        p.fillRect(rect(), QColor(0xE8, 0xEE, 0xF3));
        return;
    }
    // The picture is a soft gradient kept at half the common screen's size (it reads in a quarter
    // of the time a full-size one takes), stretched smoothly to the screen once per size of the
    // screen: the first frame paints all of it anyway, and each later repaint (a row that
    // changes, the spinning ring) then copies its part instead of stretching it again.
    const qreal ratio = devicePixelRatioF();
    if (m_fundo.isNull() || m_fundo.deviceIndependentSize() != QSizeF(size()) || m_fundo.devicePixelRatio() != ratio) {
        m_fundo = QPixmap(size() * ratio);
        m_fundo.setDevicePixelRatio(ratio);
        QPainter stretch(&m_fundo);
        stretch.setRenderHint(QPainter::SmoothPixmapTransform);
        stretch.drawPixmap(rect(), m_background);
    }
    const QRect part = event->rect();
    p.drawPixmap(part, m_fundo, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
}
