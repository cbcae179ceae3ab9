#pragma once
// The cards of the print settings screens (printers, departments, subdepartments): a model over
// one snapshot of card texts and a delegate that paints them, so a long list is never a widget
// per row. A card may be drawn as chosen, carry a switch at its right or a forward arrow, and
// show the printer icon.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

class QFrame;
class QPushButton;

struct Card
{
    QString title{};    // bold
    QString subtitle{}; // small italics (printers) or plain (departments)
    QString trailing{}; // at the right: the department counter
    bool chosen = false;
    std::optional<bool> switchOn{}; // a switch at the right
    bool arrow = false;
    bool icon = false;
    // Unchosen cards framed in white instead of grey.
    bool whiteBorder = false;
};

class CardModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { CardRole = Qt::UserRole + 1 };
    explicit CardModel(QObject *parent = nullptr);

    void setCards(std::vector<Card> cards);
    const std::vector<Card> &cards() const { return m_cards; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Card> m_cards;
};

class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Shape { Printer, Row };
    CardDelegate(Shape shape, QSize size, QObject *parent = nullptr);

    // Where a card's switch is drawn inside its cell.
    static QRect switchRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Shape m_shape;
    QSize m_size;
};

// A view of cards that tells which card was tapped and whether on its switch.
class CardView : public QListView
{
    Q_OBJECT

public:
    // A horizontal strip one card high, or a column (wrapping into a grid when `grid`).
    enum class Flow { Strip, Column, Grid };
    CardView(Flow flow, CardDelegate::Shape shape, QSize cardSize, QWidget *parent = nullptr);

    // The rectangle of a row in viewport coordinates (tests tap there).
    QRect cardRect(int row) const { return visualRect(model()->index(row, 0)); }

signals:
    void tapped(int row, bool onSwitch);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Flow m_flow;
    QSize m_cardSize;
};

// The bar of the settings screens: a back arrow, the centred title and an optional action
// button at the right.
QFrame *configBar(QWidget *screen, const QString &title, QPushButton *action = nullptr);
