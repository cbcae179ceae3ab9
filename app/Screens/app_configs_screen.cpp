/*
 * A settings page that draws its sections into a scroll area and answers each switch, menu and
 * button by changing a setting, saving it and drawing the page again. redraw builds a whole new
 * body from the page's fields (m_lists, m_chosen, m_second, m_layout, m_printingLabel) and the
 * HostConfig options, so every change goes through those fields and then redraw. The loads
 * (version, print lists, second-screen preferences, label layout) run as coroutines that each
 * check, after their await, that the page still exists and is mounted before touching it. Host and
 * device work goes through the installed seams, and work that must finish runs through
 * platform::effect even if the page closes first.
 */
#include "Screens/app_configs_screen.h"

#include "BaseConfigs/host_config.h"
#include "Screens/Config/balanca_card.h"
#include "Screens/Config/config_layout.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "ball/bizerba_ball.h"
#include "core/services/bizerba_label_service.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/imp_service.h"
#include "core/services/local_options.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/widget_context.h"
#include "utils/app_version_info.h"
#include "platform/ui/touch.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QScreen>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Shown in the version chip until the version is read, and in the label-layout field while
// m_layout is empty.
const QString kLoading = QStringLiteral("Carregando...");

// Waits for the pushed route to end and drops its result, so a push can be spawned as a plain
// Task<>.
QCoro::Task<> ignoreEnd(QCoro::Task<Navigation::RouteEnd> push)
{
    co_await std::move(push);
}

// The host's settings object is saved by a coroutine of its own: the copy it saves must live as
// long as the call, which a lambda's parameter would not.
QCoro::Task<> saveSecondScreenPrefs(SecondScreenPrefs prefs)
{
    co_await prefs.save();
}

// Built from defaultSeams on first use and replaced as a whole by setSeams; each coroutine reads
// it when it reaches that line, so a later setSeams reaches coroutines that have not yet read it.
AppConfigsSeams &installedSeams()
{
    static AppConfigsSeams seams = AppConfigsScreen::defaultSeams();
    return seams;
}

// An AppError's own message is preferred; any other exception's what() is read as UTF-8.
QString messageOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const platform::AppError *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// The default print list, made on the server whatever the page does meanwhile; its notice shows
// only over a page still there (the context is this effect's own, and knows when its page went).
QCoro::Task<> criarListaPadrao(QPointer<QWidget> page)
{
    platform::ui::WidgetContext context(page.data());
    try {
        ImpService service;
        co_await service.inserirList(context);
    } catch (const std::exception &error) {
        // Only logged: no retry, and the page's menu stays empty on this visit.
        platform::console(QStringLiteral("[Configs] Falha ao criar a lista de impressão padrão: ") + messageOf(error));
    }
}

