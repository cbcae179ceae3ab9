/*
 * Runs the NFC comanda-linking station. A coroutine loop starts on first show, checks the reader,
 * polls for a tag and, on a read, fills the form. It then parks until the operator links, discards
 * or closes. The public fields textoStatus, tagId, aguardandoVinculo and comandaController are the
 * shared state, and redraw copies them into the widgets after each change. _vincularTag checks the
 * typed number and may ask before taking a comanda from another tag. It then runs linkTag, which
 * writes the server row and then the local map. Clearing aguardandoVinculo releases the loop's
 * wait; clearing leituraAtiva ends the loop.
 */
#include "Screens/nfe_comandas.h"

#include "Screens/screen_util.h"
#include "Widgets/navigation.h"
#include "Widgets/windows_keyboard.h"
#include "core/services/nfc_remote_service.h"
#include "core/services/nfc_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/nfc_reader/nfc_reader.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/navigator.h"
#include "platform/ui/root_keys.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Symbol colour while no tag is read; kGreen marks a read tag and also tints the success message
// bar.
const QColor kYellow(0xF9A825);
const QColor kGreen(0x2E7D32);

// The large NFC symbol: a round badge with waves, yellow while waiting, green once a tag is read.
class NfcSymbol : public QWidget
{
public:
    NfcSymbol()
    {
        // Fixed at 180 square because paintEvent draws in absolute coordinates: a 150 px badge
        // inset 15 px on every side, with the waves centred at (70, 90).
        setFixedSize(180, 180);
        setObjectName(QStringLiteral("nfcSymbol"));
    }
    // Only schedules a repaint through update(), so several calls within one redraw produce a
    // single paint.
    void setRead(bool read)
    {
        m_read = read;
        update();
    }
    bool read() const { return m_read; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_read ? kGreen : kYellow;
        p.setPen(QPen(colour, 10));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(15, 15, 150, 150), 30, 30);
        p.setPen(QPen(colour, 8, Qt::SolidLine, Qt::RoundCap));
        // Three arcs of radius 22, 42 and 62 around (70, 90). Qt counts angles in sixteenths of a
        // degree, so each arc spans 90° from -45° to +45° and opens to the right like waves.
        for (int i = 0; i < 3; ++i) {
            const double r = 22 + i * 20;
            p.drawArc(QRectF(70 - r, 90 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        }
        // The filled dot at the waves' centre takes the same colour as the strokes.
        p.setBrush(colour);
        p.drawEllipse(QPointF(70, 90), 8, 8);
    }

private:
    bool m_read = false;
};

// Uses the AppError's own text for platform errors and falls back to what() decoded as UTF-8 for
// any other exception.
QString errorOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const platform::AppError *>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

// 1 to 9 ASCII digits without a leading zero: anything else would later open comanda 0.
bool validComanda(const QString &text)
{
    // Anchored at both ends so partial matches fail: "0", "012", "12a" and a 10-digit number are
    // all rejected. Being static, it is compiled on first use only.
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return pattern.match(text).hasMatch();
}

// Builds the "Comanda em uso" card that _vincularTag shows. Each button pops the card with its own
// bool, false for CANCELAR and true for CONFIRMAR, and that bool becomes the dialog's answer.
QWidget *transferDialog(const QString &comanda, const QString &otherTag)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("comandaEmUsoDialog"));
    box->setStyleSheet(QStringLiteral("QFrame#comandaEmUsoDialog { background: white; border-radius: 16px; }"));
    box->setMaximumWidth(560);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = new QLabel(QStringLiteral("Comanda em uso"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("A comanda %1 já está vinculada a outra tag (ID: %2). Deseja transferir o vínculo para esta nova tag?")
                                .arg(comanda, otherTag));
    text->setObjectName(QStringLiteral("comandaEmUsoText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto &[label, value] : {std::pair{QStringLiteral("CANCELAR"), false}, std::pair{QStringLiteral("CONFIRMAR"), true}}) {
        auto *button = new QPushButton(label);
        button->setObjectName(value ? QStringLiteral("confirmarTransferencia") : QStringLiteral("cancelarTransferencia"));
        button->setFlat(true);
        // popOwn names this box, so the click closes only this card and hands it the button's
        // value.
        QObject::connect(button, &QPushButton::clicked, box, [box, v = value] { Navigation::popOwn(box, QVariant(v)); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    return box;
}

QWidget *busyBox()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("nfcBusy"));
    box->setStyleSheet(QStringLiteral("QFrame#nfcBusy { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 24, 32, 24);
    auto *bar = new QProgressBar;
    // A range of 0 to 0 makes QProgressBar animate as busy with no value, because the link's
    // duration is unknown.
    bar->setRange(0, 0);
    bar->setFixedWidth(160);
    column->addWidget(bar);
    return box;
}

// Links `tag` to `comanda`: the server's row of the comanda is updated, or a new row made with
// the next id, and once the server has it, the terminal's own map. True when the server stored it.
QCoro::Task<bool> linkTag(QString tag, QString comanda)
{
    // A failed lookup returns before any write, so no post is attempted on a server that could not
    // be read.
    const auto row = co_await NfcRemoteService::getComandaRfid(comanda);
    if (row.failed)
        co_return false;
    // The row's id arrives as JSON and is read as text, then parsed. A missing field or
    // non-numeric text leaves id empty, and the code then takes the new-row path.
    std::optional<qint64> id;
    if (row.value) {
        if (const platform::JsonValue *value = row.value->find(u"id")) {
            bool ok = false;
            const qint64 parsed = value->toText().toLongLong(&ok);
            if (ok)
                id = parsed;
        }
    }
    bool stored = false;
    if (id) {
        // The existing row is posted with its own id and true; the new-row branch below passes
        // false.
        stored = co_await NfcRemoteService::postComandaRfid(id, true, tag, comanda);
    } else {
        // New ids follow the server's current maximum: a maximum of 41 gives the new row id 42.
        const auto max = co_await NfcRemoteService::getMaxId();
        // A failed maximum would give id 1 and overwrite that row: post nothing.
        if (!max.failed)
            stored = co_await NfcRemoteService::postComandaRfid(max.value + 1, false, tag, comanda);
    }
    // The terminal's map is written only after the server stored the link, so a failed post leaves
    // the local map unchanged.
    if (stored)
        NfcService::saveMapping(tag, comanda);
    co_return stored;
}

} // namespace

// The reader handle is a shared_ptr passed by value into the loop and into the destructor's
// release coroutine, so the handle can outlive the widget.
Nfe_comandas::Nfe_comandas(QWidget *parent)
    : QWidget(parent)
    , m_handle(std::make_shared<platform::nfc::NfcHandle>())
{
    setObjectName(QStringLiteral("Nfe_comandas"));
    // Without WA_StyledBackground a plain QWidget subclass does not paint the stylesheet
    // background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#Nfe_comandas { background: #F5F5F5; }"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *titleBar = new QLabel(QStringLiteral("Cadastro de Comandas NFC"));
    titleBar->setObjectName(QStringLiteral("nfcTitle"));
    titleBar->setStyleSheet(QStringLiteral("background: #1565C0; color: white; font-size: 22px; font-weight: bold; padding: 18px;"));
    outer->addWidget(titleBar);

    auto *halves = new QHBoxLayout;
    halves->setContentsMargins(24, 24, 24, 24);
    outer->addLayout(halves, 1);

    auto *left = new QVBoxLayout;
    left->addStretch();
    auto *symbol = new NfcSymbol;
    m_symbol = symbol;
    left->addWidget(symbol, 0, Qt::AlignHCenter);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("nfcStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #333;"));
    left->addWidget(m_status);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("nfcWaiting"));
    m_busy->setRange(0, 0);
    m_busy->setFixedWidth(220);
    m_busy->setTextVisible(false);
    left->addWidget(m_busy, 0, Qt::AlignHCenter);
    left->addStretch();
    halves->addLayout(left, 1);

    // Page 0 is the idle label and page 1 the linking form; redraw switches between them from
    // aguardandoVinculo.
    m_right = new QStackedWidget;
    auto *idle = new QLabel(QStringLiteral("Aguardando leitura do cartão..."));
    idle->setObjectName(QStringLiteral("nfcIdle"));
    idle->setAlignment(Qt::AlignCenter);
    idle->setStyleSheet(QStringLiteral("font-size: 20px; color: #757575;"));
    m_right->addWidget(idle);

    auto *form = new QFrame;
    form->setObjectName(QStringLiteral("nfcForm"));
    form->setStyleSheet(QStringLiteral("QFrame#nfcForm { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    auto *heading = new QLabel(QStringLiteral("VINCULAR COMANDA"));
    heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    column->addWidget(heading);
    m_tagLabel = new QLabel;
    m_tagLabel->setObjectName(QStringLiteral("nfcTagId"));
    m_tagLabel->setStyleSheet(QStringLiteral("font-size: 18px;"));
    column->addWidget(m_tagLabel);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("nfcComandaField"));
    m_field->setPlaceholderText(QStringLiteral("Número da Comanda"));
    // Only a hint to the input method; the digits themselves are checked by validComanda when
    // linking.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setStyleSheet(QStringLiteral("font-size: 22px; padding: 8px;"));
    // Lets eventFilter see taps on the field, which open the on-screen keyboard.
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    // textEdited fires only for the user's own edits, not for setText. Together with the
    // comparison in the changed handler, this keeps the field and comandaController in step
    // without echoing each change back and forth.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { comandaController.setText(text); });
    connect(&comandaController, &platform::TextController::changed, this, [this](const QString &text) {
        if (m_field->text() != text)
            m_field->setText(text);
    });
    // Enter and the confirm button both start _vincularTag. The m_linking flag keeps a second
    // press from starting a second link while one runs.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { platform::spawnForScreen(this, [&] { return _vincularTag(); }); });
    auto *confirm = new QPushButton(QStringLiteral("CONFIRMAR E PRÓXIMO"));
    confirm->setObjectName(QStringLiteral("nfcConfirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #2E7D32; color: white; font-size: 20px; font-weight: bold; padding: 14px; border-radius: 8px; }"));
    connect(confirm, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return _vincularTag(); }); });
    column->addWidget(confirm);
    auto *discard = new QPushButton(QStringLiteral("Descartar / Ignorar"));
    discard->setObjectName(QStringLiteral("nfcDiscard"));
    discard->setFlat(true);
    discard->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; font-size: 18px; }"));
    // Discarding only ends the wait; the loop's next pass clears the tag, the status and the typed
    // number.
    connect(discard, &QPushButton::clicked, this, &Nfe_comandas::descartar);
    column->addWidget(discard);
    column->addStretch();
    m_right->addWidget(form);
    halves->addWidget(m_right, 1);

    // Floats over the content at the bottom right corner, in no row of the layout.
    m_close = new QPushButton(QStringLiteral("ENCERRAR CADASTRO"), this);
    m_close->setObjectName(QStringLiteral("nfcClose"));
    m_close->setStyleSheet(QStringLiteral("QPushButton { background: #C62828; color: white; font-size: 18px; font-weight: bold; padding: 14px 22px; border-radius: 24px; }"));
    connect(m_close, &QPushButton::clicked, this, &Nfe_comandas::encerrar);

    // Fills the widgets from the fields' initial values before the first show.
    redraw();
    placeClose();
}

