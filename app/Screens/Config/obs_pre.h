#pragma once
// "Observações pré-cadastradas": the store's departments, loaded once; a department opens its
// observations (ObsPreDepat).

#include "Screens/Config/catalog_page.h"
#include "mapClass/depart.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CardModel;
class CardView;

class ObsPreState : public QObject
{
    Q_OBJECT

public:
    explicit ObsPreState(QWidget *screen);

    RecordList<Depart> departamentos;

    void start();
    // Opens the observations of the department at `index`.
    void _departCard(int index);

signals:
    void changed();

private:
    QCoro::Task<> retornaDerpart();
    QCoro::Task<> abrir(Depart depart);

    QPointer<QWidget> m_screen;
    catalog_page::ReadScope m_reads;
};

class ObsPre : public QWidget
{
    Q_OBJECT

public:
    explicit ObsPre(QWidget *parent = nullptr);

    ObsPreState *state() const { return m_state; }
    CardView *list() const { return m_view; }

private:
    void draw();

    ObsPreState *m_state;
    CardModel *m_model;
    CardView *m_view;
};