// The dialog's content: title, question and the two answers; closes with true or false.
QWidget *confirmDialog(bool wanted)
{
    // The frame is built without a parent; each button closes the dialog through the navigator
    // with false or true, and any other way of closing gives _confirmBizerbaMode an answer that is
    // not a bool, read as no.
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("confirmBizerba"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QFrame#confirmBizerba { background: white; border-radius: 12px; }"));
    box->setFixedWidth(420);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *title = new QLabel(wanted ? QStringLiteral("Ativar modo Bizerba") : QStringLiteral("Desativar modo Bizerba"));
    title->setObjectName(QStringLiteral("titleDialogText"));
    title->setStyleSheet(QStringLiteral("color: black; font-size: 19px; font-weight: bold;"));
    auto *text = new QLabel(QStringLiteral("O aplicativo será recarregado para aplicar a alteração. Deseja continuar?"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #424242; font-size: 15px;"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    auto *confirm = new QPushButton(QStringLiteral("Confirmar"));
    for (QPushButton *button : {cancel, confirm}) {
        button->setFocusPolicy(Qt::NoFocus);
        // The object names become "Cancelar" and "Confirmar", the buttons' own texts.
        button->setObjectName(button->text());
        button->setStyleSheet(QStringLiteral("QPushButton { color: #1565c0; font-size: 15px; font-weight: bold; border: none; padding: 8px 12px; }"));
        buttons->addWidget(button);
    }
    // Each connection's context is its own button, so it ends with that button.
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { Navigation::pop<bool>(cancel, false); });
    QObject::connect(confirm, &QPushButton::clicked, confirm, [confirm] { Navigation::pop<bool>(confirm, true); });
    column->addWidget(title);
    column->addWidget(text);
    column->addLayout(buttons);
    return box;
}

} // namespace

// The production functions behind each seam; setSeams falls back to these for any member left
// empty.
AppConfigsSeams AppConfigsScreen::defaultSeams()
{
    AppConfigsSeams seams;
    seams.connectBizerba = BizerbaBall::connectTo;
    seams.saveBizerbaMode = BizerbaPrefs::save;
    seams.makeSplash = [] { return Routes::make<route::SplashScreen>(); };
    seams.loadSecondScreen = SecondScreenPrefs::load;
    seams.saveSecondScreen = saveSecondScreenPrefs;
    seams.pickVideo = SecondScreenPrefs::pickVideo;
    seams.getLayout = BizerbaLabelService::getLayout;
    seams.pickLayout = BizerbaLabelService::pickLayout;
    seams.setLayout = BizerbaLabelService::setLayout;
    seams.imprimirEtiquetaTeste = BizerbaLabelService::imprimirEtiquetaTeste;
    return seams;
}

// Each of the ten members checked here that arrives empty takes the default, so a caller can
// replace one seam, for example only pickVideo, and keep the other nine.
void AppConfigsScreen::setSeams(AppConfigsSeams seams)
{
    AppConfigsSeams defaults = defaultSeams();
    auto pick = [](auto &given, const auto &fallback) {
        if (!given)
            given = fallback;
    };
    pick(seams.connectBizerba, defaults.connectBizerba);
    pick(seams.saveBizerbaMode, defaults.saveBizerbaMode);
    pick(seams.makeSplash, defaults.makeSplash);
    pick(seams.loadSecondScreen, defaults.loadSecondScreen);
    pick(seams.saveSecondScreen, defaults.saveSecondScreen);
    pick(seams.pickVideo, defaults.pickVideo);
    pick(seams.getLayout, defaults.getLayout);
    pick(seams.pickLayout, defaults.pickLayout);
    pick(seams.setLayout, defaults.setLayout);
    pick(seams.imprimirEtiquetaTeste, defaults.imprimirEtiquetaTeste);
    // Replaces the stored seams whole; calls already holding a copy, such as _confirmBizerbaMode,
    // keep theirs.
    installedSeams() = std::move(seams);
}

// Accepts 1 to 9 characters, each an ASCII digit: "0123" passes, "" and "1234567890" (ten digits)
// fail, and "12a" fails on its 'a'.
bool AppConfigsScreen::isUsableListCode(const QString &code)
{
    if (code.isEmpty() || code.size() > 9)
        return false;
    for (QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// m_versao starts as kLoading, so the chip built by _buildAppBar reads "Carregando..." until
// _initPackageInfo answers.
AppConfigsScreen::AppConfigsScreen(bool avancado, QWidget *parent)
    : QWidget(parent)
    , m_avancado(avancado)
    , m_versao(kLoading)
{
    setObjectName(QStringLiteral("AppConfigsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AppConfigsScreen { background: #f5f5f5; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildAppBar());
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    platform::ui::touch::scrollByFinger(m_scroll);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout->addWidget(m_scroll, 1);
    // Draws the sections once with no data yet: empty print menu, a busy bar for the second
    // screen, "Carregando..." for the layout.
    redraw();

    // Each load reports on its own, in whatever order the answers come; they start once the page
    // is on its navigator, since a result for a page that is not shown is dropped.
    QMetaObject::invokeMethod(this, [this] {
        platform::spawnForScreen(this, [&] { return _initPackageInfo(); });
        platform::spawnForScreen(this, [&] { return loadLists(); });
        if (isBizerba) {
            platform::spawnForScreen(this, [&] { return _loadSecondScreen(); });
            platform::spawnForScreen(this, [&] { return _loadLabelLayout(); });
        }
    }, Qt::QueuedConnection);
    if (isBizerba) {
        // A monitor plugged in or pulled out while the page is open: offer what the host sees now.
        auto reload = [this] { platform::spawnForScreen(this, [&] { return reloadMonitors(); }); };
        // The connections' context is this page, so they end when the page is destroyed.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, reload);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, reload);
    }
}

// The current body only: the next redraw swaps in a new one and deletes this one later, so the
// pointer must not be kept.
QWidget *AppConfigsScreen::body() const
{
    return m_scroll->widget();
}

// Built once by the constructor and never by redraw, so m_chip survives redraws and
// _initPackageInfo can set its text directly.
QWidget *AppConfigsScreen::_buildAppBar()
{
    m_chip = new QLabel(m_versao);
    m_chip->setObjectName(QStringLiteral("versionChip"));
    m_chip->setFixedHeight(24);
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: #424242; color: white; border-radius: 11px; padding: 3px 10px; font-size: 12px; }"));
    QAbstractButton *update = config_layout::barButton(QStringLiteral("⟳"), QStringLiteral("Buscar atualização"), QStringLiteral("updateButton"));
    connect(update, &QAbstractButton::clicked, this, &AppConfigsScreen::openUpdatePage);
    QList<QWidget *> right{m_chip, update};
    // The back button exists only in Bizerba mode.
    if (isBizerba) {
        QAbstractButton *back = config_layout::barButton(QStringLiteral("→"), QStringLiteral("Voltar"), QStringLiteral("backRight"));
        connect(back, &QAbstractButton::clicked, this, [this] { Navigation::pop(this); });
        right << back;
    }
    return config_layout::settingsBar(QStringLiteral("Configurações"), this, !isBizerba, right);
}

// Rebuilds every section from the current fields into a fresh widget instead of patching the old
// one; the NFC section appears only on the advanced page and the two Bizerba sections only in
// Bizerba mode.
void AppConfigsScreen::redraw()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("configsBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);
    column->addWidget(_buildDeviceSection());
    if (isBizerba) {
        column->addWidget(_buildSecondScreenSection());
        column->addWidget(_buildEtiquetaSection());
    }
    column->addWidget(_buildPrintingSection());
    if (m_avancado)
        column->addWidget(_buildNfcSection());
    column->addWidget(_buildAccessSection());
    column->addWidget(_buildBalancaSection());
    column->addStretch(1);

    // Read before the old body is taken out, then put back, so toggling a switch near the bottom
    // does not jump the page to the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(body);
    if (old)
        old->deleteLater();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *AppConfigsScreen::_buildDeviceSection()
{
    auto [contents, column] = config_layout::stack(8);
    const QString id = HostConfig::deviceId;
    // The id is copied into the lambda, so the clipboard gets the value shown when the section was
    // built.
    column->addWidget(config_layout::infoField(QStringLiteral("ID do dispositivo"), id, [id] {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(id);
    }));
    column->addWidget(config_layout::infoField(QStringLiteral("IP atual"), HostConfig::hostname));
    column->addWidget(config_layout::divider());
    // The switch asks to move to the opposite of the current mode; nothing changes until the
    // dialog is confirmed.
    column->addWidget(config_layout::switchRow(
        QStringLiteral("É Bizerba?"), [this] { platform::spawnForScreen(this, [&] { return _confirmBizerbaMode(!isBizerba); }); }, isBizerba,
        QStringLiteral("Ao alterar, o aplicativo recarrega no formato de tela e balança da Bizerba.")));
    return config_layout::sectionCard(contents, QStringLiteral("▣"), QStringLiteral("Dispositivo"));
}

QWidget *AppConfigsScreen::_buildPrintingSection()
{
    auto [contents, column] = config_layout::stack(8);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Lista de impressão utilizada neste dispositivo"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: black; font-size: 15px;"));
    auto *menu = new QComboBox;
    menu->setObjectName(QStringLiteral("printListMenu"));
    menu->setFocusPolicy(Qt::NoFocus);
    menu->setMinimumWidth(200);
    // One entry per list in m_lists, in order, so a menu index is also an index into m_lists; a
    // list with an empty description shows as "sem listas".
    for (const ImpList &list : m_lists)
        menu->addItem(list.descricao.isEmpty() ? QStringLiteral("sem listas") : list.descricao);
    // m_chosen of -1, when the saved list is not among them, leaves the menu with no selection.
    menu->setCurrentIndex(m_chosen);
    // Disabled while printing is off; toggling printing redraws, so the state follows.
    menu->setEnabled(HostConfig::impAtiva);
    connect(menu, &QComboBox::activated, this, [this](int index) {
        // Guards against an index outside m_lists, such as -1.
        if (index >= 0 && index < int(m_lists.size()))
            onChangedDropButton(m_lists[index]);
    });
    row->addWidget(label, 1);
    row->addWidget(menu);
    column->addLayout(row);
    column->addWidget(config_layout::divider());
    column->addWidget(config_layout::switchRow(QStringLiteral("Impressão ativa?"), [this] { toggle(HostConfig::impAtiva); },
                                               HostConfig::impAtiva));
    return config_layout::sectionCard(contents, QStringLiteral("☰"), QStringLiteral("Impressão"));
}

QWidget *AppConfigsScreen::_buildNfcSection()
{
    auto [contents, column] = config_layout::stack(8);
    column->addWidget(config_layout::switchRow(QStringLiteral("Habilitar leitura de NFC?"),
                                               [this] { toggle(HostConfig::nfcAtivo); }, HostConfig::nfcAtivo));
    auto *hint = new QLabel(QStringLiteral("Vincule Tags NFC a números de comanda para facilitar a operação."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #757575; font-size: 13px;"));
    column->addWidget(hint);
    auto *link = new QPushButton(QStringLiteral("Vincular nova Tag NFC"));
    link->setObjectName(QStringLiteral("nfcLinkButton"));
    link->setFocusPolicy(Qt::NoFocus);
    link->setMinimumHeight(44);
    // Follows the NFC switch, since toggle redraws the page.
    link->setEnabled(HostConfig::nfcAtivo);
    link->setStyleSheet(QStringLiteral("QPushButton { background: #1976d2; color: white; font-size: 15px; font-weight: bold; border-radius: 8px; }"
                                       "QPushButton:disabled { background: #bdbdbd; color: #eeeeee; }"));
    connect(link, &QPushButton::clicked, this, [this] { _showNfcLinkDialog(this); });
    column->addWidget(link);
    return config_layout::sectionCard(contents, QStringLiteral("◉"), QStringLiteral("NFC / Comandas"));
}

QWidget *AppConfigsScreen::_buildAccessSection()
{
    auto [contents, column] = config_layout::stack(6);
    // A row whose option is disabled gets no action and shows its note instead; option is a
    // reference to a HostConfig option, which the action keeps after this function returns.
    auto add = [&](const QString &label, bool &option, bool enabled, const QString &noteWhileDisabled) {
        std::function<void()> action;
        if (enabled)
            action = [this, &option] { toggle(option); };
        column->addWidget(config_layout::switchRow(label, action, option, enabled ? QString() : noteWhileDisabled));
    };
    add(QStringLiteral("Identifica o vendedor?"), HostConfig::identificaVendedor, true, {});
    // Can be switched only while seller identification is on; the same rule ties the automatic fee
    // to the service fee, and barcode login to biometric-only being off.
    add(QStringLiteral("Identifica o vendedor sempre?"), HostConfig::vendedorSempre, HostConfig::identificaVendedor,
        QStringLiteral("Esta opção requer que \"Identifica o vendedor\" esteja habilitada."));
    add(QStringLiteral("Não exibir no KDS?"), HostConfig::notShowKds, true, {});
    if (m_avancado) {
        add(QStringLiteral("Bloqueia comanda digitada?"), HostConfig::bloqueDigit, true, {});
        add(QStringLiteral("Somente autenticação biométrica?"), HostConfig::sBio, true, {});
        add(QStringLiteral("Identifica vendedor por código de barras"), HostConfig::loginCodBarras, !HostConfig::sBio,
            QStringLiteral("A identificação por código de barras não funciona quando a opção \"Somente autenticação biométrica\" está ativa."));
    }
    add(QStringLiteral("Habilitar taxa de serviço?"), HostConfig::usaTaxaServico, true, {});
    add(QStringLiteral("Taxa de acréscimo automática?"), HostConfig::taxa, HostConfig::usaTaxaServico,
        QStringLiteral("Esta opção requer que a \"Taxa de serviço\" esteja habilitada."));
    return config_layout::sectionCard(contents, QStringLiteral("⚙"), QStringLiteral("Funcionalidades"));
}

QWidget *AppConfigsScreen::_buildBalancaSection()
{
    return BalancaCard::forPage(this);
}

// Flips the option, applies the options' dependencies, redraws, then saves; a failed save is only
// logged, so the screen shows the change even when the disk does not hold it.
void AppConfigsScreen::toggle(bool &option)
{
    option = !option;
    aplicarDependenciasConfigs();
    redraw();
    _saveFiles();
}

// Only AppError is caught here; any other exception from salvarConfigsLocais reaches the caller.
void AppConfigsScreen::_saveFiles()
{
    try {
        salvarConfigsLocais();
    } catch (const platform::AppError &error) {
        platform::console(QStringLiteral("[Configs] Falha ao gravar configs: ") + error.message());
    }
}

// Stores the list's code and saves, then finds the first list with that code again to set the
// menu's selection; if none matches, m_chosen is -1.
void AppConfigsScreen::onChangedDropButton(const ImpList &list)
{
    HostConfig::lista = list.codLista;
    _saveFiles();
    m_chosen = -1;
    for (int i = 0; i < int(m_lists.size()); ++i) {
        if (m_lists[i].codLista == list.codLista) {
            m_chosen = i;
            break;
        }
    }
    redraw();
}

// Skips null records and lists whose code fails isUsableListCode, and selects the first kept list
// whose code equals the saved one; with codes "1", "x", "2" and saved "2", "x" is dropped, m_lists
// holds "1" and "2", and m_chosen is 1.
void AppConfigsScreen::buildDropDownMenuItems(const RecordList<ImpList> &lists)
{
    m_lists.clear();
    m_chosen = -1;
    for (const auto &list : lists) {
        if (!list)
            continue;
        if (!isUsableListCode(list->codLista)) {
            platform::console(QStringLiteral("[Configs] Lista de impressão ignorada, código inválido: \"") + list->codLista
                              + QLatin1Char('"'));
            continue;
        }
        if (m_chosen < 0 && list->codLista == HostConfig::lista)
            m_chosen = int(m_lists.size());
        m_lists.push_back(*list);
    }
}

void AppConfigsScreen::_showNfcLinkDialog(QWidget *context)
{
    // With no claim from the navigator, the tap is ignored; the claim is moved into the push.
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        return;
    platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePush(std::move(claim), context, Routes::make<route::Nfe_comandas>())); });
}

void AppConfigsScreen::openUpdatePage()
{
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        return;
    platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePush(std::move(claim), this, Routes::make<route::UpdateAppPage>())); });
}