Nfe_comandas::~Nfe_comandas()
{
    // Ends the loop's condition, although the loop also stops once its QPointer to the screen
    // becomes null.
    leituraAtiva = false;
    // Ownerless: it runs as the screen goes, to free the reader after it.
    platform::spawnEffect([&] { return [](std::shared_ptr<platform::nfc::NfcHandle> handle) -> QCoro::Task<> {
        try {
            co_await handle->release();
        } catch (const std::exception &) {
        }
    }(m_handle); });
}

void Nfe_comandas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeClose();
}

void Nfe_comandas::placeClose()
{
    constexpr int kMargin = 16;
    m_close->adjustSize();
    // Bottom-right corner with a 16 px margin: a 1024×768 screen with a 240×60 button places it at
    // (768, 692).
    m_close->move(width() - m_close->width() - kMargin, height() - m_close->height() - kMargin);
    // Raised because the layout's widgets would otherwise paint over the floating button.
    m_close->raise();
}

bool Nfe_comandas::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the comanda field opens the on-screen keyboard; submitting it runs the link.
    if (watched == m_field && event->type() == QEvent::MouseButtonRelease) {
        // The keyboard edits comandaController directly, and redraw, passed through
        // screen_util::redrawing, copies the text into the field.
        WindowsKeyboard::windowsKey(comandaController, this, screen_util::redrawing(this, &Nfe_comandas::redraw), [] {});
    }
    // The event is passed on, so the line edit still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

