#include "Screens/cmd_screen.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BarcodeScan/badge_mask.h"
#include "BarcodeScan/barcode.h"
#include "BarcodeScan/barcode_rules.h"
#include "Screens/cmd_auth_dialog.h"
#include "Screens/cmd_icons.h"
#include "Screens/cmd_items.h"
#include "Screens/main_screen.h"
#include "Screens/printer_dialogs.h"
#include "Widgets/login_module.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "Widgets/windows_keyboard.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bio_service.h"
#include "core/services/cmd_service.h"
#include "core/services/func_login_remote.h"
#include "core/services/imp_d2mini.h"
#include "core/services/imp_service_m10.h"
#include "core/services/login_service.h"
#include "core/services/second_screen_service.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keyboard_wedge.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/navigator.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/widget_context.h"
#include "utils/decimal.h"
#include "utils/imp_text_formatter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

int px(double v)
{
    return int(std::lround(v));
}

// What a failed print shows: the failure's own message, never its "Exception: ..." form.
QString printFailureText(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const platform::AppError *>(&error)) {
        if (!appError->message().isEmpty())
            return appError->message();
        if (dynamic_cast<const platform::NotImplementedError *>(appError))
            return QStringLiteral("Plugin não encontrado.");
        if (const auto *channel = dynamic_cast<const platform::ChannelError *>(appError))
            return channel->code();
        return appError->toString();
    }
    return QString::fromUtf8(error.what());
}

platform::ui::MessageBarHost *messageBar(QWidget *window)
{
    platform::ui::MessageBarHost *bar = rootScaffoldMessengerKey.currentState();
    if (!bar)
        bar = window->findChild<platform::ui::MessageBarHost *>();
    if (!bar)
        bar = new platform::ui::MessageBarHost(window);
    return bar;
}

} // namespace

Cmd_Screen::Cmd_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Cmd_Screen"));
    m_shell = new MainScreen(buildBody());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Opening: no items until the server lists them; the stored printer kind for the print
    // button; then the items.
    m_itens.clear();
    PrinterPrefs::load();
    redraw();
    loadItens();
}

QWidget *Cmd_Screen::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("cmdBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("QWidget#cmdBody { background: black; }"));
    auto *column = new QVBoxLayout(body);
    column->setSpacing(8);

    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("cmdHeader"));
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_header);

    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("cmdPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#cmdPanel { background: #1f1f1f; border: 2px solid #424242; border-radius: 12px; }"));
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    m_panelTitle = new QLabel(QStringLiteral("PRODUTOS CONSUMIDOS"));
    m_panelTitle->setStyleSheet(QStringLiteral("color: white; border: none;"));
    titleRow->addWidget(m_panelTitle);
    titleRow->addStretch(1);
    auto makeButton = [](const QString &name) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        return button;
    };
    m_taxaButton = makeButton(QStringLiteral("taxaButton"));
    m_printButton = makeButton(QStringLiteral("printButton"));
    m_chooseButton = makeButton(QStringLiteral("chooseButton"));
    m_chooseButton->setToolTip(QStringLiteral("Selecionar impressora"));
    m_printDot = new QLabel(m_printButton);
    m_printDot->setObjectName(QStringLiteral("printDot"));
    m_printDot->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(m_taxaButton);
    titleRow->addWidget(m_printButton);
    titleRow->addWidget(m_chooseButton);
    panelColumn->addLayout(titleRow);

    m_columnTitles = new QWidget;
    m_columnTitles->setObjectName(QStringLiteral("columnTitles"));
    m_columnTitles->setAttribute(Qt::WA_StyledBackground);
    m_columnTitles->setStyleSheet(QStringLiteral("QWidget#columnTitles { background: #0d2e4c; } QLabel { color: white; border: none; }"));
    for (int c = 0; c < cmd_items::ColumnCount; ++c) {
        auto *label = new QLabel(cmd_items::title(cmd_items::Column(c)), m_columnTitles);
        label->setAlignment(c == cmd_items::Descricao ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        m_titleLabels << label;
    }
    panelColumn->addWidget(m_columnTitles);

    m_model = new CmdItemsModel(this);
    m_view = new CmdItemsView;
    m_view->setModel(m_model);
    panelColumn->addWidget(m_view, 1);
    m_columnTitles->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("cmdTotals"));
    m_totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setStyleSheet(QStringLiteral("color: white; border: none;"));
    panelColumn->addWidget(m_totals);
    column->addWidget(panel, 1);

    connect(m_taxaButton, &QToolButton::clicked, this, [this] { platform::spawn(this, [&] { return toggleTaxa(); }); });
    connect(m_printButton, &QToolButton::clicked, this, [this] { platform::spawn(this, [&] { return _printWithCurrentPrinter(); }); });
    connect(m_chooseButton, &QToolButton::clicked, this, [this] { platform::spawn(this, [&] { return _showPrinterSelectDialog(); }); });
    connect(m_view, &CmdItemsView::acaoClicked, this, [this](int row) { indFunc(row); });
    return body;
}