// On a failed read the chip keeps "Carregando..."; on success the text is kept in m_versao as well
// as shown.
QCoro::Task<> AppConfigsScreen::_initPackageInfo()
{
    QPointer<AppConfigsScreen> self = this;
    AppVersion version;
    try {
        version = co_await AppVersionInfo::read();
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[Configs] Versão do aplicativo não lida: ") + messageOf(error));
        co_return;
    }
    if (!self || !Navigation::mounted(self))
        co_return;
    m_versao = version.full();
    if (m_chip)
        m_chip->setText(m_versao);
}

// An empty answer spawns the default list's creation on the server and returns without redrawing,
// so the menu stays empty on this visit; a non-empty one fills the menu and redraws.
QCoro::Task<> AppConfigsScreen::loadLists()
{
    QPointer<AppConfigsScreen> self = this;
    RecordList<ImpList> lists;
    try {
        ImpService service;
        lists = co_await service.retornaImpList();
    } catch (const std::exception &error) {
        // The menu stays empty; creating a default list here could duplicate one the server has.
        platform::console(QStringLiteral("[Configs] Falha ao ler as listas de impressão: ") + messageOf(error));
        co_return;
    }
    if (!self || !Navigation::mounted(self))
        co_return;
    if (lists.empty()) {
        platform::spawnEffect([page = QPointer<QWidget>(this)] { return criarListaPadrao(page); });
        co_return;
    }
    buildDropDownMenuItems(lists);
    redraw();
}