void Nfe_comandas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent runs on every show, but the loop must be started only once per screen.
    if (m_started)
        return;
    m_started = true;
    // The loop receives a QPointer to this screen and a copy of the handle, and checks the
    // QPointer after each await.
    platform::spawnForScreen(this, [&] { return _continuousNfcLoop(this, m_handle); });
}

void Nfe_comandas::redraw()
{
    m_status->setText(textoStatus);
    // m_symbol is assigned only the NfcSymbol built in the constructor, so the cast matches its
    // type.
    static_cast<NfcSymbol *>(m_symbol)->setRead(tagId.has_value());
    // While no tag is read, whatever the status says, "NFC não disponível" included.
    m_busy->setVisible(!tagId);
    m_right->setCurrentIndex(aguardandoVinculo ? 1 : 0);
    // With no tag, value_or gives an empty string and the label reads just "Tag ID: ".
    m_tagLabel->setText(QStringLiteral("Tag ID: ") + tagId.value_or(QString()));
    // Setting only on a difference avoids resetting the cursor while the user types.
    if (m_field->text() != comandaController.text())
        m_field->setText(comandaController.text());
}

// Static and driven through a QPointer because the screen can be destroyed at any co_await. Every
// resume checks self before touching a member.
QCoro::Task<> Nfe_comandas::_continuousNfcLoop(QPointer<Nfe_comandas> self, std::shared_ptr<platform::nfc::NfcHandle> handle)
{
    while (self && self->leituraAtiva) {
        // Each pass starts from the waiting state and clears the previous tag, the form flag and
        // the typed number.
        self->textoStatus = QStringLiteral("Aguardando leitura...");
        self->tagId.reset();
        self->aguardandoVinculo = false;
        self->comandaController.clear();
        self->redraw();
        bool available = false;
        // An exception while checking availability is logged and then treated as an unavailable
        // reader.
        try {
            available = co_await handle->isAvailable();
        } catch (const std::exception &error) {
            platform::console(QStringLiteral("[Nfe_comandas] ") + errorOf(error));
        }
        if (!self)
            co_return;
        // An unavailable reader ends the loop for this screen and leaves the status showing.
        // m_started keeps a later show from starting it again.
        if (!available) {
            self->textoStatus = QStringLiteral("NFC não disponível");
            self->redraw();
            try {
                co_await handle->release();
            } catch (const std::exception &) {
            }
            co_return;
        }
        bool failed = false;
        try {
            // Waits up to 30000 ms for a tag. A timeout lands in the catch below, which is
            // followed by a 300 ms pause and a fresh pass.
            const platform::nfc::NfcTag tag = co_await handle->poll(30000);
            // The screen may have been closed during the poll, so the tag is used only if it is
            // still open and reading.
            if (self && self->leituraAtiva) {
                // Looks the tag up in the terminal's map. A tag already linked to comanda 12 shows
                // "Tag já cadastrada na Comanda 12" and prefills 12 in the field.
                const std::optional<QString> linked = NfcService::getComandaForId(tag.id);
                self->tagId = tag.id;
                self->textoStatus = linked ? QStringLiteral("Tag já cadastrada na Comanda ") + *linked : QStringLiteral("ID Lido: ") + tag.id;
                if (linked)
                    self->comandaController.setText(*linked);
                self->aguardandoVinculo = true;
                self->redraw();
                QPointer<Nfe_comandas> focus = self;
                // Focuses the field 300 ms after the form appears. The timer callback holds its
                // own QPointer so it does nothing for a destroyed screen.
                self->m_focusTimer.start(300, false, [focus] {
                    if (focus)
                        focus->m_field->setFocus();
                });
                // Checks every 500 ms until a link or a discard clears aguardandoVinculo, a close
                // clears leituraAtiva, or the screen is destroyed.
                while (self && self->aguardandoVinculo && self->leituraAtiva)
                    co_await platform::delay(500);
            }
        } catch (const std::exception &) {
            // A poll that timed out or a reader error: the next pass begins.
            failed = true;
        }
        // The reader is released at the end of every pass, whether the poll read a tag, timed out
        // or failed.
        try {
            co_await handle->release();
        } catch (const std::exception &) {
        }
        // A reader that fails at once must not spin the loop on the UI thread.
        if (failed)
            co_await platform::delay(300);
    }
}