void Cmd_Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void Cmd_Screen::relayout()
{
    const double s = ScreenSize::layoutScale(this);
    QFont headerFont = m_header->font();
    headerFont.setPixelSize(std::max(10, px(24 * s)));
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    QFont titleFont = m_panelTitle->font();
    titleFont.setPixelSize(std::max(10, px(22 * s)));
    titleFont.setBold(true);
    m_panelTitle->setFont(titleFont);

    const int button = std::max(28, px(52 * s));
    const int icon = px(button * 0.66);
    for (QToolButton *b : {m_taxaButton, m_printButton, m_chooseButton}) {
        b->setFixedSize(button, button);
        b->setIconSize(QSize(icon, icon));
    }
    m_chooseButton->setIcon(QIcon(cmd_icons::printerChoice(icon, QColor(0xe0, 0xe0, 0xe0))));
    const int dot = std::max(8, px(14 * s));
    m_printDot->setGeometry(button - dot - 2, 2, dot, dot);

    m_columnTitles->setFixedHeight(std::max(24, px(44 * s)));
    placeColumnTitles();
    m_view->delegate()->setScale(s);
    m_view->doItemsLayout();
    redraw();
}

void Cmd_Screen::placeColumnTitles()
{
    // The titles sit over the columns the delegate paints, so they follow the view's width.
    const double s = ScreenSize::layoutScale(this);
    QFont columnFont = m_titleLabels.first()->font();
    columnFont.setPixelSize(std::max(9, px(17 * s)));
    columnFont.setBold(true);
    const int width = m_view->viewport()->width();
    const int height = m_columnTitles->height();
    const int pad = std::max(4, px(10 * s));
    for (int c = 0; c < m_titleLabels.size(); ++c) {
        const auto [x0, x1] = cmd_items::span(cmd_items::Column(c), width);
        m_titleLabels[c]->setFont(columnFont);
        m_titleLabels[c]->setGeometry(x0 + pad, 0, std::max(0, x1 - x0 - 2 * pad), height);
    }
}

bool Cmd_Screen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_columnTitles || watched == m_view->viewport()))
        placeColumnTitles();
    return QWidget::eventFilter(watched, event);
}

bool Cmd_Screen::shown() const
{
    return Navigation::mounted(const_cast<Cmd_Screen *>(this));
}

bool Cmd_Screen::taxaLit() const
{
    return cmd_items::totais(m_itens).temTaxa;
}

QString Cmd_Screen::_totalItem(const QString &label, bool emphasised, qint64 cents)
{
    const QString text = (label + QStringLiteral(": R$ ") + decimal::formatCents(cents, u',')).toHtmlEscaped();
    if (emphasised)
        return QStringLiteral("<span style=\"font-size:130%; font-weight:bold; color:#ffeb3b;\">") + text + QStringLiteral("</span>");
    return QStringLiteral("<span>") + text + QStringLiteral("</span>");
}

