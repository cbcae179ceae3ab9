#pragma once
// The start-up runner: builds the phases once, runs the pending steps phase by phase (the
// download phase all at once), stops at a failed mandatory step, and asks for the home screen at
// once, or after a countdown on the application clock when some optional step only warned.
//
// Widget-free: it knows its screen only as a ScreenContext (is it still shown, put a dialog over
// it), and tells its view what changed through the signals below, so that the view redraws only
// that. Escaped errors of the tasks it owns reach its own zone and end the run with the error
// panel; the steps' actions are started inside that zone's scope, so what a step starts without
// waiting for it reports here too.

#include "Splash_Screen/startup_model.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/context.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// Test seams: change the phases once they are built (make a step fail, hang or succeed) and
// replace the source of the installation's identifier.
struct SplashSeams
{
    std::function<void(Fases &)> ajustarFases;
    std::function<QByteArray()> machineId;
};

class SplashScreenState : public QObject, private platform::ScreenContext
{
    Q_OBJECT

public:
    // `tela` is the screen the runner reports on; without one the runner counts as shown for as
    // long as it lives and has nowhere to put a dialog.
    SplashScreenState(std::shared_ptr<platform::ScreenContext> tela, SplashSeams seams, QObject *parent = nullptr);
    ~SplashScreenState() override;

    // Starts the first run inside the runner's guarded zone.
    void start();

    // What the screen shows.
    Fases &fases();
    const QString &versao() const { return m_versao; }
    int geracao() const { return m_geracao; }
    bool esperouServidor() const { return m_esperouServidor; }
    bool executando() const { return m_running; }
    const std::shared_ptr<Etapa> &etapaFalha() const { return m_etapaFalha; }
    const std::exception_ptr &erroNaoTratado() const { return m_erroNaoTratado; }
    const QString &traceNaoTratado() const { return m_traceNaoTratado; }
    bool detalhesVisiveis() const { return m_detalhes; }
    bool avisosVisiveis() const { return m_avisos; }
    int contagem() const { return m_contagem; }
    bool contagemAtiva() const { return m_contagemTimer.isActive(); }
    // The index of the phase that holds `etapa`; -1 when none does.
    int faseDe(const Etapa &etapa) const;

    // The operations of the screen.
    Fases _montarFases();
    QCoro::Task<> _executar(bool refazerAvisos = false);
    QCoro::Task<> _rodarEtapa(std::shared_ptr<Etapa> etapa);
    void _abrirApp();
    void alternarDetalhes();
    // The panels' buttons: "Tentar novamente" (error panel) and "Tentar de novo" (warnings panel)
    // start a run owned by the runner.
    void tentarNovamente();
    void tentarDeNovo();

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

signals:
    // A step of phase `fase` changed its status.
    void faseMudou(int fase);
    // The failed step, the unhandled error, the warnings or the details changed: the panel under
    // the rows is another one now.
    void painelMudou();
    // The warnings panel's countdown moved.
    void contagemMudou(int segundos);
    void versaoMudou(const QString &versao);
    // The runner waits for the store server for the first time: a server step has sent its
    // request and is left waiting for the answer. Emitted once per runner.
    void esperandoServidor();
    // Every step of the download phase has run to its first wait: the store's data is on its
    // way. Emitted once per runner.
    void downloadsIniciados();
    // Start-up is over: the screen opens the home screen.
    void abrirAppPedido();

private:
    bool mounted() const override;
    void showTitleDialog(const QString &title) override;
    bool runIsCurrent(int geracao) const;
    void mudouEtapa(const Etapa &etapa);
    void mudouTudo();
    void onEscapedError(std::exception_ptr error);
    void startCountdown();
    void mostrarDialogosAdiados();
    // What steps left to read once the run no longer waits for it (the products' rows), from the
    // event loop: after the home screen's request, when the run opens it.
    static void concluirLeiturasAdiadas();
    static void concluirLeiturasDepois();

    std::shared_ptr<platform::ScreenContext> m_tela;
    SplashSeams m_seams;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    platform::GuardedZone *m_zone = nullptr;

    std::optional<Fases> m_fases;
    QString m_versao;
    int m_geracao = 0;
    bool m_running = false;
    bool m_esperouServidor = false;
    bool m_downloadsIniciados = false;
    std::shared_ptr<Etapa> m_etapaFalha;
    std::exception_ptr m_erroNaoTratado;
    QString m_traceNaoTratado;
    bool m_detalhes = false;
    bool m_avisos = false;
    int m_contagem = 5;
    platform::Timer m_contagemTimer;
    // Dialogs asked for while the steps run, shown once the run has settled on its next page.
    QStringList m_dialogosAdiados;
};
