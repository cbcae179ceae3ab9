/*
 * Builds the shell around an order screen: a menu bar of picture buttons, the body handed in, and
 * a status bar showing the employee, the open-comanda count, the current comanda and a server
 * clock. The constructor builds the widgets, then refresh reads FuncInfo, CmdRepository and
 * LocalCmd into the status labels, and the change signals of those three sources call refresh
 * again. relayout sizes everything from the screen's width and height and ends in fitStatus, which
 * shrinks the status text until the row fits. Menu taps dispatch on each button's picture name,
 * and scans from the keyboard wedge go through onScan to the barcode processing.
 */
#include "Screens/main_screen.h"

#include "BarcodeScan/badge_mask.h"
#include "BarcodeScan/barcode.h"
#include "BaseConfigs/func_info.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/order_routes_ui.h"
#include "Widgets/login_module.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "Widgets/screen_size.h"
#include "Widgets/server_clock_widget.h"
#include "Widgets/shell_assets.h"
#include "ball/scale_connect.h"
#include "core/repositories/cmd_repository.h"
#include "core/order_state.h"
#include "core/repositories/prod_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/imp_service.h"
#include "core/services/second_screen_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keyboard_wedge.h"
#include "platform/ui/navigator.h"
#include "platform/ui/widget_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounds to the nearest integer, halves away from zero, so a scaled size like 24 * 1.25 = 30 stays
// exact and 2.5 becomes 3.
int px(double v)
{
    return int(std::lround(v));
}

// `picture` does three jobs: it names the icon file assets/vector/<picture>.png, forms the object
// name menu_<picture>, and is the key the click handler dispatches on; `label` is the caption and
// the accessible name.
struct MenuEntry
{
    QString label;
    QString picture;
};

// The menu bar's buttons, left to right; "Fechar" only on a scale terminal.
const MenuEntry kMenu[] = {
    {QStringLiteral("Início"), QStringLiteral("home")},
    {QStringLiteral("Funcionário"), QStringLiteral("user")},
    {QStringLiteral("Consumidos"), QStringLiteral("consumidos")},
    {QStringLiteral("Impressão"), QStringLiteral("imp")},
    {QStringLiteral("Ferramentas"), QStringLiteral("config")},
};

// The kitchen print of a comanda; gives the text the print service answers.
QCoro::Task<QString> kitchenPrint(QString numComanda)
{
    // The service is a coroutine local, so it stays alive in the frame until impFinalizar's answer
    // arrives.
    ImpService service;
    co_return co_await service.impFinalizar(std::move(numComanda));
}

// Drops the printed text so the kitchen print fits where a Task<> is expected, as in inicio's
// ownerless effect.
QCoro::Task<> sendKitchenPrint(QString numComanda)
{
    co_await kitchenPrint(std::move(numComanda));
}

// Waits for the pushed route to end and throws away how it ended, giving spawnForScreen a plain
// Task<>.
QCoro::Task<> ignoreEnd(QCoro::Task<platform::ui::RouteEnd> push)
{
    co_await push;
}

// The box consumidos shows when no comanda is open; every size scales with layoutScale, e.g. at s
// = 1.5 the minimum width is 630 and the margins 36.
QWidget *noComandaDialog(QWidget *context)
{
    const double s = ScreenSize::layoutScale(context);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("noComandaDialog"));
    box->setStyleSheet(QStringLiteral("QFrame#noComandaDialog { background: white; border-radius: 16px; }"));
    box->setMinimumWidth(px(420 * s));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(px(24 * s), px(24 * s), px(24 * s), px(24 * s));
    column->setSpacing(px(16 * s));
    auto *icon = new QLabel;
    icon->setPixmap(shell_assets::picture(QStringLiteral("assets/vector/receipt.png"), px(64 * s)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("SELECIONE UMA COMANDA"));
    text->setObjectName(QStringLiteral("noComandaText"));
    text->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setPointSizeF(20 * s);
    font.setBold(true);
    text->setFont(font);
    column->addWidget(text);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setMinimumHeight(px(48 * s));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white; border-radius: 8px; font-weight: bold; }"));
    column->addWidget(ok);
    // The box is the connection's context, so the connection goes away with the box; OK pops it
    // with no value.
    QObject::connect(ok, &QPushButton::clicked, box, [box] { Navigation::pop(box); });
    return box;
}

