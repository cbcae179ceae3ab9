#include "Splash_Screen/splash_screen.h"

#include "Splash_Screen/splash_colors.h"
#include "BaseConfigs/host_config.h"
#include "Splash_Screen/splash_support.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

// The translucent white rounded box that holds the phase rows.
class SplashCard : public QWidget
{
public:
    SplashCard()
    {
        setObjectName(QStringLiteral("progressCard"));
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(28);
        shadow->setOffset(0, 6);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(rect()), 18, 18);
    }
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
    , m_state(new _SplashScreenState(this, std::move(seams)))
{
    setObjectName(QStringLiteral("SplashScreen"));
    m_background.load(splash_support::assetPath(QStringLiteral("assets/imgs/back.png")));
    m_logo.load(splash_support::assetPath(QStringLiteral("assets/icons/quillo.png")));
    m_maker.load(splash_support::assetPath(QStringLiteral("assets/icons/valdor.png")));
    build();
    connect(m_state, &_SplashScreenState::changed, this, &SplashScreen::rebuildCard);
    // The first run starts once the screen is in place on its navigator.
    QMetaObject::invokeMethod(m_state, [state = m_state] { state->start(); }, Qt::QueuedConnection);
}

SplashScreen::~SplashScreen() = default;

int SplashScreen::cardWidth(int screenWidth)
{
    return qMin(480, screenWidth - 32);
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
    outer->addWidget(m_scroll);

    auto *column = new QWidget;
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
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(cardPadding, cardPadding - 4, cardPadding, cardPadding - 4);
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
    rebuildCard();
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

void SplashScreen::rebuildCard()
{
    // The old rows may hold the button whose click started this redraw; they go on the next turn.
    if (m_cardContent) {
        m_cardContent->hide();
        m_cardLayout->removeWidget(m_cardContent);
        m_cardContent->deleteLater();
    }
    m_cardContent = m_state->buildCard(m_card->width() - 2 * cardPadding);
    m_cardLayout->addWidget(m_cardContent);
    const QString versao = m_state->versao();
    m_version->setText(versao.isEmpty() ? QString() : QStringLiteral("Versão ") + versao);
    m_version->setVisible(!versao.isEmpty());
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int before = m_card->width();
    applySizes();
    if (m_card->width() != before)
        rebuildCard();
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_background.isNull()) {
        p.fillRect(rect(), QColor(0xE8, 0xEE, 0xF3));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_background);
}
