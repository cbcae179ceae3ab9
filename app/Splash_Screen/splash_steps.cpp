// The nineteen start-up steps and what each one does. Widget-free, like the runner.

#include "Splash_Screen/splash_state.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/host_config.h"
#include "ball/ball_file.h"
#include "ball/ball_prefs.h"
#include "core/repositories/bio_repository.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/repositories/tara_repository.h"
#include "core/services/config_dp.h"
#include "core/services/config_service.h"
#include "core/services/local_options.h"
#include "core/services/store_server.h"
#include "utils/app_version_info.h"
#include "utils/local_files.h"
#include "ball/scale_connect.h"
#include "ball/scales.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/second_screen_prefs.h"
#include "core/services/server_clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QCoreApplication>

namespace {

constexpr qint64 serverStepTimeout = 30000;

std::shared_ptr<Etapa> etapa(QString label, std::function<QCoro::Task<>()> action, bool optional,
                             std::optional<qint64> timeout = std::nullopt)
{
    auto e = std::make_shared<Etapa>();
    e->label = std::move(label);
    e->action = std::move(action);
    e->optional = optional;
    e->timeoutMillis = timeout;
    return e;
}

QCoro::Task<> carregarModoBizerba()
{
    co_await BizerbaPrefs::load();
}

QCoro::Task<> carregarRelogioLocal()
{
    ServerClock::load();
    co_return;
}

QCoro::Task<> carregarPreferenciasBalanca()
{
    co_await BallPrefs::load();
    co_await BallLeituraPrefs::load();
    if (isBizerba)
        BallPrefs::ballOn = true;
}

QCoro::Task<> carregarConfiguracoesDispositivo()
{
    // Without a record the terminal goes on with the built-in values; the step still succeeds.
    ConfigDp().initializeConfigurations();
    co_return;
}

QCoro::Task<> sincronizarHora()
{
    // The same header every store-server request carries, made once by StoreServer.
    platform::HttpHeaders headers = StoreServer::headers();
    co_await ServerClock::syncDatasnapServerTime(
        std::move(headers), StoreServer::address(QStringLiteral("getservertime"), {}, StoreServer::Route::Root).toString());
}

QCoro::Task<> configuracoesServidor()
{
    co_await ConfigService().retornaConfigs();
    co_await ConfigService().retornaConfig();
}

QCoro::Task<> funcionarios()
{
    co_await FuncRepository().retornaFunc();
}

QCoro::Task<> categorias()
{
    co_await CategoryRepository().retornaCate();
}

QCoro::Task<> produtos(platform::ScreenContext *context)
{
    // The rows of a reply sure to read are read once the home screen's request is out.
    co_await ProdRepository().retornaJsonNaPartida(context);
}

QCoro::Task<> codigosDeBarras()
{
    co_await ProdRepository().retornaBarras();
}

QCoro::Task<> taras()
{
    co_await TaraRepository().retornaTaras();
}

QCoro::Task<> digitais()
{
    co_await BioRepository().retornaDigitais();
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Fases SplashScreenState::_montarFases()
{
    Fases fases;

    Fase preparo;
    preparo.titulo = QStringLiteral("Preparando o equipamento");
    preparo.icone = FaseIcone::engrenagem;
    preparo.etapas = {
        etapa(QStringLiteral("Configurando tela"), &SplashScreenState::pedirTelaCheia, true),
        etapa(QStringLiteral("Lendo versão do app"), [this] { return _initPackageInfo(); }, true),
        etapa(QStringLiteral("Solicitando permissões"), &SplashScreenState::callPermi, false),
        etapa(QStringLiteral("Carregando modo Bizerba"), carregarModoBizerba, false),
        etapa(QStringLiteral("Obtendo ID do dispositivo"), [this] { return initId(); }, false),
        etapa(QStringLiteral("Carregando relógio local"), carregarRelogioLocal, false),
        etapa(QStringLiteral("Lendo configurações locais"), [this] { return _lerConfigsLocais(); }, false),
        etapa(QStringLiteral("Carregando preferências da balança"), carregarPreferenciasBalanca, false),
        etapa(QStringLiteral("Configurando segunda tela"), SecondScreenPrefs::apply, true),
    };
    fases.push_back(std::move(preparo));

    Fase servidor;
    servidor.titulo = QStringLiteral("Conectando ao servidor");
    servidor.icone = FaseIcone::servidor;
    servidor.etapas = {
        etapa(QStringLiteral("Carregando configurações do dispositivo"), carregarConfiguracoesDispositivo, false, serverStepTimeout),
        etapa(QStringLiteral("Sincronizando hora com o servidor"), sincronizarHora, true, serverStepTimeout),
    };
    fases.push_back(std::move(servidor));

    Fase dados;
    dados.titulo = QStringLiteral("Baixando dados");
    dados.icone = FaseIcone::nuvemDownload;
    dados.paralela = true;
    dados.etapas = {
        etapa(QStringLiteral("Funcionários"), funcionarios, false, serverStepTimeout),
        etapa(QStringLiteral("Categorias"), categorias, false, serverStepTimeout),
        etapa(QStringLiteral("Produtos"), [this] { return produtos(this); }, false, serverStepTimeout),
        etapa(QStringLiteral("Configurações do servidor"), configuracoesServidor, false, serverStepTimeout),
        etapa(QStringLiteral("Códigos de barras"), codigosDeBarras, true, serverStepTimeout),
        etapa(QStringLiteral("Taras"), taras, true, serverStepTimeout),
        etapa(QStringLiteral("Digitais"), digitais, true, serverStepTimeout),
    };
    fases.push_back(std::move(dados));

    Fase balanca;
    balanca.titulo = QStringLiteral("Conectando balança");
    balanca.icone = FaseIcone::balanca;
    balanca.etapas = {etapa(QStringLiteral("Conectando balança"), [this] { return _conectaBalanca(); }, true)};
    fases.push_back(std::move(balanca));

    return fases;
}

void SplashScreenState::concluirLeiturasAdiadas()
{
    ProdRepository::concluirCarga();
}

QCoro::Task<> SplashScreenState::pedirTelaCheia()
{
    // The desktop window manages its own full-screen mode; there are no system bars to hide.
    co_return;
}

QCoro::Task<> SplashScreenState::callPermi()
{
    // Bluetooth scan, Bluetooth connect and storage need no run-time grant on the desktop: each
    // request is answered at once and the answers are not looked at.
    co_return;
}

QCoro::Task<> SplashScreenState::_initPackageInfo()
{
    // The same source as the general settings page; a version that cannot be read fails this
    // optional step.
    const AppVersion version = co_await AppVersionInfo::read();
    if (mounted()) {
        m_versao = version.full();
        emit versaoMudou(m_versao);
    }
}

QCoro::Task<> SplashScreenState::initId()
{
    if (isBizerba) {
        const QString id = co_await BizerbaPrefs::hardwareId();
        HostConfig::deviceId = id;
        if (id.isEmpty())
            throw platform::AppError(QStringLiteral("Não foi possível obter o UUID da placa-mãe da Bizerba."));
        co_return;
    }
    const QString id = QString::fromUtf8(m_seams.machineId());
    HostConfig::deviceId = id;
    if (id.isEmpty())
        throw platform::AppError(QStringLiteral("Não foi possível obter o ID do dispositivo."));
}

QCoro::Task<> SplashScreenState::_lerConfigsLocais()
{
    lerConfigsLocais();
    co_return;
}

QCoro::Task<> SplashScreenState::_conectaBalanca()
{
    platform::console(QStringLiteral("[BALANÇA][Splash] isBizerba=") + flag(isBizerba) + QStringLiteral(" | ballBlue=")
                      + flag(ballBlue));
    // The connections are the scales', not this screen's: each comes up (or fails) whatever the
    // user taps meanwhile, and only what it tells this screen ends with it.
    if (isBizerba) {
        co_await platform::effect(&BizerbaBall::connectTo);
        co_return;
    }
    if (ballBlue) {
        // Not waited for; it reports its own outcome in a dialog over this screen while that is
        // still there, and the link stays with the scale once "Início" has removed the screen.
        platform::spawnEffect(&Scales::of().bluetooth, [this] { return BlueBall::connect(HostConfig::balancaMac, this); });
        co_return;
    }
    const std::optional<BallSalva> salva = lerBallSalva();
    if (!salva) {
        platform::console(QStringLiteral("[BALANÇA][Splash] Nenhuma balança salva (ball.json não existe)"));
        co_return;
    }
    platform::console(QStringLiteral("[BALANÇA][Splash] ballSerial salvo: \"") + salva->ballSerial + QLatin1Char('"'));
    if (salva->temPorta) {
        auto conectar = [porta = salva->ballSerial] { return SerialBall::connectTo(porta); };
        co_await platform::effect(conectar);
    }
}
