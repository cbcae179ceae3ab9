/*
 * Builds and drives the consumed-items screen of the open comanda. It shows a header with item
 * count, comanda and table; a panel with the fee, print and printer-choice buttons; column titles;
 * the item list; and the totals. m_itens is the one list the screen keeps, and each change to it
 * is followed by redraw(), which pushes it into the model and rebuilds header, buttons and totals.
 * Server reads, fee writes, prints and removals run as coroutines. After their awaits they check
 * that the screen still exists and is mounted, and for lists that m_loadGeneration has not moved,
 * before touching it. Removing an item goes through a CmdRemovalFlow shown in a CmdAuthDialog,
 * with taps, typed scans and badge reads routed to the flow through weak references.
 */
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
#include "Screens/screen_util.h"
#include "Widgets/login_module.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "Widgets/windows_keyboard.h"
#include "core/flows/cmd_removal_flow.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/cmd_service.h"
#include "core/services/imp_d2mini.h"
#include "core/services/imp_service_m10.h"
#include "core/services/second_screen_service.h"
#include "platform/console.h"
#include "platform/async.h"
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

// Rounds a scaled size to the nearest pixel; halves go away from zero.
int px(double v)
{
    return int(std::lround(v));
}

// What a failed print shows: the failure's own message, never its "Exception: ..." form.
QString printFailureText(const std::exception &error)
{
    // The checks go from most to least specific: the error's own message when it has one, then a
    // fixed text for a missing plugin, then a channel error's code, then the error's generic text.
    // Any other exception gives its what() text.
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

// The fee as asked for, to the server's answer: true when it was set. A failure is logged here, so
// that it is told even when the screen has gone.
QCoro::Task<bool> setTaxa(QString documento, QString acrescimo)
{
    // The exception is kept and logged after the try block, so the caller gets false instead of an
    // exception and simply stops.
    std::exception_ptr failure;
    try {
        CmdService service;
        co_await service.addTaxa(std::move(documento), std::move(acrescimo));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        platform::console(QStringLiteral("[DEBUG TAXA] ERRO no addTaxa: ") + platform::errorText(failure) + QLatin1Char('\n')
                          + platform::errorTrace(failure));
        co_return false;
    }
    co_return true;
}

platform::ui::MessageBarHost *messageBar(QWidget *window)
{
    // The host from the root key's current state comes first, then one already inside the window;
    // only when neither exists is a new host created on the window.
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
    // The body is built first so that MainScreen can wrap it; the screen's own layout only holds
    // that shell.
    m_shell = new MainScreen(buildBody());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Opening: no items until the server lists them; the stored printer kind for the print
    // button; then the items.
    m_itens.clear();
    // The stored printer kind must be loaded before the first redraw, which colours the print
    // button's dot from it. That redraw shows the empty list and zero totals until the load
    // answers.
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
    m_header->setTextFormat(Qt::RichText);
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
    // The dot is a child of the print button and lets mouse events through, so tapping it still
    // presses the button; relayout() places it in the button's top-right corner.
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
    // The titles are placed by hand, not by a layout, so that placeColumnTitles() can put each one
    // over the x range its column is painted in.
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
    // Both filters exist to re-place the titles whenever the title strip or the list's viewport
    // changes size.
    m_columnTitles->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("cmdTotals"));
    m_totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setStyleSheet(QStringLiteral("color: white; border: none;"));
    panelColumn->addWidget(m_totals);
    column->addWidget(panel, 1);

    connect(m_taxaButton, &QToolButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return toggleTaxa(); }); });
    connect(m_printButton, &QToolButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return _printWithCurrentPrinter(); }); });
    connect(m_chooseButton, &QToolButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return _showPrinterSelectDialog(); }); });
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

    // All sizes follow the layout scale, with lower limits. At scale 1 the buttons are 52 pixels,
    // their icons 34 and the dot 14, set at x = 52 − 14 − 2 = 36 so that it sits in the top-right
    // corner.
    const int button = std::max(28, px(52 * s));
    const int icon = px(button * 0.66);
    for (QToolButton *b : {m_taxaButton, m_printButton, m_chooseButton}) {
        b->setFixedSize(button, button);
        b->setIconSize(QSize(icon, icon));
    }
    // Only the choice icon is drawn here. The fee and print icons depend on state and are drawn in
    // redraw(), which reads the icon size set just above.
    m_chooseButton->setIcon(QIcon(cmd_icons::printerChoice(icon, QColor(0xe0, 0xe0, 0xe0))));
    const int dot = std::max(8, px(14 * s));
    m_printDot->setGeometry(button - dot - 2, 2, dot, dot);

    m_columnTitles->setFixedHeight(std::max(24, px(44 * s)));
    placeColumnTitles();
    // The delegate gets the new scale before doItemsLayout(), so the uniform row height is
    // measured again with it.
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
    // The viewport's width is used because the rows are painted inside the viewport. With the same
    // span() and padding as the delegate's cells, each title lines up with its column.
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
    // Resize events are only observed here; they still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