// Ends the loop's 500 ms wait; the next pass then resets the screen for another tag.
void Nfe_comandas::descartar()
{
    aguardandoVinculo = false;
    redraw();
}

void Nfe_comandas::encerrar()
{
    // Clears the flag before popping so both the wait and the outer loop stop on their next check.
    leituraAtiva = false;
    Navigation::pop(this);
}

void Nfe_comandas::redMessage(const QString &text)
{
    // Shows nothing when no messenger is mounted. Errors stay on screen 3000 ms, and successes
    // stay 2000 ms in kGreen.
    if (auto *bar = rootScaffoldMessengerKey.currentState())
        bar->showMessage(platform::ui::MessageBar{text, 3000, {}, QColor(0xC62828)});
}

void Nfe_comandas::greenMessage(const QString &text)
{
    if (auto *bar = rootScaffoldMessengerKey.currentState())
        bar->showMessage(platform::ui::MessageBar{text, 2000, {}, kGreen});
}

QCoro::Task<> Nfe_comandas::_vincularTag()
{
    // Kept because the screen can be destroyed during the dialog or the link, and each resume
    // checks it before touching members.
    QPointer<Nfe_comandas> self = this;
    const QString comanda = comandaController.text().trimmed();
    // Returns silently with no tag, an empty number or a link already running; only a malformed
    // number gets a message.
    if (!tagId || comanda.isEmpty() || m_linking)
        co_return;
    if (!validComanda(comanda)) {
        redMessage(QStringLiteral("Número de comanda inválido."));
        co_return;
    }
    // The tag is copied so the link uses the tag held at confirm time, even if tagId changes
    // during the awaits.
    const QString tag = *tagId;
    m_linking = true;
    QPointer<QWidget> busy;
    try {
        // A comanda linked to the same tag is relinked without a question; only a different tag
        // triggers the transfer dialog.
        const std::optional<QString> other = NfcService::getIdForComanda(comanda);
        if (other && *other != tag) {
            const QVariant answer = co_await platform::ui::showDialog(this, transferDialog(comanda, *other));
            if (!self)
                co_return;
            // Cancelling keeps the form open, since aguardandoVinculo stays true, and allows
            // another attempt.
            if (!answer.toBool()) {
                m_linking = false;
                co_return;
            }
            // On confirm, the other tag's entry is dropped from the terminal's map before the new
            // link runs.
            NfcService::removeMapping(*other);
        }
        busy = busyBox();
        // Shown through a spawned task rather than awaited, so the link starts while the indicator
        // is up. The inner coroutine takes the showDialog task as its parameter and awaits it.
        platform::spawnForScreen(this, [&] { return [](QCoro::Task<QVariant> shown) -> QCoro::Task<> { co_await shown; }(platform::ui::showDialog(this, busy, false)); });
        // The indicator cannot be dismissed: should the station go before the link's answer, it
        // goes with it rather than stay over whatever is shown then.
        connect(this, &QObject::destroyed, busy, [raw = busy.data()] { Navigation::popOwn(raw); });

        // An effect: the link is stored on the server and in this terminal's map whether or not
        // the station is still open when the server answers; only the answer below is the
        // station's. Named, and made before the co_await (GCC 12 and lambda temporaries).
        auto link = [tag, comanda] { return linkTag(tag, comanda); };
        QCoro::Task<bool> linking = platform::effect(std::move(link));
        const bool stored = co_await std::move(linking);
        if (!self)
            co_return;
        // busy is a QPointer and becomes null if the box is already gone, so only a live indicator
        // is popped.
        if (busy)
            Navigation::popOwn(busy);
        if (stored) {
            greenMessage(QStringLiteral("Tag vinculada com sucesso!"));
        } else {
            redMessage(QStringLiteral("Erro ao salvar no servidor. Verifique a conexão."));
        }
        // Both outcomes end the wait, so the loop moves to the next tag even when the server did
        // not store the link.
        aguardandoVinculo = false;
        m_linking = false;
        redraw();
    } catch (const std::exception &error) {
        // An exception from the dialog or the link gets the same cleanup as a finished link, plus
        // the error's text.
        if (!self)
            co_return;
        if (busy)
            Navigation::popOwn(busy);
        redMessage(QStringLiteral("Erro inesperado: ") + errorOf(error));
        aguardandoVinculo = false;
        m_linking = false;
        redraw();
    }
}