// Only a bool true from the dialog goes on. Turning the mode on first probes the scale and stops
// with a message if it does not answer; turning it off skips the probe. Then local configs are
// saved, the mode is stored, and the app restarts.
QCoro::Task<> AppConfigsScreen::_confirmBizerbaMode(bool wanted)
{
    QPointer<AppConfigsScreen> self = this;
    const QVariant answer = co_await platform::ui::showDialog(this, confirmDialog(wanted));
    if (!self || !Navigation::mounted(self) || answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;
    // A copy, so a setSeams during the awaits below does not change which functions this
    // confirmation uses.
    const AppConfigsSeams seams = installedSeams();
    if (wanted) {
        showBar(QStringLiteral("Verificando balança Bizerba..."));
        bool answered = false;
        try {
            // A device connection: it runs to its end even when the page goes first.
            QCoro::Task<bool> teste = platform::effect([probe = seams.connectBizerba] { return probe(); });
            answered = co_await std::move(teste);
        } catch (const std::exception &error) {
            // No host behind the channel: no scale either.
            platform::console(QStringLiteral("[Configs] Teste da balança Bizerba falhou: ") + messageOf(error));
        }
        if (!self || !Navigation::mounted(self))
            co_return;
        // Clears the "Verificando" bar whether or not the scale answered.
        hideBar();
        if (!answered) {
            showBar(QStringLiteral("Balança Bizerba não encontrada neste equipamento. O modo Bizerba continua desativado."));
            co_return;
        }
    }
    // The start-up reads "configs" again: this visit's changes must be on disk before it runs.
    try {
        salvarConfigsLocais();
    } catch (const platform::AppError &error) {
        showBar(QStringLiteral("Não foi possível gravar as configurações locais: ") + error.message());
        co_return;
    }
    try {
        // Its steps (store the mode, disconnect the scales, apply the window mode) run to their end
        // even when the page goes first: cut off between them, the terminal would be half in each
        // mode. The restart is the page's answer and goes with it.
        QCoro::Task<> gravar = platform::effect([save = seams.saveBizerbaMode, wanted] { return save(wanted); });
        co_await std::move(gravar);
    } catch (const std::exception &error) {
        const QString message = messageOf(error);
        // If the mode was not applied, the page stays and shows why; if isBizerba already equals
        // the wanted mode, it falls through to the restart.
        if (isBizerba != wanted) {
            if (self && Navigation::mounted(self))
                showBar(QStringLiteral("Não foi possível alterar o modo Bizerba: ") + message);
            co_return;
        }
        // The host holds the new mode already; staying would run the terminal half in each mode.
        platform::console(QStringLiteral("[Configs] Modo Bizerba gravado, mas não aplicado por completo: ") + message);
    }
    if (!self || !Navigation::mounted(self))
        co_return;
    // Reached only after the mode is stored, whether or not every step completed.
    co_await restart();
}

// Retries every 100 ms until the navigator grants a push, stopping if the page goes; the splash is
// made only once a claim is held, and replaces the routes through slidePushAndRemoveUntil.
QCoro::Task<> AppConfigsScreen::restart()
{
    QPointer<AppConfigsScreen> self = this;
    // The double-tap guard refuses a push within 600 ms of the last one; the mode is stored
    // already, so wait it out instead of leaving the terminal in the old start-up.
    for (;;) {
        PushClaim claim = Navigation::claimPush();
        if (claim) {
            QWidget *splash = installedSeams().makeSplash();
            platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePushAndRemoveUntil(std::move(claim), this, splash)); });
            co_return;
        }
        co_await platform::delay(100);
        if (!self || !Navigation::mounted(self))
            co_return;
    }
}