bool Cmd_Screen::shown() const
{
    // Whether the screen is still mounted; each coroutine checks this after an await before
    // touching the screen.
    return Navigation::mounted(const_cast<Cmd_Screen *>(this));
}

bool Cmd_Screen::taxaLit() const
{
    // Recomputed from the current list each time, with the same rule that lights the fee button.
    return cmd_items::totais(m_itens).temTaxa;
}

QString Cmd_Screen::_totalItem(const QString &label, bool emphasised, qint64 cents)
{
    // The whole text is escaped before it is wrapped in markup. For "TOTAL" and 1250 cents it
    // reads "TOTAL: R$ 12,50", enlarged and bold when emphasised.
    const QString text = (label + QStringLiteral(": R$ ") + decimal::formatCents(cents, u',')).toHtmlEscaped();
    if (emphasised)
        return QStringLiteral("<span style=\"font-size:130%; font-weight:bold; color:#ffeb3b;\">") + text + QStringLiteral("</span>");
    return QStringLiteral("<span>") + text + QStringLiteral("</span>");
}

QList<TipoImpressora> Cmd_Screen::_tiposDisponiveis(const QList<ImpressoraDisponivel> &printers)
{
    // Printer types that tipo_impressora does not know are dropped, and each kind appears once, in
    // the order it was first seen.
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
    m_header->setText(screen_util::headerHtml({{QStringLiteral(" ITENS  ")}, {QString::number(qint64(LocalCmd::qtdeItens)), true},
                                               {QStringLiteral("|")}, {QStringLiteral(" COMANDA ")},
                                               {QString::number(qint64(LocalCmd::numComanda)), true}, {QStringLiteral("|")},
                                               {QStringLiteral(" MESA  ")}, {QString::number(int(LocalCmd::mesa)), true}}));

    const cmd_items::Totais totais = cmd_items::totais(m_itens);
    const int icon = m_taxaButton->iconSize().width();
    // The fee button only appears where the host uses a service fee. It is lit, filled and with a
    // dark bell, while any line has a fee, and the "lit" property mirrors that state.
    m_taxaButton->setVisible(HostConfig::usaTaxaServico);
    m_taxaButton->setIcon(QIcon(cmd_icons::bell(icon, totais.temTaxa ? QColor(0x21, 0x21, 0x21) : QColor(0xe0, 0xe0, 0xe0))));
    m_taxaButton->setStyleSheet(totais.temTaxa ? QStringLiteral("QToolButton { background: #ffc107; border-radius: 8px; }")
                                               : QStringLiteral("QToolButton { background: transparent; border-radius: 8px; }"));
    m_taxaButton->setProperty("lit", totais.temTaxa);

    const TipoImpressora kind = PrinterPrefs::_current;
    m_printButton->setIcon(QIcon(cmd_icons::printer(icon, QColor(0xe0, 0xe0, 0xe0))));
    m_printButton->setToolTip(QStringLiteral("Imprimir (") + PrinterPrefs::label() + QLatin1Char(')'));
    const int dot = m_printDot->width();
    // A radius of half the width turns the square dot into a circle in the stored kind's colour.
    m_printDot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; border: 1px solid #1f1f1f;")
                                  .arg(printer_kind::color(kind).name())
                                  .arg(dot / 2));

    // setItens takes the list by value, so the model holds its own copy of m_itens as it stands at
    // this redraw.
    m_model->setItens(m_itens);

    QString totalsHtml;
    const QString separator = QStringLiteral("<span style=\"color:#9e9e9e;\">&nbsp;&nbsp;|&nbsp;&nbsp;</span>");
    // Subtotal and fee are only listed where the service fee is used; the total is always listed.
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
    // Reads the header back as plain text, with non-breaking spaces turned into ordinary ones.
    QTextDocument doc;
    doc.setHtml(m_header->text());
    return doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

