#pragma once
// "Vincula sub-departamento": one switch per subdepartment of a department (or one for the
// department itself when it has none) for the list and printer chosen in `VinculaImp`, and
// "Salvar", which sends the routing rows.
//
// With subdepartments, "Salvar" posts only once both reads (subdepartments and routed rows) have
// succeeded: a save from a failed or unfinished read would post "F" for every subdepartment and
// un-route the department.

#include "mapClass/dp_list_imp.h"
#include "mapClass/sub_depart.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CardModel;
class CardView;
class QPushButton;

class subdeptState : public QObject
{
    Q_OBJECT

public:
    enum class Read { Pending, Done, Failed };

    subdeptState(QWidget *screen, DpListImp dept);

    const DpListImp dept;
    bool departamento;
    RecordList<SubDepart> subdepartamentos;
    QStringList vinculados;
    Read subRead = Read::Pending;
    Read itemRead = Read::Pending;
    bool salvando = false;

    void start();
    // A change of a subdepartment's switch toggles its code among the linked ones.
    void alternarSub(int index);
    void alternarDepartamento();
    // The app bar's action: "Desmarcar todos" while codes are linked, else "Marcar todos".
    QString acaoTexto() const;
    void marcarTodos();
    void salvar();

    static inline const QString kAguarde = QString::fromUtf8("Aguarde, carregando vínculos...");
    static inline const QString kLeituraFalhou = QString::fromUtf8("Não foi possível ler os vínculos atuais. Nada foi salvo.");
    static inline const QString kFalhaSub = QString::fromUtf8("Falha ao associar subdepartamento, tente novamente!");
    static inline const QString kFalhaDp = QString::fromUtf8("Falha ao associar departamento, tente novamente!");

signals:
    void changed();

private:
    QCoro::Task<> retornaSubDerpart();
    QCoro::Task<> retornaItemImp();
    QCoro::Task<> enviar(bool comSubdepartamentos);
    bool mounted() const;
    void dialog(const QString &title);

    QPointer<QWidget> m_screen;
};

class subdept : public QWidget
{
    Q_OBJECT

public:
    explicit subdept(DpListImp dept, QWidget *parent = nullptr);

    subdeptState *state() const { return m_state; }

private:
    void redraw();

    subdeptState *m_state;
    QPushButton *m_action;
    CardModel *m_cards;
    CardView *m_view;
};
