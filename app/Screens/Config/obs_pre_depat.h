#pragma once
// "CORVELO", the observations of one department: adds one, deactivates one, and reloads after
// each. The reload started last decides what is shown, so a late answer of an older reload never
// brings back a row deactivated since.

#include "Screens/Config/catalog_page.h"
#include "mapClass/depart.h"
#include "mapClass/pre_obs.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QListView>
#include <QObject>
#include <QPointer>
#include <QStringListModel>
#include <QWidget>

class ObsPreDepatState : public QObject
{
    Q_OBJECT

public:
    ObsPreDepatState(Depart depart, QWidget *screen);

    const Depart depart;
    // Every active observation the server answered, and those of this department.
    RecordList<Pre_obs> todas;
    RecordList<Pre_obs> mostradas;
    platform::TextController campo;
    bool adicionando = false;

    void attpg();
    // "Adicionar".
    void adicionar();
    // The cancel button of the card at `index`: asks, and deactivates on "Sim".
    void _preobsCard(int index);

    static inline const QString kVazia = QString::fromUtf8("A observação não pode ser vazia.");
    static inline const QString kFalha = QString::fromUtf8("Falha ao salvar a observação.");
    static inline const QString kPergunta = QString::fromUtf8("Tem certeza que deseja excluir a observação?");

signals:
    void changed();

private:
    QCoro::Task<> reload(quint64 generation);
    QCoro::Task<> addObsPre(QString text);
    QCoro::Task<> perguntar(Pre_obs obs);
    QCoro::Task<> desativaObs(QString codObs);
    bool mounted() const;

    QPointer<QWidget> m_screen;
    quint64 m_generation = 0;
    catalog_page::ReadScope m_reads;
};

// The observation cards; tells when a card's cancel button was tapped.
class ObsCardView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;
    // Where the cancel button of a card is drawn.
    static QRect cancelRect(const QRect &cell);
    QRect cardRect(int row) const { return visualRect(model()->index(row, 0)); }

signals:
    void cancelTapped(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class ObsPreDepat : public QWidget
{
    Q_OBJECT

public:
    explicit ObsPreDepat(Depart depart, QWidget *parent = nullptr);

    ObsPreDepatState *state() const { return m_state; }
    ObsCardView *list() const { return m_view; }

private:
    void draw();

    ObsPreDepatState *m_state;
    QStringListModel *m_model;
    ObsCardView *m_view;
};