// Looks for a message bar in order: the root messenger's, one already in this window, and last a
// new one made on the window; each message stays 4000 ms.
void AppConfigsScreen::showBar(const QString &text)
{
    platform::ui::MessageBarHost *bar = rootScaffoldMessengerKey.currentState();
    if (!bar && window())
        bar = window()->findChild<platform::ui::MessageBarHost *>();
    if (!bar && window())
        bar = new platform::ui::MessageBarHost(window());
    if (bar)
        bar->showMessage(text, 4000);
}

// Hides the current message, if any bar is found; unlike showBar it never creates one.
void AppConfigsScreen::hideBar()
{
    platform::ui::MessageBarHost *bar = rootScaffoldMessengerKey.currentState();
    if (!bar && window())
        bar = window()->findChild<platform::ui::MessageBarHost *>();
    if (bar)
        bar->hideCurrent();
}

// The saved monitor if the host still lists it, else the first listed one; with no preferences or
// no monitors, nothing. Monitors A and B with saved C give A.
std::optional<QString> AppConfigsScreen::effectiveMonitor() const
{
    if (!m_second || m_second->monitors.isEmpty())
        return std::nullopt;
    for (const SecondScreenMonitor &monitor : m_second->monitors) {
        if (monitor.id == m_second->monitor)
            return monitor.id;
    }
    return m_second->monitors.front().id;
}