QString Cmd_Screen::totalsText() const
{
    QTextDocument doc;
    doc.setHtml(m_totals->text());
    // Same as headerText(), but runs of whitespace are also collapsed to single spaces.
    return doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')).simplified();
}

void Cmd_Screen::loadItens()
{
    platform::spawnForScreen(this, [&] { return loadInto(this, LocalCmd::numComanda); });
}

QCoro::Task<> Cmd_Screen::loadInto(QPointer<Cmd_Screen> self, qint64 numComanda)
{
    // The generation is read before the await. reloadAfterRemoval() raises it, so a different
    // value after the read means this answer is stale.
    const quint64 generation = self->m_loadGeneration;
    CmdRepository repository;
    RecordList<CmdProds> rows = co_await repository.retornaJsonp(numComanda);
    // A load overtaken by a removal would bring the removed item back after the list was emptied.
    if (!self || !self->shown() || self->m_loadGeneration != generation)
        co_return;
    // This appends rather than replaces, so it relies on m_itens having been emptied before the
    // load started, as the constructor and reloadAfterRemoval() do.
    self->m_itens.insert(self->m_itens.end(), rows.begin(), rows.end());
    self->redraw();
    self->showConsumidos();
}

void Cmd_Screen::showConsumidos()
{
    // The service takes its own copy; it sends nothing for another comanda than the open one.
    // Ownerless: the customer display follows the comanda even if this screen is left at once.
    platform::spawnEffect([&] { return SecondScreenService::showConsumidos(m_itens); });
}

QCoro::Task<> Cmd_Screen::toggleTaxa()
{
    // An empty comanda has no document to attach the fee to, so nothing happens.
    if (m_itens.empty())
        co_return;
    QPointer<Cmd_Screen> self = this;
    const QString documento = m_itens.front()->documento;
    // This is a toggle: "0" clears the fee when any line has one, and otherwise "10" asks for it.
    const QString acrescimo = cmd_items::totais(m_itens).temTaxa ? QStringLiteral("0") : QStringLiteral("10");
    // Document, fee and comanda number are all taken before the first await, so later changes on
    // the screen cannot alter what is sent or read.
    const qint64 numComanda = LocalCmd::numComanda;
    // The fee is the comanda's: once asked for it is set, whatever the screen does meanwhile. Only
    // the list read again afterwards is the screen's.
    auto write = [documento, acrescimo] { return setTaxa(documento, acrescimo); };
    // false means setTaxa already logged the failure; the list is then left as it was.
    if (!co_await platform::effect(std::move(write)))
        co_return;
    const quint64 generation = self->m_loadGeneration;
    CmdRepository repository;
    RecordList<CmdProds> rows = co_await repository.retornaJsonp(numComanda);
    if (!self || !self->shown() || self->m_loadGeneration != generation)
        co_return;
    // Unlike loadInto(), the fresh list replaces m_itens, since the fee changes lines already
    // shown.
    self->m_itens = std::move(rows);
    self->redraw();
    self->showConsumidos();
}