// Pops with true on "Fechar" and false on "Cancelar"; confirmClose reads that result with toBool
// and closes only on true.
QWidget *confirmCloseDialog(QWidget *context)
{
    const double s = ScreenSize::layoutScale(context);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("confirmCloseDialog"));
    box->setStyleSheet(QStringLiteral("QFrame#confirmCloseDialog { background: white; border-radius: 16px; }"
                                      "QPushButton { border: none; color: #1565c0; font-weight: bold; padding: 8px 16px; }"));
    box->setMinimumWidth(px(420 * s));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(px(24 * s), px(24 * s), px(24 * s), px(16 * s));
    auto *title = new QLabel(QStringLiteral("Fechar aplicação"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(18 * s);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    auto *question = new QLabel(QStringLiteral("Deseja realmente fechar o Quillo?"));
    QFont questionFont = question->font();
    questionFont.setPointSizeF(14 * s);
    question->setFont(questionFont);
    column->addWidget(question);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    auto *close = new QPushButton(QStringLiteral("Fechar"));
    // The box's style sheet styles both buttons; the loop only gives each the scaled font and adds
    // it after the stretch, so they sit at the right.
    for (auto *b : {cancel, close}) {
        b->setFocusPolicy(Qt::NoFocus);
        QFont buttonFont = b->font();
        buttonFont.setPointSizeF(13 * s);
        b->setFont(buttonFont);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, box, [box] { Navigation::pop<bool>(box, false); });
    QObject::connect(close, &QPushButton::clicked, box, [box] { Navigation::pop<bool>(box, true); });
    return box;
}

} // namespace

MainScreen::MainScreen(QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_body(body)
{
    setObjectName(QStringLiteral("MainScreen"));
    OrderRoutesUi::install();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("MainScreen { background: #1b1b1b; }"));
    // build must run before refresh, which writes into the labels build creates.
    build();
    refresh();
    // Text the keyboard wedge delivers reaches onScan.
    platform::ui::KeyboardWedge::setReceiver(this, [this](const QString &text) { onScan(text); });
    // The bar follows what it shows: the employee, the open comandas and the comanda being taken.
    connect(&FuncInfo::changeNotifier(), &FuncChangeNotifier::changed, this, &MainScreen::refresh);
    connect(&CmdRepository::comandasList, &SnapshotSignals::changed, this, &MainScreen::refresh);
    connect(LocalCmd::numComanda.notifier(), &ValueSignals::changed, this, &MainScreen::refresh);
}

MainScreen::~MainScreen() = default;

