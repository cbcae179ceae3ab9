#pragma once
// "Configurações da impressora": edits a registered printer's name, port, columns, footer space
// and font, and sends them with "Alterar".
//
// Every value starts from what the server has stored, so an edit of the name alone keeps the
// printer's layout. A stored value that is not among a dropdown's choices is offered as an extra
// choice; an empty one takes the default.

#include "mapClass/imp_cad.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

class AltImpState : public QObject
{
    Q_OBJECT

public:
    AltImpState(QWidget *screen, ImpCad imp);

    const ImpCad imp;
    platform::TextController nome;
    QString porta;
    QString colunas;
    QString espRodape;
    QString fonteNome;
    QString fonteEstilo;
    int fonteTamanho = 12;
    QStringList colunasChoices{QStringLiteral("40"), QStringLiteral("80")};
    QStringList espRodapeChoices{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")};
    QStringList fonteNomeChoices{QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Arial Black")};
    QStringList fonteEstiloChoices{QStringLiteral("Negrito"), QStringLiteral("Comum")};
    bool enviando = false;

    static constexpr int kMenorFonte = 6;
    static constexpr int kMaiorFonte = 72;

    void menos();
    void mais();
    void alterar();
    void cancelar();
    // The edit row as it would be sent now.
    ImpCad editado() const;

    static inline const QString kFalha = QString::fromUtf8("Falha ao modificar impressora, verifique a conexão!");

signals:
    void changed();

private:
    QCoro::Task<> postImp(ImpCad row);
    void closeOwnRoute();

    QPointer<QWidget> m_screen;
};

class AltImp : public QWidget
{
    Q_OBJECT

public:
    explicit AltImp(ImpCad imp, QWidget *parent = nullptr);

    AltImpState *state() const { return m_state; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();

    AltImpState *m_state;
    QLineEdit *m_nome;
    QLineEdit *m_porta;
    QComboBox *m_colunas;
    QComboBox *m_espRodape;
    QComboBox *m_fonteNome;
    QComboBox *m_fonteEstilo;
    QLabel *m_tamanho;
};
