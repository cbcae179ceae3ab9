#pragma once
// The "Balança" card, last on the general settings page: the scale switch, and then either the
// Bizerba block (state badge and error log) or the serial ports with the live weight panel and
// the four reading parameters. A tap on a port connects the scale and offers to keep that port
// in "ball" for the next start-up.
//
// The card keeps its own state (ports, tapped and saved port, the live panel) across redraws of
// its page: the page places the same card in each new body, so a toggle elsewhere neither lists
// the ports again nor restarts the panel.

#include "Screens/Config/peso_ao_vivo_view.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// The port names as tiles, each with the state that decides its look.
class PortTileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Tile { Default, Tapped, Plain };
    enum Role { TileRole = Qt::UserRole + 1 };

    explicit PortTileModel(QObject *parent = nullptr);

    void setTiles(QStringList names, std::optional<QString> saved, std::optional<QString> tapped);
    // The first state that applies: saved default, then tapped, else plain.
    static Tile _portTile(const QString &name, const std::optional<QString> &saved, const std::optional<QString> &tapped);
    Tile tileAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_names;
    std::optional<QString> m_saved;
    std::optional<QString> m_tapped;
};

class PortTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The reading parameters one call of `salvar` changes; the others keep their current values.
struct LeituraParcial
{
    std::optional<int> histereseG = std::nullopt;
    std::optional<int> intervaloMs = std::nullopt;
    std::optional<int> leituras = std::nullopt;
    std::optional<int> toleranciaG = std::nullopt;
};

class BalancaCard : public QWidget
{
    Q_OBJECT

public:
    explicit BalancaCard(QWidget *parent = nullptr);
    ~BalancaCard() override;

    // The card of `page`, made on its first call: the page puts it into each body it draws.
    static BalancaCard *forPage(QWidget *page);

    // The ports offered, the port last tapped and the port kept in "ball".
    const QStringList &portas() const { return m_portas; }
    const std::optional<QString> &tappedPort() const { return m_tapped; }
    const std::optional<QString> &savedPort() const { return m_saved; }
    PesoAoVivoView *painel() const { return m_painel; }
    QListView *portList() const { return m_portList; }

    // Reads "ball": its "ballSerial" text becomes the saved port; anything else leaves none.
    void _loadConfirmedPort();
    // Lists the ports again (the refresh button).
    void refresh();
    void toggleBall();
    QCoro::Task<> _connectWindowsPort(int index, QWidget *context);
    void salvar(LeituraParcial params);
    void restaurarPadrao();
    QCoro::Task<> _showBizerbaDebugLog();

    void redraw();

protected:
    // The list is 30 % of the window's height, known only once the card sits in it.
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _showConnectionResultDialog(QWidget *context, bool connected, QString portName);
    QWidget *_buildWindowsBalanca();
    QWidget *_buildBizerbaBalanca();
    QWidget *_buildLeituraBalanca();
    QWidget *_stepperRow(const QString &hint, const QString &label, int max, int min, std::function<void(int)> change,
                         int step, const QString &unit, int value);
    static QWidget *_connectionBadge(bool connected);
    static void gravarBall(const QString &port);
    bool mounted() const;

    QStringList m_portas;
    std::optional<QString> m_tapped;
    std::optional<QString> m_saved;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_card;
    QPointer<PesoAoVivoView> m_painel;
    QPointer<QListView> m_portList;
    PortTileModel *m_model;
};
