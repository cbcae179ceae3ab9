#pragma once
// The customer page of the second engine: the open comanda's items and total on a near-black
// screen, with the logo in a strip along the right edge that stays visible while the host's video
// covers the rest. The host tells it what to show on the "second_screen" channel: "consumidos"
// with a customer payload, or "video"; a page that starts late asks "ready" for the current state.

#include "platform/app_context.h"

#include <engine/methodchannel.h>
#include <engine/value.h>

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <memory>

class ElidedLabel;
class QLabel;
class QListView;
class QStackedWidget;

// What the page shows. Applying a mode changes the panel's visibility; only "consumidos" with a
// map replaces the comanda's data, so "video" and then "consumidos" without args shows the
// previous comanda again.
struct SecondScreenPageState
{
    using Item = QMap<QString, QString>;

    bool showItems = false;
    QString comanda;
    QString mesa;
    QString total = QStringLiteral("0,00");
    QList<Item> items;

    SecondScreenPageState applied(const QString &mode, const engine::Value &args) const;
    // A channel value as the page shows it: texts as they are, numbers and bools written out,
    // anything else "".
    static QString text(const engine::Value &value);
};

// The items as rows of a list view: a snapshot swapped whole.
class SecondScreenItemsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { DescricaoRole = Qt::UserRole + 1, QtdRole, TotalRole };
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<SecondScreenPageState::Item> items);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SecondScreenPageState::Item> m_items;
};

class SecondScreenPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripWidth = 220;

    // `context` may be null (no channel: the page stays on its defaults).
    explicit SecondScreenPage(platform::AppContext *context, QWidget *parent = nullptr);
    ~SecondScreenPage() override;

    const SecondScreenPageState &state() const { return m_state; }
    // _applyState: while the page exists (whether or not it is visible yet).
    void applyState(const QString &mode, const engine::Value &args);

private:
    void render();

    std::unique_ptr<engine::MethodChannel> m_channel;
    SecondScreenPageState m_state;
    SecondScreenItemsModel *m_model = nullptr;
    QWidget *m_panel = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    ElidedLabel *m_total = nullptr;
    QStackedWidget *m_body = nullptr;
    QListView *m_list = nullptr;
};