QList<TipoImpressora> Cmd_Screen::_tiposDisponiveis(const QList<ImpressoraDisponivel> &printers)
{
    QList<TipoImpressora> kinds;
    for (const ImpressoraDisponivel &printer : printers) {
        const std::optional<TipoImpressora> kind = tipo_impressora::fromName(printer.type);
        if (kind && !kinds.contains(*kind))
            kinds << *kind;
    }
    return kinds;
}

void Cmd_Screen::redraw()
{
    const double s = ScreenSize::layoutScale(this);
    const QString number = QStringLiteral("<span style=\"color:#ffeb3b;\">%1</span>");
    m_header->setText(QStringLiteral("&nbsp;ITENS&nbsp;&nbsp;") + number.arg(qint64(LocalCmd::qtdeItens))
                      + QStringLiteral("&nbsp;|&nbsp;COMANDA&nbsp;") + number.arg(qint64(LocalCmd::numComanda))
                      + QStringLiteral("&nbsp;|&nbsp;MESA&nbsp;&nbsp;") + number.arg(int(LocalCmd::mesa)));

    const cmd_items::Totais totais = cmd_items::totais(m_itens);
    const int icon = m_taxaButton->iconSize().width();
    m_taxaButton->setVisible(HostConfig::usaTaxaServico);
    m_taxaButton->setIcon(QIcon(cmd_icons::bell(icon, totais.temTaxa ? QColor(0x21, 0x21, 0x21) : QColor(0xe0, 0xe0, 0xe0))));
    m_taxaButton->setStyleSheet(totais.temTaxa ? QStringLiteral("QToolButton { background: #ffc107; border-radius: 8px; }")
                                               : QStringLiteral("QToolButton { background: transparent; border-radius: 8px; }"));
    m_taxaButton->setProperty("lit", totais.temTaxa);

    const TipoImpressora kind = PrinterPrefs::_current;
    m_printButton->setIcon(QIcon(cmd_icons::printer(icon, QColor(0xe0, 0xe0, 0xe0))));
    m_printButton->setToolTip(QStringLiteral("Imprimir (") + PrinterPrefs::label() + QLatin1Char(')'));
    const int dot = m_printDot->width();
    m_printDot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; border: 1px solid #1f1f1f;")
                                  .arg(printer_kind::color(kind).name())
                                  .arg(dot / 2));

    m_model->setItens(m_itens);

    QString totalsHtml;
    const QString separator = QStringLiteral("<span style=\"color:#9e9e9e;\">&nbsp;&nbsp;|&nbsp;&nbsp;</span>");
    if (HostConfig::usaTaxaServico)
        totalsHtml += _totalItem(QStringLiteral("SUBTOTAL"), false, totais.subtotal) + separator
                      + _totalItem(QStringLiteral("TAXA SERVIÇO"), false, totais.taxa) + separator;
    totalsHtml += _totalItem(QStringLiteral("TOTAL"), true, totais.total());
    QFont totalsFont = m_totals->font();
    totalsFont.setPixelSize(std::max(10, px(20 * s)));
    m_totals->setFont(totalsFont);
    m_totals->setMinimumHeight(std::max(24, px(56 * s)));
    m_totals->setText(totalsHtml);
    emit redrawn();
}