QCoro::Task<> Cmd_Screen::_printWithCurrentPrinter()
{
    if (m_itens.empty())
        co_return;
    // The receipt is of the items as they are now: a fee toggle, a removal or the screen going
    // away while it prints changes nothing of it, and nothing of the comanda changes either. A
    // print runs to its end; only its failure's dialog is the screen's.
    const RecordList<CmdProds> copia = m_itens;
    QPointer<Cmd_Screen> self = this;
    const double s = ScreenSize::layoutScale(this);
    QString title;
    QString failure;
    bool failed = false;
    switch (PrinterPrefs::_current) {
    case TipoImpressora::internaD2:
        // Ownerless: the receipt is printed even if the screen closes while it prints.
        platform::spawnEffect([&] { return ImpD2mini::impConf(copia); });
        // The D2 path has no error dialog: the task returns as soon as the print is handed off.
        co_return;
    case TipoImpressora::externaUSB:
        title = QStringLiteral("Erro na impressão (USB Externa)");
        // Formatting is inside the try too, so a receipt that cannot be built also ends in the
        // error dialog.
        try {
            QString texto = ImpTextFormatter::formatComanda(copia, HostConfig::usaTaxaServico);
            auto print = [texto] { return ImpServiceM10::imprimirViaUSBVID(texto); };
            co_await platform::effect(std::move(print));
        } catch (const std::exception &error) {
            failed = true;
            failure = printFailureText(error);
        }
        break;
    case TipoImpressora::internaM10:
        title = QStringLiteral("Erro na impressão (M10 Interna)");
        try {
            engine::ValueList linhas = ImpTextFormatter::buildComandaLines(copia, HostConfig::usaTaxaServico);
            auto print = [linhas] { return ImpServiceM10::imprimirComandaViaInterna(linhas); };
            co_await platform::effect(std::move(print));
        } catch (const std::exception &error) {
            failed = true;
            failure = printFailureText(error);
        }
        break;
    }
    // The dialog needs a failure and a screen that is still mounted; s was taken before the await
    // for its size.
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
        // A missing printer plugin ends the action silently; any other error leaves this
        // coroutine.
        printers = co_await ImpServiceM10::listarImpressorasDisponiveis();
    } catch (const platform::NotImplementedError &) {
        noServices = true;
    }
    if (noServices || !self || !self->shown())
        co_return;
    const double s = ScreenSize::layoutScale(self);
    const QList<TipoImpressora> kinds = _tiposDisponiveis(printers);
    QWidget *context = self.data();
    // When no known printer type is found, a notice is shown instead of the selection dialog.
    if (kinds.isEmpty()) {
        co_await platform::ui::showDialog(context, printer_dialogs::noPrinterDialog(s));
        co_return;
    }
    // The stored kind is preselected when it is among the kinds found; otherwise the first kind
    // found is.
    const TipoImpressora initial = kinds.contains(PrinterPrefs::_current) ? PrinterPrefs::_current : kinds.first();
    auto *dialog = new PrinterSelectDialog(kinds, initial, s);
    // Stored before the dialog closes, and the print button follows at once.
    connect(dialog, &PrinterSelectDialog::salvar, dialog, [self](TipoImpressora kind) {
        // The choice is saved even if the screen is gone; only the redraw needs the screen.
        PrinterPrefs::save(kind);
        if (self && self->shown())
            self->redraw();
    });
    const QVariant answer = co_await platform::ui::showDialog(context, dialog);
    // An invalid answer means the dialog closed without a result, so no confirmation is shown.
    if (!answer.isValid() || !self)
        co_return;
    const int side = std::max(16, px(22 * s));
    platform::ui::MessageBar bar;
    bar.text = QStringLiteral("Impressora padrão: ") + PrinterPrefs::label();
    bar.durationMillis = 3000;
    bar.icon = QIcon(cmd_icons::check(side, QColor(0x81, 0xc7, 0x84)));
    // The confirmation names the kind now stored, through whichever message host messageBar()
    // finds or creates for the screen's window.
    messageBar(self->window())->showMessage(bar);
}

namespace {

// The authorisation dialog as its flow sees it: open while it is shown; a message goes over it, or
// over the screen below when the dialog went meanwhile (and nowhere once both are gone).
class AuthDialogContext : public platform::ui::WidgetContext
{
public:
    AuthDialogContext(CmdAuthDialog *dialog, Cmd_Screen *screen)
        : WidgetContext(dialog)
        , m_screen(screen)
    {
    }