// Only an absolute path to an existing, readable regular file passes: relative paths and
// directories fail even if they exist.
bool AppConfigsScreen::isReadableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isAbsolute() && info.isFile() && info.isReadable();
}

QWidget *AppConfigsScreen::_buildSecondScreenSection()
{
    const QString title = QStringLiteral("Segunda tela (cliente)");
    auto [contents, column] = config_layout::stack(8);
    // Until the preferences load, the section shows only an indeterminate busy bar (range 0 to 0).
    if (!m_second) {
        auto *busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("secondScreenLoading"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(120, 6);
        column->addWidget(busy, 0, Qt::AlignLeft);
        return config_layout::sectionCard(contents, QStringLiteral("▭"), title);
    }
    const bool anyMonitor = !m_second->monitors.isEmpty();
    const std::optional<QString> effective = effectiveMonitor();
    std::function<void()> action;
    // The switch works when a monitor exists or the screen is already on, so it can still be
    // turned off after its monitor is unplugged; each toggle also stores the effective monitor.
    if (anyMonitor || m_second->enabled) {
        action = [this] {
            changeSecondScreen([this](SecondScreenPrefs &settings) {
                settings.enabled = !settings.enabled;
                if (const auto monitor = effectiveMonitor())
                    settings.monitor = *monitor;
            });
        };
    }
    column->addWidget(config_layout::switchRow(
        QStringLiteral("Usar segunda tela?"), action, m_second->enabled,
        anyMonitor ? QStringLiteral("Mostra o vídeo e os produtos consumidos no monitor do cliente.")
                   : QStringLiteral("Nenhum segundo monitor encontrado neste equipamento.")));
    // The monitor menu, video field and video buttons appear only while the second screen is on
    // and a monitor exists.
    if (m_second->enabled && anyMonitor) {
        column->addWidget(config_layout::divider());
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("Monitor do cliente"));
        label->setStyleSheet(QStringLiteral("color: black; font-size: 15px;"));
        auto *menu = new QComboBox;
        menu->setObjectName(QStringLiteral("monitorMenu"));
        menu->setFocusPolicy(Qt::NoFocus);
        menu->setMinimumWidth(240);
        int chosen = -1;
        for (const SecondScreenMonitor &monitor : m_second->monitors) {
            // Selects the first entry with the effective monitor's id; each entry's data is its
            // id, which the activated handler reads back.
            if (effective && monitor.id == *effective && chosen < 0)
                chosen = menu->count();
            menu->addItem(monitor.name, monitor.id);
        }
        menu->setCurrentIndex(chosen);
        connect(menu, &QComboBox::activated, this, [this, menu](int index) {
            const QString id = menu->itemData(index).toString();
            changeSecondScreen([id](SecondScreenPrefs &settings) { settings.monitor = id; });
        });
        row->addWidget(label, 1);
        row->addWidget(menu);
        column->addLayout(row);
        column->addWidget(config_layout::infoField(QStringLiteral("Vídeo exibido sem comanda aberta"),
                                                   m_second->video.isEmpty() ? QStringLiteral("Nenhum vídeo selecionado") : m_second->video));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        if (!m_second->video.isEmpty()) {
            auto *remove = new QPushButton(QStringLiteral("Remover vídeo"));
            remove->setObjectName(QStringLiteral("removeVideo"));
            remove->setFocusPolicy(Qt::NoFocus);
            connect(remove, &QPushButton::clicked, this, [this] {
                changeSecondScreen([](SecondScreenPrefs &settings) { settings.video.clear(); });
            });
            buttons->addWidget(remove);
        }
        auto *choose = new QPushButton(QStringLiteral("Escolher vídeo"));
        choose->setObjectName(QStringLiteral("chooseVideo"));
        choose->setFocusPolicy(Qt::NoFocus);
        connect(choose, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return chooseVideo(); }); });
        buttons->addWidget(choose);
        column->addLayout(buttons);
    }
    return config_layout::sectionCard(contents, QStringLiteral("▭"), title);
}

