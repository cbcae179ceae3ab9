#pragma once
// The start-up screen's state and its runner: builds the phases once, runs the pending steps
// phase by phase (the download phase all at once), stops at a failed mandatory step, and opens the
// home screen at once, or after a countdown when some optional step only warned.

#include "Splash_Screen/startup_model.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/context.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

// Test seams: change the phases once they are built (make a step fail, hang or succeed) and
// replace the source of the installation's identifier.
struct SplashSeams
{
    std::function<void(Fases &)> ajustarFases;
    std::function<QByteArray()> machineId;
};

class _SplashScreenState : public QObject, private platform::ScreenContext
{
    Q_OBJECT

public:
    _SplashScreenState(QWidget *screen, SplashSeams seams);
    ~_SplashScreenState() override;

    // Starts the first run inside the screen's guarded zone.
    void start();

    // What the screen shows.
    Fases &fases();
    const QString &versao() const { return m_versao; }
    int geracao() const { return m_geracao; }
    bool executando() const { return m_running; }
    const std::shared_ptr<_Etapa> &etapaFalha() const { return m_etapaFalha; }
    const std::exception_ptr &erroNaoTratado() const { return m_erroNaoTratado; }
    const QString &traceNaoTratado() const { return m_traceNaoTratado; }
    bool detalhesVisiveis() const { return m_detalhes; }
    bool avisosVisiveis() const { return m_avisos; }
    int contagem() const { return m_contagem; }
    bool contagemAtiva() const { return m_contagemTimer.isActive(); }

    // The operations of the screen.
    Fases _montarFases();
    QCoro::Task<> _executar(bool refazerAvisos = false);
    QCoro::Task<> _rodarEtapa(std::shared_ptr<_Etapa> etapa);
    void _abrirApp();
    void alternarDetalhes();

    // Step actions.
    static QCoro::Task<> pedirTelaCheia();
    static QCoro::Task<> callPermi();
    QCoro::Task<> _initPackageInfo();
    QCoro::Task<> initId();
    QCoro::Task<> _lerConfigsLocais();
    QCoro::Task<> _conectaBalanca();

    // The error and trace the error panel explains: the failed step's, else the unhandled one.
    std::exception_ptr erroDoPainel() const;
    QString traceDoPainel() const;
    // The technical text of the error panel, as shown and as copied.
    QString detalhesDoPainel() const;

    // The card's contents (phase rows, then the error or the warnings panel), `largura` wide.
    QWidget *buildCard(int largura);
    QWidget *_faseRow(const _Fase &fase, int largura);
    static QWidget *_iconeStatus(_Status status);
    QWidget *_painelErro(int largura);
    QWidget *_painelAvisos(int largura);

signals:
    void changed();

private:
    bool mounted() const override { return *m_alive; }
    void showTitleDialog(const QString &title) override;
    bool runIsCurrent(int geracao) const;
    void redraw();
    void onEscapedError(std::exception_ptr error);
    void startCountdown();

    QPointer<QWidget> m_screen;
    SplashSeams m_seams;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<platform::GuardedZone> m_zone;

    std::optional<Fases> m_fases;
    QString m_versao;
    int m_geracao = 0;
    bool m_running = false;
    std::shared_ptr<_Etapa> m_etapaFalha;
    std::exception_ptr m_erroNaoTratado;
    QString m_traceNaoTratado;
    bool m_detalhes = false;
    bool m_avisos = false;
    int m_contagem = 5;
    platform::Timer m_contagemTimer;
};