    void showTitleDialog(const QString &title) override
    {
        if (QWidget *over = this->over())
            platform::ui::showDialog(over, platform::ui::makeTitleDialog(title));
    }
    // Awaited: this only returns once the message dialog has finished.
    QCoro::Task<> titleDialog(QString title) override
    {
        if (QWidget *over = this->over())
            co_await platform::ui::showDialog(over, platform::ui::makeTitleDialog(title));
    }

private:
    // Returns the dialog while it is mounted, else the screen while it is mounted, else nothing;
    // both message methods rely on this.
    QWidget *over() const
    {
        if (mounted())
            return widget();
        return m_screen && Navigation::mounted(m_screen) ? m_screen.data() : nullptr;
    }

    QPointer<Cmd_Screen> m_screen;
};

} // namespace

CmdAuthDialog *Cmd_Screen::authDialog() const
{
    // m_auth is weak: the dialog only counts while its flow is alive and not yet closed.
    const Auth auth = m_auth.lock();
    return auth && !auth->fechado() ? m_authDialog.data() : nullptr;
}

void Cmd_Screen::indFunc(int row)
{
    // One authorisation at a time; the dialog covers the rows anyway.
    if (const Auth open = m_auth.lock(); open && !open->fechado())
        return;
    // The row is checked against the model's list, the one the tapped row was painted from, and an
    // empty entry is ignored.
    const RecordList<CmdProds> &shown = m_model->itens();
    if (row < 0 || row >= int(shown.size()) || !shown[size_t(row)])
        return;
    auto *dialog = new CmdAuthDialog(m_codController, m_senhaController, HostConfig::sBio, ScreenSize::layoutScale(this));
    QPointer<Cmd_Screen> self = this;
    // The flow receives the item and the same code and password controllers the dialog edits. It
    // also gets a context for its messages and a check of whether the screen is still mounted.
    auto auth = std::make_shared<CmdRemovalFlow>(shown[size_t(row)], m_codController, m_senhaController,
                                                 std::make_shared<AuthDialogContext>(dialog, this),
                                                 [self] { return self && self->shown(); });
    // Only weak and guarded references are kept on the screen. The owning reference goes into
    // runAutorizacao() and lives as long as that task.
    m_auth = auth;
    m_authDialog = dialog;
    platform::spawnForScreen(this, [&] { return runAutorizacao(this, auth, dialog); });
}

QCoro::Task<> Cmd_Screen::runAutorizacao(QPointer<Cmd_Screen> self, Auth auth, CmdAuthDialog *dialog)
{
    // A screen gone before the task starts never shows the dialog, so the dialog is deleted here.
    if (!self) {
        delete dialog;
        co_return;
    }
    const std::weak_ptr<CmdRemovalFlow> weak = auth;
    // Badge reads reach the flow through a weak reference, so the hook never keeps the flow alive.
    const auto hook = LoginModule::installBarcode([weak](QString code) { return badgeAttempt(weak, std::move(code)); });
    // Closed, whichever way, also when this task is ended with the screen rather than resumed:
    // the badge slot goes (unless a newer dialog holds it by now) and the typed code and password
    // are forgotten.
    const auto closed = [weak, hook] {
        if (const Auth a = weak.lock())
            a->fechar();
        LoginModule::releaseBarcode(hook);
    };
    connect(dialog, &QObject::destroyed, closed);
    const QPointer<CmdAuthDialog> guard = dialog;
    // Text typed through the keyboard wedge while the dialog holds it is handled by
    // onDialogScan().
    platform::ui::KeyboardWedge::setReceiver(dialog, [self, weak, guard](const QString &text) { onDialogScan(self, weak, guard, text); });

    // The dialog's handlers use the dialog as their context, so they end with it.
    connect(dialog, &CmdAuthDialog::cancelarTapped, dialog, [dialog] { Navigation::popOwn(dialog); });
    // The attempts belong to the screen, not the dialog: a removal answered after the dialog was
    // dismissed still tells the screen that its list is stale. The removal itself is an effect of
    // the flow's and outlives the screen too.
    connect(dialog, &CmdAuthDialog::confirmarTapped, dialog, [weak, self] {
        if (const Auth a = weak.lock(); a && self)
            platform::spawnForScreen(self.data(), [&] { return a->confirmar(); });
    });
    connect(dialog, &CmdAuthDialog::fingerprintTapped, dialog, [weak, self] {
        if (const Auth a = weak.lock(); a && self)
            platform::spawnForScreen(self.data(), [&] { return a->digital(); });
    });
    connect(dialog, &CmdAuthDialog::codTapped, dialog, [self, guard] { openKeyboard(self, guard, false); });
    connect(dialog, &CmdAuthDialog::senhaTapped, dialog, [self, guard] { openKeyboard(self, guard, true); });
    // This dialog, found by itself: if it was dismissed meanwhile, the screen under it stays.
    connect(auth.get(), &CmdRemovalFlow::fecharPedido, dialog, [dialog] { Navigation::popOwn(dialog); });
    // The flow's removal signal reaches the screen directly and starts reloadAfterRemoval() with
    // the comanda it names.
    connect(auth.get(), &CmdRemovalFlow::itemRemovido, self.data(), &Cmd_Screen::reloadAfterRemoval);

    QWidget *context = self.data();
    // The task waits here while the dialog is open; it holds auth, so the flow lives at least that
    // long.
    co_await platform::ui::showDialog(context, dialog);
    closed();
}