// The print button is disabled while a test label is printing; the click checks the flag again
// before starting another.
QWidget *AppConfigsScreen::_buildEtiquetaSection()
{
    auto [contents, column] = config_layout::stack(8);
    column->addWidget(config_layout::infoField(QStringLiteral("Layout da etiqueta (.xml / .bld)"),
                                               m_layout.isEmpty() ? kLoading : m_layout));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *test = new QPushButton(QStringLiteral("Imprimir etiqueta de teste"));
    test->setObjectName(QStringLiteral("printTestLabel"));
    test->setFocusPolicy(Qt::NoFocus);
    test->setEnabled(!m_printingLabel);
    connect(test, &QPushButton::clicked, this, [this] {
        if (!m_printingLabel)
            platform::spawnForScreen(this, [&] { return printTestLabel(); });
    });
    auto *choose = new QPushButton(QStringLiteral("Escolher layout"));
    choose->setObjectName(QStringLiteral("chooseLayout"));
    choose->setFocusPolicy(Qt::NoFocus);
    connect(choose, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return chooseLayout(); }); });
    buttons->addWidget(test);
    buttons->addWidget(choose);
    column->addLayout(buttons);
    return config_layout::sectionCard(contents, QStringLiteral("▤"), QStringLiteral("Etiqueta (Bizerba)"));
}

// Ignored until the preferences have loaded; otherwise applies the change, redraws, and spawns its
// own save of the result.
void AppConfigsScreen::changeSecondScreen(const std::function<void(SecondScreenPrefs &)> &change)
{
    if (!m_second)
        return;
    change(*m_second);
    redraw();
    platform::spawnForScreen(this, [&] { return _saveSecondScreen(); });
}

QCoro::Task<> AppConfigsScreen::_loadSecondScreen()
{
    QPointer<AppConfigsScreen> self = this;
    SecondScreenPrefs settings = co_await installedSeams().loadSecondScreen();
    if (!self || !Navigation::mounted(self))
        co_return;
    m_second = std::move(settings);
    redraw();
}