void MainScreen::build()
{
    // Top to bottom: menu bar, the body, the status bar, with no margins or gaps between them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_menuBar = new QWidget;
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    auto *menuRow = new QHBoxLayout(m_menuBar);
    m_logo = new QLabel;
    m_productName = new QLabel(QStringLiteral("QUILLO"));
    m_productName->setObjectName(QStringLiteral("productName"));
    m_productName->setStyleSheet(QStringLiteral("color: white;"));
    menuRow->addWidget(m_logo);
    menuRow->addWidget(m_productName);
    menuRow->addStretch(1);

    // Five entries, or six on a scale terminal, where "Fechar" is appended last.
    QList<MenuEntry> entries(std::begin(kMenu), std::end(kMenu));
    if (isBizerba)
        entries << MenuEntry{QStringLiteral("Fechar"), QStringLiteral("close")};
    for (const MenuEntry &entry : entries) {
        auto *item = new QWidget;
        auto *itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(2);
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("menu_") + entry.picture);
        button->setAccessibleName(entry.label);
        button->setFocusPolicy(Qt::NoFocus);
        // The close button alone is dark red; the rest are blue.
        const bool closeButton = entry.picture == QLatin1String("close");
        button->setStyleSheet(closeButton ? QStringLiteral("QPushButton { background: #8b0000; border-radius: 10px; }")
                                          : QStringLiteral("QPushButton { background: #1565c0; border-radius: 10px; }"));
        // Kept on the button so relayout can reload the icon at a new size after each resize.
        button->setProperty("picture", entry.picture);
        auto *label = new QLabel(entry.label);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: white;"));
        itemColumn->addStretch(1);
        itemColumn->addWidget(button, 0, Qt::AlignHCenter);
        itemColumn->addWidget(label);
        itemColumn->addStretch(1);
        menuRow->addWidget(item);
        // Both lists are appended in step, so index i in relayout names the same entry in each.
        m_menuItems << item;
        m_menuButtons << button;

        // The handler returns at once if the shell is already gone.
        QPointer<MainScreen> self = this;
        const QString picture = entry.picture;
        connect(button, &QPushButton::clicked, this, [self, picture] {
            if (!self)
                return;
            // consumidos and ferramentas run directly; the coroutine actions are started with
            // spawnForScreen, tied to this shell.
            if (picture == QLatin1String("home"))
                platform::spawnForScreen(self, [&] { return self->inicio(); });
            else if (picture == QLatin1String("user"))
                platform::spawnForScreen(self, [&] { return self->funcionario(); });
            else if (picture == QLatin1String("consumidos"))
                self->consumidos();
            else if (picture == QLatin1String("imp"))
                platform::spawnForScreen(self, [&] { return self->impressao(); });
            else if (picture == QLatin1String("config"))
                self->ferramentas();
            else if (picture == QLatin1String("close"))
                platform::spawnForScreen(self, [&] { return self->confirmClose(); });
        });
    }
    column->addWidget(m_menuBar);

    // Stretch 1: the body takes all the height the two bars leave.
    column->addWidget(m_body, 1);

    m_statusBar = new QWidget;
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setAttribute(Qt::WA_StyledBackground);
    m_statusBar->setStyleSheet(QStringLiteral("QWidget#statusBar { background: black; } QLabel { color: white; }"));
    auto *statusRow = new QHBoxLayout(m_statusBar);
    statusRow->setContentsMargins(8, 0, 8, 0);
    statusRow->setSpacing(25);
    statusRow->addStretch(1);
    m_funcLabel = new QLabel;
    m_countLabel = new QLabel;
    m_comandaLabel = new QLabel;
    // The values are bold: markup, with the employee's name escaped.
    for (QLabel *label : {m_funcLabel, m_countLabel, m_comandaLabel})
        label->setTextFormat(Qt::RichText);
    // The clock is built with an empty text, a default font and white; fitStatus sets its pixel
    // size with the labels.
    m_clock = new ServerClockWidget(QString(), QFont(), QColor(Qt::white));
    for (QWidget *w : {static_cast<QWidget *>(m_funcLabel), static_cast<QWidget *>(m_countLabel),
                       static_cast<QWidget *>(m_comandaLabel), static_cast<QWidget *>(m_clock)})
        statusRow->addWidget(w);
    statusRow->addStretch(1);
    column->addWidget(m_statusBar);
    // Sets the sizes before the first show; m_statusBar already exists here, so the fitStatus that
    // relayout calls goes through.
    relayout();
}

void MainScreen::relayout()
{
    // Sizes come from the screen's width and height, not from this widget's current size.
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    const double s = ScreenSize::layoutScale(w, h);
    // The menu bar is 19.5% of the height; at h = 800 that is 156, the logo 88 and each button 76
    // tall.
    m_menuBar->setFixedHeight(px(h * 0.195));
    m_logo->setPixmap(shell_assets::picture(QStringLiteral("assets/icons/quillo.png"), px(h * 0.11)));
    QFont nameFont = m_productName->font();
    nameFont.setPointSizeF(28 * s);
    nameFont.setBold(true);
    m_productName->setFont(nameFont);

    // Narrower buttons and gaps on a scale terminal, which has the sixth button; at w = 1280 that
    // gives 70 wide with 8 gaps there, against 77 wide with 32 gaps elsewhere.
    const double buttonWidth = isBizerba ? w * 0.055 : w * 0.06;
    const double gap = isBizerba ? w * 0.006 : w * 0.025;
    // build gave the menu bar this QHBoxLayout.
    auto *menuRow = static_cast<QHBoxLayout *>(m_menuBar->layout());
    menuRow->setSpacing(px(gap));
    menuRow->setContentsMargins(px(w * 0.015), 0, px(w * 0.015), 0);
    for (int i = 0; i < m_menuButtons.size(); ++i) {
        QPushButton *button = m_menuButtons[i];
        button->setFixedSize(px(buttonWidth), px(h * 0.095));
        const QString picture = button->property("picture").toString();
        // Icons take 60% of the button's shorter side: with 77 by 76, 76 * 0.6 = 45.6 rounds to
        // 46.
        const int side = px(std::min(buttonWidth, h * 0.095) * 0.6);
        button->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/vector/") + picture + QStringLiteral(".png"), side)));
        button->setIconSize(QSize(side, side));
        // Each item holds one QLabel, its caption, so findChild returns that caption.
        auto *label = m_menuItems[i]->findChild<QLabel *>();
        QFont font = label->font();
        font.setPointSizeF(10 * s);
        label->setFont(font);
    }
    // The bar is 5% of the height; fitStatus then sizes the text to it.
    m_statusBar->setFixedHeight(px(h * 0.05));
    fitStatus();
}

void MainScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MainScreen::refresh()
{
    // The name is HTML-escaped because the labels render rich text.
    m_funcLabel->setText(QStringLiteral("Funcionario: <b>%1</b>").arg(FuncInfo::nomeFunc.toHtmlEscaped()));
    m_countLabel->setText(QStringLiteral("Comandas Abertas: <b>%1</b>").arg(CmdRepository::comandasList->size()));
    // Hidden while numComanda is 0 or less; the text is still set, so statusText and fitStatus see
    // a current value.
    m_comandaLabel->setVisible(LocalCmd::numComanda > 0);
    m_comandaLabel->setText(QStringLiteral("Comanda: <b><span style=\"color:#ffeb3b\">%1</span></b>").arg(LocalCmd::numComanda));
    fitStatus();
    // Emitted after the text is fitted, so listeners see the final sizes.
    emit refreshed();
}

void MainScreen::fitStatus()
{
    // Returns while build has not made the bar yet.
    if (!m_statusBar)
        return;
    // The row is scaled down until it fits the bar, never up.
    const double h = ScreenSize::getHeight(this);
    // The width minus the row's 8 + 8 margins, at least 1 so the ratio below stays defined.
    const double available = std::max(1.0, ScreenSize::getWidth(this) - 16);
    // Starts at 45% of the bar's height with a floor of 8: at h = 800 the bar is 40 and the start
    // 18 px.
    double size = std::max(8.0, h * 0.05 * 0.45);
    for (int tries = 0; tries < 12; ++tries) {
        // 75 for three gaps of the row's spacing of 25, plus the widths of the shown widgets.
        int total = 3 * 25;
        for (QLabel *label : {m_funcLabel, m_countLabel, m_comandaLabel, static_cast<QLabel *>(m_clock)}) {
            QFont font = label->font();
            // No widget goes below 6 px.
            font.setPixelSize(std::max(6, px(size)));
            label->setFont(font);
            // The comanda label adds its width only while shown; the other three always count.
            if (label->isVisibleTo(m_statusBar) || label != m_comandaLabel)
                total += label->sizeHint().width();
        }
        // At most 12 passes; if the row still overflows after them, the last size stays.
        if (total <= available)
            break;
        // Scales by the overflow ratio: 1264 available against 1500 wide turns 18 px into about
        // 15.2, which rounds to 15.
        size *= available / total;
    }
}

QString MainScreen::statusText() const
{
    QStringList parts;
    for (QLabel *label : {m_funcLabel, m_countLabel, m_comandaLabel}) {
        // The comanda part is left out while numComanda is 0 or less, matching the hidden label.
        if (label != m_comandaLabel || LocalCmd::numComanda > 0) {
            QTextDocument doc;
            doc.setHtml(label->text());
            // QTextDocument strips the markup, e.g. "Funcionario: <name> | Comandas Abertas: 3 |
            // Comanda: 12" once joined.
            parts << doc.toPlainText();
        }
    }
    return parts.join(QStringLiteral(" | "));
}