void Cmd_Screen::reloadAfterRemoval(qint64 numComanda)
{
    // Emptying the list and raising the generation together make any read already under way
    // discard its answer, whether a load or a fee reload. A read started at generation 3 ends at 4
    // and stops, while the new load started at 4 appends to the emptied list.
    m_itens.clear();
    ++m_loadGeneration;
    // The empty list is drawn at once, so the removed item disappears before the server answers.
    redraw();
    platform::spawnForScreen(this, [&] { return loadInto(this, numComanda); });
}

void Cmd_Screen::openKeyboard(QPointer<Cmd_Screen> self, QPointer<CmdAuthDialog> dialog, bool senha)
{
    // Only over the dialog itself, never stacked on a message or a sheet already above it.
    if (!self || !dialog || !self->authDialog() || !platform::ui::Navigator::isMounted(dialog))
        return;
    platform::ui::Navigator *navigator = platform::ui::Navigator::of(dialog);
    if (!navigator || !navigator->topRoute() || navigator->topRoute()->page != dialog.data())
        return;
    // The field and its controller are picked together, so the keyboard edits the same controller
    // the flow reads.
    platform::TextController &controller = senha ? self->m_senhaController : self->m_codController;
    QLineEdit *field = senha ? dialog->senhaField() : dialog->codField();
    // Each keyboard step is run at once, in place.
    WindowsKeyboard::windowsKey(controller, field, [](std::function<void()> step) { step(); }, {});
}

void Cmd_Screen::onDialogScan(QPointer<Cmd_Screen> self, const std::weak_ptr<CmdRemovalFlow> &weak, QPointer<CmdAuthDialog> dialog,
                              const QString &text)
{
    const Auth auth = weak.lock();
    // Scans are dropped unless the screen, the flow and the dialog all still exist and the flow is
    // open.
    if (!self || !auth || !auth->aberto() || !dialog)
        return;
    // Badges go through the scan routing to the badge slot this dialog holds; any other scan
    // (a comanda card, a product) means nothing here.
    if (!BarcodeRules::normalize(text).toUpper().startsWith(u'V')) {
        platform::console(QStringLiteral("[Autorização] Leitura ignorada: ") + BadgeMask::mask(text));
        return;
    }
    // The screen's, like "Confirmar": a badge's answer (the list read again, the message) needs
    // the consumed-items screen, not the dialog, which may be dismissed while the removal runs.
    platform::spawnForScreen(self.data(), [&] {
        return Barcode::processGlobalInput(text, std::make_shared<platform::ui::WidgetContext>(dialog.data()));
    });
}

QCoro::Task<> Cmd_Screen::badgeAttempt(std::weak_ptr<CmdRemovalFlow> weak, QString code)
{
    const Auth auth = weak.lock();
    // A badge read after the flow has gone is ignored.
    if (!auth)
        co_return;
    co_await auth->cracha(std::move(code));
}