// Takes only the new monitor list from the host; ignored if the preferences have not loaded yet.
QCoro::Task<> AppConfigsScreen::reloadMonitors()
{
    QPointer<AppConfigsScreen> self = this;
    SecondScreenPrefs settings = co_await installedSeams().loadSecondScreen();
    // Only the list of monitors: what the operator chose on this visit stays.
    if (!self || !Navigation::mounted(self) || !m_second)
        co_return;
    m_second->monitors = settings.monitors;
    redraw();
}

QCoro::Task<> AppConfigsScreen::_saveSecondScreen()
{
    // Nothing to save before the preferences have loaded.
    if (!m_second)
        co_return;
    QPointer<AppConfigsScreen> self = this;
    // A copy: a later change must not alter what this save sends. The host applies it whatever
    // the page does meanwhile; only the failure's message bar is the page's.
    QCoro::Task<> gravar = platform::effect([save = installedSeams().saveSecondScreen, settings = *m_second] { return save(settings); });
    try {
        co_await std::move(gravar);
    } catch (const std::exception &error) {
        if (self && Navigation::mounted(self))
            showBar(QStringLiteral("Não foi possível aplicar a segunda tela: ") + messageOf(error));
    }
}

// A failed read leaves m_layout empty, so the field keeps showing "Carregando..."; an empty path
// read back does the same.
QCoro::Task<> AppConfigsScreen::_loadLabelLayout()
{
    QPointer<AppConfigsScreen> self = this;
    QString path;
    try {
        path = co_await installedSeams().getLayout();
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[Configs] Layout da etiqueta não lido: ") + messageOf(error));
        co_return;
    }
    if (!self || !Navigation::mounted(self))
        co_return;
    m_layout = path;
    redraw();
}

// A cancelled pick returns no path and changes nothing; a path that fails isReadableFile is
// reported on the message bar and not stored.
QCoro::Task<> AppConfigsScreen::chooseVideo()
{
    QPointer<AppConfigsScreen> self = this;
    std::optional<QString> path;
    try {
        path = co_await installedSeams().pickVideo();
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[Configs] Escolha de vídeo falhou: ") + messageOf(error));
        co_return;
    }
    if (!path || !self || !Navigation::mounted(self) || !m_second)
        co_return;
    if (!isReadableFile(*path)) {
        showBar(QStringLiteral("Arquivo não encontrado ou sem leitura: ") + *path);
        co_return;
    }
    const QString chosen = *path;
    changeSecondScreen([chosen](SecondScreenPrefs &settings) { settings.video = chosen; });
}

// The field changes only after the host took the layout; a refusal, like any failure here, is only
// logged.
QCoro::Task<> AppConfigsScreen::chooseLayout()
{
    QPointer<AppConfigsScreen> self = this;
    try {
        const std::optional<QString> path = co_await installedSeams().pickLayout();
        if (!path || !self || !Navigation::mounted(self))
            co_return;
        if (!isReadableFile(*path)) {
            showBar(QStringLiteral("Arquivo não encontrado ou sem leitura: ") + *path);
            co_return;
        }
        const QString chosen = *path;
        QCoro::Task<> store = platform::effect([set = installedSeams().setLayout, chosen] { return set(chosen); });
        co_await std::move(store);
        if (!self || !Navigation::mounted(self))
            co_return;
        m_layout = chosen;
        redraw();
    } catch (const std::exception &error) {
        // A layout the host did not take leaves the field as it was.
        platform::console(QStringLiteral("[Configs] Layout da etiqueta não alterado: ") + messageOf(error));
    }
}

// The flag is set and the page redrawn at once, which disables the print button for the whole
// print.
QCoro::Task<> AppConfigsScreen::printTestLabel()
{
    QPointer<AppConfigsScreen> self = this;
    m_printingLabel = true;
    redraw();
    QString message;
    try {
        // The label is printed whatever the page does meanwhile; its message is the page's.
        QCoro::Task<QString> label = platform::effect([print = installedSeams().imprimirEtiquetaTeste] { return print(); });
        // On success the message is the text the print returns; on failure it is the error's
        // message, and either goes to the message bar.
        message = co_await std::move(label);
    } catch (const std::exception &error) {
        message = messageOf(error);
    }
    if (!self)
        co_return;
    // Cleared whenever the page object still exists, even if it is no longer mounted.
    m_printingLabel = false;
    if (!Navigation::mounted(self))
        co_return;
    redraw();
    showBar(message);
}
