#pragma once
// "Config. impressoras": the printers the server's Windows reports, a name field with
// "Vincular" that registers the chosen one under that name, and the registered printers, each
// opening `AltImp`.
//
// The registered-printers section shows how its own request went: that request starts on a
// redraw of the screen when none is out (never when it completes, which would poll the server
// for as long as the screen is open).

#include "mapClass/imp.h"
#include "mapClass/imp_cad.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class CardModel;
class CardView;
class QLabel;
class QLineEdit;
class QStackedWidget;

class imp_configState : public QObject
{
    Q_OBJECT

public:
    enum class Section { Pending, Failed, Done };

    explicit imp_configState(QWidget *screen);

    RecordList<Imp> windows;
    RecordList<ImpCad> registradas;
    QString escolhida;
    std::optional<int> cartaoEscolhido;
    platform::TextController nome;
    Section section = Section::Pending;
    bool sectionInFlight = false;

    void start();
    // Empties both lists and loads them again.
    void callFunctions();
    void tocarWindows(int index);
    void tocarRegistrada(int index);
    void vincular();
    // Redraws the screen, and asks for the section's status when no such request is out.
    void redraw();

    static inline const QString kInformeNome = QString::fromUtf8("Informe o nome da impressora.");
    static inline const QString kSelecioneWindows = QString::fromUtf8("Selecione uma impressora do Windows.");
    static inline const QString kVinculada = QString::fromUtf8("Impressora vinculada com sucesso!");
    static inline const QString kFalha = QString::fromUtf8("Falha ao vincular impressora, tente novamente!");
    static inline const QString kErroConexao = QString::fromUtf8("Erro de conexão, verifique sua rede!");

signals:
    // Something shown changed.
    void changed();

private:
    QCoro::Task<> retornaImp(quint64 generation);
    QCoro::Task<> retornaImpCad(quint64 generation);
    QCoro::Task<> status();
    QCoro::Task<> postImp(QString descricao, QString porta);
    QCoro::Task<> abrir(ImpCad imp);
    bool mounted() const;
    void dialog(const QString &title);

    QPointer<QWidget> m_screen;
    // Answers of an earlier reload are dropped, so a reload never shows a list twice.
    quint64 m_generation = 0;
};

class imp_config : public QWidget
{
    Q_OBJECT

public:
    explicit imp_config(QWidget *parent = nullptr);

    imp_configState *state() const { return m_state; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw();

    imp_configState *m_state;
    CardModel *m_windows;
    CardView *m_windowsView;
    QLineEdit *m_nome;
    QStackedWidget *m_section;
    CardModel *m_registradas;
    CardView *m_registradasView;
};