QString Cmd_Screen::headerText() const
{
    QTextDocument doc;
    doc.setHtml(m_header->text());
    return doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

QString Cmd_Screen::totalsText() const
{
    QTextDocument doc;
    doc.setHtml(m_totals->text());
    return doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')).simplified();
}

void Cmd_Screen::loadItens()
{
    platform::spawn(this, [&] { return loadInto(this, LocalCmd::numComanda); });
}

QCoro::Task<> Cmd_Screen::loadInto(QPointer<Cmd_Screen> self, qint64 numComanda)
{
    const quint64 generation = self->m_loadGeneration;
    CmdRepository repository;
    RecordList<CmdProds> rows = co_await repository.retornaJsonp(numComanda);
    // A load overtaken by a removal would bring the removed item back after the list was emptied.
    if (!self || !self->shown() || self->m_loadGeneration != generation)
        co_return;
    self->m_itens.insert(self->m_itens.end(), rows.begin(), rows.end());
    self->redraw();
    self->showConsumidos();
}

void Cmd_Screen::showConsumidos()
{
    // The service takes its own copy; it sends nothing for another comanda than the open one.
    // Ownerless: the customer display follows the comanda even if this screen is left at once.
    platform::spawn([&] { return SecondScreenService::showConsumidos(m_itens); });
}

QCoro::Task<> Cmd_Screen::toggleTaxa()
{
    if (m_itens.empty())
        co_return;
    QPointer<Cmd_Screen> self = this;
    const QString documento = m_itens.front()->documento;
    const QString acrescimo = cmd_items::totais(m_itens).temTaxa ? QStringLiteral("0") : QStringLiteral("10");
    const qint64 numComanda = LocalCmd::numComanda;
    std::exception_ptr failure;
    try {
        CmdService service;
        co_await service.addTaxa(documento, acrescimo);
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        platform::console(QStringLiteral("[DEBUG TAXA] ERRO no addTaxa: ") + platform::errorText(failure) + QLatin1Char('\n')
                          + platform::errorTrace(failure));
        co_return;
    }
    const quint64 generation = self->m_loadGeneration;
    CmdRepository repository;
    RecordList<CmdProds> rows = co_await repository.retornaJsonp(numComanda);
    if (!self || !self->shown() || self->m_loadGeneration != generation)
        co_return;
    self->m_itens = std::move(rows);
    self->redraw();
    self->showConsumidos();
}

QCoro::Task<> Cmd_Screen::_printWithCurrentPrinter()
{
    if (m_itens.empty())
        co_return;
    // The receipt is of the items as they are now: a fee toggle, a removal or the screen going
    // away while it prints changes nothing of it, and nothing of the comanda changes either.
    const RecordList<CmdProds> copia = m_itens;
    QPointer<Cmd_Screen> self = this;
    const double s = ScreenSize::layoutScale(this);
    QString title;
    QString failure;
    bool failed = false;
    switch (PrinterPrefs::_current) {
    case TipoImpressora::internaD2:
        // Ownerless: the receipt is printed even if the screen closes while it prints.
        platform::spawn([&] { return ImpD2mini::impConf(copia); });
        co_return;
    case TipoImpressora::externaUSB:
        title = QStringLiteral("Erro na impressão (USB Externa)");
        try {
            QString texto = ImpTextFormatter::formatComanda(copia);
            co_await ImpServiceM10::imprimirViaUSBVID(std::move(texto));
        } catch (const std::exception &error) {
            failed = true;
            failure = printFailureText(error);
        }
        break;
    case TipoImpressora::internaM10:
        title = QStringLiteral("Erro na impressão (M10 Interna)");
        try {
            engine::ValueList linhas = ImpTextFormatter::buildComandaLines(copia);
            co_await ImpServiceM10::imprimirComandaViaInterna(std::move(linhas));
        } catch (const std::exception &error) {
            failed = true;
            failure = printFailureText(error);
        }
        break;
    }
    if (!failed || !self || !self->shown())
        co_return;
    QWidget *context = self.data();
    co_await platform::ui::showDialog(context, printer_dialogs::printErrorDialog(title, failure, s));
}

QCoro::Task<> Cmd_Screen::_showPrinterSelectDialog()
{
    QPointer<Cmd_Screen> self = this;
    QList<ImpressoraDisponivel> printers;
    bool noServices = false;
    try {
        printers = co_await ImpServiceM10::listarImpressorasDisponiveis();
    } catch (const platform::NotImplementedError &) {
        noServices = true;
    }
    if (noServices || !self || !self->shown())
        co_return;
    const double s = ScreenSize::layoutScale(self);
    const QList<TipoImpressora> kinds = _tiposDisponiveis(printers);
    QWidget *context = self.data();
    if (kinds.isEmpty()) {
        co_await platform::ui::showDialog(context, printer_dialogs::noPrinterDialog(s));
        co_return;
    }
    const TipoImpressora initial = kinds.contains(PrinterPrefs::_current) ? PrinterPrefs::_current : kinds.first();
    const QVariant answer = co_await platform::ui::showDialog(context, new PrinterSelectDialog(kinds, initial, s));
    if (!answer.isValid())
        co_return;
    PrinterPrefs::save(TipoImpressora(answer.toInt()));
    if (!self)
        co_return;
    if (self->shown())
        self->redraw();
    const int side = std::max(16, px(22 * s));
    platform::ui::MessageBar bar;
    bar.text = QStringLiteral("Impressora padrão: ") + PrinterPrefs::label();
    bar.durationMillis = 3000;
    bar.icon = QIcon(cmd_icons::check(side, QColor(0x81, 0xc7, 0x84)));
    messageBar(self->window())->showMessage(bar);
}

// The authorisation of one removal. It holds the item itself, not its row: a reload landing while
// the dialog is open may reorder or shorten the list, and the item meant is still the one shown
// when the remove button was tapped.
struct Cmd_Screen::Autorizacao
{
    QPointer<Cmd_Screen> screen;
    std::shared_ptr<const CmdProds> item;
    QPointer<CmdAuthDialog> dialog;
    // One attempt at a time, whichever way it came (password, badge, finger): a double
    // "Confirmar" or two quick badges must not send two removals.
    bool busy = false;
    // The removal went out: nothing more is tried from this dialog.
    bool removed = false;
    bool closed = false;

    bool begin()
    {
        if (busy || removed || closed)
            return false;
        busy = true;
        return true;
    }
    bool open() const { return !closed && dialog && platform::ui::Navigator::isMounted(dialog); }
};

namespace {

// Ends an attempt however its coroutine ends.
struct AttemptGuard
{
    bool &busy;
    ~AttemptGuard() { busy = false; }
};

const QString kPreencha = QStringLiteral("Preencha usuario e senha!");

void logFailure(const char *step, const std::exception &error)
{
    platform::console(QStringLiteral("[Autorização] Falha na requisição (%1): ").arg(QString::fromUtf8(step))
                      + QString::fromUtf8(error.what()));
}

} // namespace

CmdAuthDialog *Cmd_Screen::authDialog() const
{
    const Auth auth = m_auth.lock();
    return auth && !auth->closed ? auth->dialog.data() : nullptr;
}

void Cmd_Screen::indFunc(int row)
{
    // One authorisation at a time; the dialog covers the rows anyway.
    if (const Auth open = m_auth.lock(); open && !open->closed)
        return;
    const RecordList<CmdProds> &shown = m_model->itens();
    if (row < 0 || row >= int(shown.size()) || !shown[size_t(row)])
        return;
    auto auth = std::make_shared<Autorizacao>();
    auth->screen = this;
    auth->item = shown[size_t(row)];
    m_auth = auth;
    platform::spawn(this, [&] { return runAutorizacao(auth); });
}

QCoro::Task<> Cmd_Screen::runAutorizacao(Auth auth)
{
    QPointer<Cmd_Screen> self = auth->screen;
    if (!self)
        co_return;
    auto *dialog = new CmdAuthDialog(self->m_codController, self->m_senhaController, HostConfig::sBio,
                                     ScreenSize::layoutScale(self));
    auth->dialog = dialog;
    const std::weak_ptr<Autorizacao> weak = auth;
    const auto hook = LoginModule::installBarcode([weak](QString code) { return badgeAttempt(weak, std::move(code)); });
    platform::ui::KeyboardWedge::setReceiver(dialog, [weak](const QString &text) { onDialogScan(weak, text); });

    auto withAuth = [weak](auto step) {
        return [weak, step] {
            if (Auth a = weak.lock())
                step(a);
        };
    };
    connect(dialog, &CmdAuthDialog::cancelarTapped, dialog, [dialog] { Navigation::popOwn(dialog); });
    connect(dialog, &CmdAuthDialog::confirmarTapped, dialog, withAuth([](const Auth &a) {
        if (a->open() && a->begin())
            platform::spawn(a->dialog, [&] { return confirmAttempt(a); });
    }));
    connect(dialog, &CmdAuthDialog::fingerprintTapped, dialog, withAuth([](const Auth &a) {
        if (a->open() && a->begin())
            platform::spawn(a->dialog, [&] { return fingerprintAttempt(a); });
    }));
    connect(dialog, &CmdAuthDialog::codTapped, dialog, withAuth([](const Auth &a) { openKeyboard(a, false); }));
    connect(dialog, &CmdAuthDialog::senhaTapped, dialog, withAuth([](const Auth &a) { openKeyboard(a, true); }));

    QWidget *context = self.data();
    co_await platform::ui::showDialog(context, dialog);

    // Closed, whichever way: the badge slot goes (unless a newer dialog holds it by now) and the
    // typed code and password are forgotten.
    auth->closed = true;
    LoginModule::releaseBarcode(hook);
    if (self) {
        self->m_codController.clear();
        self->m_senhaController.clear();
    }
}

void Cmd_Screen::openKeyboard(const Auth &auth, bool senha)
{
    // Only over the dialog itself, never stacked on a message or a sheet already above it.
    if (!auth->open() || !auth->screen)
        return;
    platform::ui::Navigator *navigator = platform::ui::Navigator::of(auth->dialog);
    if (!navigator || !navigator->topRoute() || navigator->topRoute()->page != auth->dialog.data())
        return;
    Cmd_Screen *screen = auth->screen;
    platform::TextController &controller = senha ? screen->m_senhaController : screen->m_codController;
    QLineEdit *field = senha ? auth->dialog->senhaField() : auth->dialog->codField();
    WindowsKeyboard::windowsKey(controller, field, [](std::function<void()> step) { step(); }, {});
}

void Cmd_Screen::onDialogScan(const std::weak_ptr<Autorizacao> &weak, const QString &text)
{
    const Auth auth = weak.lock();
    if (!auth || !auth->open())
        return;
    // Badges go through the scan routing to the badge slot this dialog holds; any other scan
    // (a comanda card, a product) means nothing here.
    if (!BarcodeRules::normalize(text).toUpper().startsWith(u'V')) {
        platform::console(QStringLiteral("[Autorização] Leitura ignorada: ") + BadgeMask::mask(text));
        return;
    }
    platform::spawn(auth->dialog, [&] { return Barcode::processGlobalInput(text, std::make_shared<platform::ui::WidgetContext>(auth->dialog.data())); });
}

QCoro::Task<> Cmd_Screen::confirmAttempt(Auth auth)
{
    AttemptGuard guard{auth->busy};
    co_await _valFunc(auth);
}

QCoro::Task<> Cmd_Screen::fingerprintAttempt(Auth auth)
{
    AttemptGuard guard{auth->busy};
    {
        platform::ui::WidgetContext context(auth->dialog.data());
        BioService bio;
        co_await bio.getUser(context);
    }
    const QString found = BioService::codFun;
    QString senha = BioService::takeSenha();
    if (found == QLatin1String("-1") || auth->closed || !auth->screen)
        co_return;
    // The server confirms the permission: the finger only fills in the code and the password.
    auth->screen->m_codController.setText(found);
    auth->screen->m_senhaController.setText(senha);
    senha.clear();
    co_await _valFunc(auth, true);
}

QCoro::Task<> Cmd_Screen::badgeAttempt(std::weak_ptr<Autorizacao> weak, QString code)
{
    const Auth auth = weak.lock();
    if (!auth || !auth->begin())
        co_return;
    AttemptGuard guard{auth->busy};
    const FuncLoginResult found = co_await FuncLoginRemote::fetchByBarcode(code);
    if (!found.login) {
        const QString erro = found.erro.value_or(QString());
        co_await _showAuthAlert(auth, erro.isEmpty() ? FuncLoginRemote::kNaoIdentificado : erro);
        co_return;
    }
    if (found.login->chkSangrias == QLatin1String("T")) {
        co_await _removerItemAutorizado(auth, found.login->codFunc);
        co_return;
    }
    co_await _showAuthAlert(auth, LoginService::kNaoAutorizado);
}

QCoro::Task<> Cmd_Screen::_valFunc(Auth auth, bool senhaDoDedo)
{
    if (!auth->screen)
        co_return;
    const QString codigo = auth->screen->m_codController.text();
    QString senha = auth->screen->m_senhaController.text();
    // A password the finger put there does not stay in the dialog: the check has its copy.
    if (senhaDoDedo)
        auth->screen->m_senhaController.clear();
    if (codigo.isEmpty() || senha.isEmpty()) {
        co_await _showAuthAlert(auth, kPreencha);
        co_return;
    }
    QString answer;
    bool failed = false;
    try {
        answer = co_await LoginService::loginAuth(codigo, std::move(senha));
    } catch (const std::exception &error) {
        // A request that failed shows nothing: the dialog stays for another try.
        logFailure("login", error);
        failed = true;
    }
    if (failed)
        co_return;
    if (answer == LoginService::kAutorizado)
        co_await _removerItemAutorizado(auth, codigo);
    else
        co_await _showAuthAlert(auth, answer);
}

QCoro::Task<> Cmd_Screen::_removerItemAutorizado(Auth auth, QString codFun)
{
    const std::shared_ptr<const CmdProds> item = auth->item;
    const qint64 numComanda = LocalCmd::numComanda;
    QString message;
    bool failed = false;
    try {
        // Whether the item is the comanda's last is the server's answer of now, not the list this
        // screen read earlier: the document is cancelled as a whole only if it still holds just
        // this item, never items another terminal added meanwhile.
        CmdRepository repository;
        const RecordList<CmdProds> now = co_await repository.retornaJsonp(numComanda);
        const bool onlyItem = now.size() == 1 && now.front() && now.front()->autonum == item->autonum;
        const QString documento = onlyItem ? item->documento : QString();
        CmdService service;
        message = co_await service.removeProd(item->autonum, codFun, documento);
    } catch (const std::exception &error) {
        logFailure("exclusão", error);
        failed = true;
    }
    if (failed)
        co_return;
    auth->removed = true;

    QPointer<Cmd_Screen> self = auth->screen;
    if (self) {
        self->m_itens.clear();
        ++self->m_loadGeneration;
        self->redraw();
        platform::spawn(self, [&] { return loadInto(self, numComanda); });
    }
    QWidget *over = auth->open() ? static_cast<QWidget *>(auth->dialog.data()) : (self && self->shown() ? self.data() : nullptr);
    if (over)
        co_await platform::ui::showDialog(over, platform::ui::makeTitleDialog(message));
    // This dialog, found by itself: if it was dismissed meanwhile, the screen under it stays.
    if (auth->dialog)
        Navigation::popOwn(auth->dialog);
}

QCoro::Task<> Cmd_Screen::_showAuthAlert(Auth auth, QString message)
{
    // Over the authorisation dialog, which stays for another try.
    QWidget *over = auth->open() ? static_cast<QWidget *>(auth->dialog.data())
                                 : (auth->screen && auth->screen->shown() ? auth->screen.data() : nullptr);
    if (over)
        co_await platform::ui::showDialog(over, platform::ui::makeTitleDialog(message));
}
