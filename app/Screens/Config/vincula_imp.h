#pragma once
// "Gerencia impressão": pick a print list and a registered printer, and see every department
// with how much of it that list routes to that printer. Tapping a department opens `subdept`.
//
// The state keeps the data and runs the requests; the screen draws it. Answers that come back
// after the screen has gone are dropped.

#include "mapClass/dp_list_imp.h"
#include "mapClass/imp_cad.h"
#include "mapClass/imp_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class CardModel;
class CardView;
class QComboBox;

class VinculaImpState : public QObject
{
    Q_OBJECT

public:
    explicit VinculaImpState(QWidget *screen);

    RecordList<ImpList> listas;
    RecordList<ImpCad> impressoras;
    RecordList<DpListImp> departamentos;
    ImpList selecionada;
    std::optional<int> escolhida;

    // Both reads together, as the screen opens.
    void start();
    void selecionarLista(int index);
    void tocarImpressora(int index);
    void tocarDepartamento(int index);
    // Reloads the departments after `subdept` closed, with the codes that screen edited.
    void attpg();

signals:
    void changed();

private:
    QCoro::Task<> retornaImpCad();
    QCoro::Task<> retornaImpList();
    QCoro::Task<> retornaDpList(QString codLista, QString codImp);
    QCoro::Task<> abrirDepartamento(std::shared_ptr<const DpListImp> dept);
    bool mounted() const;
    void dialog(const QString &title);

    QPointer<QWidget> m_screen;
    // Each reload of the departments counts; an older one that answers late is dropped.
    quint64 m_dpGeneration = 0;
};

class VinculaImp : public QWidget
{
    Q_OBJECT

public:
    explicit VinculaImp(QWidget *parent = nullptr);

    VinculaImpState *state() const { return m_state; }

private:
    void redraw();

    VinculaImpState *m_state;
    QComboBox *m_listas;
    CardModel *m_printers;
    CardView *m_printerView;
    CardModel *m_depts;
    CardView *m_deptView;
};
