/*
 * Lays out a panel beside a column whose keypad is centred between two stretches. A positive share
 * pins the column's width to that fraction of ScreenSize::getWidth and lets the panel stretch;
 * with a share of 0 the column takes the stretch instead.
 */
#include "Screens/order_body.h"

#include "Widgets/screen_size.h"

#include <QHBoxLayout>
#include <cmath>

OrderBody::OrderBody(QWidget *panel, QWidget *keypad, double columnShare, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_column(new QWidget)
    , m_share(columnShare)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(panel, columnShare > 0 ? 1 : 0);
    m_column->setObjectName(QStringLiteral("keypadColumn"));
    auto *columnRow = new QHBoxLayout(m_column);
    columnRow->setContentsMargins(0, 0, 0, 0);
    columnRow->addStretch(1);
    columnRow->addWidget(keypad);
    columnRow->addStretch(1);
    row->addWidget(m_column, columnShare > 0 ? 0 : 1);
    relayout();
}

void OrderBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OrderBody::relayout()
{
    // Recomputed on every resize: a share of 0.35 at a width of 1280 fixes the column at 448 px.
    if (m_share > 0)
        m_column->setFixedWidth(int(std::lround(ScreenSize::getWidth(this) * m_share)));
}