QCoro::Task<> MainScreen::inicio()
{
    // The guard first: refused (a second tap, or a push less than 600 ms ago), nothing changes,
    // so no kitchen print goes out and the comanda stays open on the screen shown.
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        co_return;
    // The value the order state's inicio() gives back is the number for the kitchen print; below 1
    // no print is sent.
    const QString numComanda = QString::number(OrderState::current().inicio());
    if (numComanda.toInt() >= 1)
        // Ownerless: the kitchen order is sent whatever screen is shown by then.
        platform::spawnEffect([&] { return sendKitchenPrint(numComanda); });
    // Ownerless: the customer display follows the terminal, whatever screen is shown by then.
    platform::spawnEffect([&] { return SecondScreenService::showVideo(); });
    // The held claim is moved into the push, which replaces the routes with a new InitScreen; how
    // that route ends is ignored.
    platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePushAndRemoveUntil(std::move(claim), this, Routes::make<route::InitScreen>())); });
}

void MainScreen::consumidos()
{
    // Only with a comanda open; otherwise the no-comanda box is shown and no claim is taken.
    if (LocalCmd::numComanda > 0) {
        // The guard before the page is made: the consumed-items screen asks the server for the
        // comanda's items as soon as it exists, so a refused tap builds nothing.
        PushClaim claim = Navigation::claimPush();
        if (!claim)
            return;
        QWidget *page = Routes::make<route::Cmd_Screen>();
        // The page is made after the claim succeeds and handed to the push with it.
        platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePush(std::move(claim), this, page)); });
        return;
    }
    platform::ui::showDialog(this, noComandaDialog(this));
}

QCoro::Task<> MainScreen::impressao()
{
    // Does nothing on a scale terminal.
    if (isBizerba)
        co_return;
    QPointer<MainScreen> self = this;
    // An effect: the kitchen print goes out whatever becomes of this shell; only its answer, the
    // dialog, is shown here, and only while the shell is.
    auto print = [numComanda = QString::number(LocalCmd::numComanda)] { return kitchenPrint(numComanda); };
    QCoro::Task<QString> printing = platform::effect(std::move(print));
    const QString text = co_await std::move(printing);
    // The answer is shown only if the shell still exists and is still mounted when it arrives.
    if (self && Navigation::mounted(self))
        platform::ui::showDialog(self, platform::ui::makeTitleDialog(text));
}

void MainScreen::ferramentas()
{
    // The guard before the settings menu is made: it switches the NFC listener off as soon as it
    // exists (and on again as it goes), so a refused tap builds nothing.
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        return;
    // Made only after the claim succeeds.
    QWidget *page = Routes::make<route::ConfigOptions>();
    platform::spawnForScreen(this, [&] { return ignoreEnd(Navigation::slidePush(std::move(claim), this, page)); });
}

QCoro::Task<> MainScreen::funcionario()
{
    // The bar shows whoever is identified from the employee's change signal.
    co_await LoginModule::indFunc(this);
}

QCoro::Task<> MainScreen::confirmClose()
{
    // Runs only on a scale terminal, where the "Fechar" button exists.
    if (!isBizerba)
        co_return;
    QPointer<MainScreen> self = this;
    const QVariant answer = co_await platform::ui::showDialog(this, confirmCloseDialog(this));
    // Closes only on a true answer and while the shell still exists.
    if (!answer.toBool() || !self)
        co_return;
    co_await self->closeApplication();
}

QCoro::Task<> MainScreen::closeApplication()
{
    try {
        // A failed disconnect is logged and closing goes on.
        co_await BizerbaBall::disconnect();
    } catch (const std::exception &error) {
        platform::console(QStringLiteral("[MainScreen] ") + QString::fromUtf8(error.what()));
    }
    // At once: the end of the process stops the NFC loop, the timers and the customer screen.
    if (exitProcess) {
        exitProcess(0);
        co_return;
    }
    // _Exit skips exit handlers and static destructors, so all output streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void MainScreen::onScan(const QString &text)
{
    // Scans are dropped while modal is true.
    if (modal)
        return;
    // The scanned text is logged through BadgeMask::mask rather than as it was read.
    platform::console(QStringLiteral("[BarcodeListener] Leitura recebida main_screen: \"%1\" (modal=false)").arg(BadgeMask::mask(text)));
    // An effect: a scan opens a comanda, identifies an employee or opens a product, and all of it
    // lives outside this shell; what it shows is put over the shell only while that is mounted.
    const Barcode::Context context = std::make_shared<platform::ui::WidgetContext>(this);
    // The text and context are copied into the lambda, so the effect holds its own copies.
    platform::spawnEffect([text, context] { return Barcode::processGlobalInput(text, context); });
}
