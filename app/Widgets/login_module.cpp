#include "Widgets/login_module.h"

#include "BarcodeScan/barcode.h"
#include "BaseConfigs/func_info.h"
#include "BaseConfigs/local_cmd.h"
#include "Widgets/screen_size.h"
#include "Widgets/windows_keyboard.h"
#include "core/repositories/func_repository.h"
#include "core/services/bio_service.h"
#include "core/services/func_login_remote.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text_controller.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/widget_context.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace LoginModule {

namespace {

using platform::ui::Navigator;

// Everything one opened identification dialog keeps.
struct Identification
{
    QPointer<QWidget> opener;
    QPointer<QWidget> dialog;
    QPointer<QLineEdit> field;
    platform::TextController code;
    platform::Timer keyboardDelay;
    QString result;
    bool closed = false;

    bool open() const { return !closed && dialog && Navigator::isMounted(dialog); }
};
using State = std::shared_ptr<Identification>;

// A tap on the code field opens the on-screen keyboard again.
class TapFilter : public QObject
{
public:
    TapFilter(QObject *parent, std::function<void()> onTap)
        : QObject(parent)
        , m_onTap(std::move(onTap))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_onTap();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

// Only over the dialog itself: never stacked on a sheet or a message already above it.
void openKeyboard(const State &state)
{
    if (!state->open() || !state->field)
        return;
    Navigator *navigator = Navigator::of(state->dialog);
    if (!navigator || !navigator->topRoute() || navigator->topRoute()->page != state->dialog.data())
        return;
    WindowsKeyboard::windowsKey(state->code, state->field, [](std::function<void()> step) { step(); }, {});
}

void showMessage(const State &state, const QString &title)
{
    if (!state->dialog)
        return;
    auto message = [](QPointer<QWidget> over, QString text) -> QCoro::Task<> {
        if (over)
            co_await platform::ui::showDialog(over.data(), platform::ui::makeTitleDialog(text));
    };
    platform::spawnForScreen(state->dialog, [&] { return message(state->dialog, title); });
}

// Closes the dialog itself, with whatever the keyboard sheet or a message put over it.
void closeDialog(const State &state)
{
    if (!state->open())
        return;
    Navigator *navigator = Navigator::of(state->dialog);
    while (navigator && navigator->topRoute() && navigator->topRoute()->page != state->dialog.data()
           && navigator->canPop())
        navigator->pop();
    if (navigator && navigator->topRoute() && navigator->topRoute()->page == state->dialog.data())
        navigator->pop();
}

// Strictly decimal digits that fit a positive code; anything else (letters, a sign, blanks
// inside, 20 digits) is no employee's code.
std::optional<int> typedCode(const QString &text)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value <= 0 || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

// The employee list's code of `func`, or nothing when it has none: an employee without a code is
// nobody's match, not the match of "0".
std::optional<qint64> codeOf(const Funcs &func)
{
    if (!func.codFunc)
        return std::nullopt;
    bool ok = false;
    const qint64 value = func.codFunc->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void validaFunc(const State &state)
{
    const QString text = state->code.text().trimmed().toUpper();
    if (text.isEmpty()) {
        showMessage(state, QStringLiteral("Preencha usuario!"));
        return;
    }
    const std::optional<int> typed = typedCode(text);
    // Known by its code, and present in the list with that very code: a list cut short by a bad
    // row may know a code whose row is missing.
    std::shared_ptr<const Funcs> employee;
    if (typed && FuncRepository::funcs->contains(qint64(*typed))) {
        for (const std::shared_ptr<const Funcs> &func : *FuncRepository::funcsList) {
            if (func && codeOf(*func) == qint64(*typed)) {
                employee = func;
                break;
            }
        }
    }
    if (!employee) {
        showMessage(state, QStringLiteral("Funcionario não encontrado."));
        return;
    }
    FuncInfo::update(*typed, text + QLatin1Char('-') + employee->nome.value_or(QString()));
    state->result = QString::number(FuncInfo::codFunc);
    closeDialog(state);
}

QCoro::Task<> badgeHook(State state, QString code)
{
    const QString normalized = code.toUpper().trimmed();
    if (normalized.startsWith(u'V')) {
        const FuncLoginResult found = co_await FuncLoginRemote::fetchByBarcode(normalized);
        if (!found.login) {
            platform::console(QStringLiteral("[LoginModule] Falha ao identificar funcionário via crachá: ")
                              + found.erro.value_or(FuncLoginRemote::kNaoIdentificado));
            co_return;
        }
        bool isInt = false;
        const int parsed = found.login->codFunc.toInt(&isInt);
        FuncInfo::update(isInt ? parsed : 0, found.login->codFunc + QLatin1Char('-') + found.login->nome);
        // Code 0 is nobody: the opener must not take it for an identification.
        state->result = FuncInfo::codFunc != 0 ? QString::number(FuncInfo::codFunc) : QString();
        if (state->opener && Navigator::isMounted(state->opener))
            closeDialog(state);
        co_return;
    }
    if (normalized.startsWith(u'C')) {
        if (!state->opener || !Navigator::isMounted(state->opener))
            co_return;
        state->result.clear();
        closeDialog(state);
        Barcode::Context context = std::make_shared<platform::ui::WidgetContext>(state->opener.data());
        co_await Barcode::verificaCmd(normalized, std::move(context));
    }
}

QCoro::Task<> fingerprint(State state)
{
    if (!state->dialog)
        co_return;
    platform::ui::WidgetContext context(state->dialog.data());
    BioService bio;
    co_await bio.getUser(context);
    const QString found = BioService::codFun;
    // This dialog only needs the code: the password found with it goes no further.
    BioService::takeSenha();
    if (!state->open() || found == QLatin1String("-1"))
        co_return;
    state->code.setText(found);
    validaFunc(state);
}

void confirm(const State &state)
{
    if (!state->open())
        return;
    const QString text = state->code.text().toUpper().trimmed();
    if (text.startsWith(u'V') || text.startsWith(u'C')) {
        // An effect: a comanda card closes this very dialog and opens the comanda from the screen
        // below it, which asks for the employee again; tied to the dialog, it would end there.
        if (const auto hook = LoginModule::onBarcode)
            platform::spawnEffect([hook, text] { return (*hook)(text); });
        return;
    }
    validaFunc(state);
}

QWidget *buildDialog(const State &state, QWidget *context)
{
    const double w = ScreenSize::getWidth(context);
    const double scale = ScreenSize::layoutScale(context);
    auto px = [scale](double v) { return int(std::lround(v * scale)); };

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("loginDialog"));
    box->setStyleSheet(QStringLiteral("QFrame#loginDialog { background: white; border-radius: %1px; }").arg(px(16)));
    box->setFixedWidth(std::max(px(420), int(std::lround(w * 0.34))));

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(px(24), px(20), px(24), px(16));
    column->setSpacing(px(14));

    auto *title = new QLabel(QStringLiteral("Funcionário - Identificação"));
    title->setObjectName(QStringLiteral("loginTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(px(24));
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    // The field's label floats above it: the field is centred and has the focus from the start,
    // and a centred field with the focus never paints its placeholder.
    auto *caption = new QLabel(QStringLiteral("Código..."));
    caption->setObjectName(QStringLiteral("loginCodeLabel"));
    caption->setStyleSheet(QStringLiteral("color: #1976d2; font-size: %1px;").arg(px(14)));
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(px(4));
    fieldColumn->addWidget(caption);

    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("loginCodeField"));
    field->setAccessibleName(caption->text());
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhPreferNumbers);
    QFont fieldFont = field->font();
    fieldFont.setPixelSize(px(20));
    field->setFont(fieldFont);
    field->setMinimumHeight(px(52));
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: %1px; padding: 0 %2px; }"
                                        "QLineEdit:focus { border: 2px solid #1976d2; }")
                             .arg(px(8))
                             .arg(px(6)));
    QAction *finger = field->addAction(fingerprintIcon(px(28)), QLineEdit::TrailingPosition);
    finger->setObjectName(QStringLiteral("loginFingerprint"));
    fieldColumn->addWidget(field);
    column->addLayout(fieldColumn);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(px(12));
    buttons->addStretch(1);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("loginCancelar"));
    auto *confirmar = new QPushButton(QStringLiteral("Confirmar"));
    confirmar->setObjectName(QStringLiteral("loginConfirmar"));
    const QString buttonStyle = QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: %2px; font-size: %3px;"
        " padding: %4px %5px; } QPushButton:pressed { background: %6; }");
    cancelar->setStyleSheet(buttonStyle.arg(QStringLiteral("#e53935")).arg(px(8)).arg(px(18)).arg(px(10)).arg(px(18)).arg(QStringLiteral("#b71c1c")));
    confirmar->setStyleSheet(buttonStyle.arg(QStringLiteral("#43a047")).arg(px(8)).arg(px(18)).arg(px(10)).arg(px(18)).arg(QStringLiteral("#2e7d32")));
    for (QPushButton *b : {cancelar, confirmar}) {
        // Buttons take no focus: the code field keeps it for the scanner and the keyboard.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    // The navigator focuses the dialog's focus proxy when it comes on top.
    box->setFocusProxy(field);

    state->dialog = box;
    state->field = field;

    // Field and controller mirror each other: the on-screen keyboard types into the controller,
    // a physical keyboard or scanner into the field.
    QObject::connect(field, &QLineEdit::textEdited, box, [raw = state.get()](const QString &text) {
        raw->code.setText(text);
    });
    QObject::connect(&state->code, &platform::TextController::changed, field, [field](const QString &text) {
        if (field->text() != text)
            field->setText(text);
    });
    // Handlers hold the state weakly: the dialog must not keep it alive, nor it the dialog.
    const std::weak_ptr<Identification> weak = state;
    auto withState = [weak](auto step) {
        return [weak, step] {
            if (State s = weak.lock())
                step(s);
        };
    };
    QObject::connect(field, &QLineEdit::returnPressed, box, withState([](const State &s) { confirm(s); }));
    QObject::connect(confirmar, &QPushButton::clicked, box, withState([](const State &s) { confirm(s); }));
    QObject::connect(cancelar, &QPushButton::clicked, box, withState([](const State &s) {
        OrderState::current().identificationCancelled();
        closeDialog(s);
    }));
    QObject::connect(finger, &QAction::triggered, box, withState([](const State &s) {
        if (s->open())
            platform::spawnForScreen(s->dialog, [&] { return fingerprint(s); });
    }));
    field->installEventFilter(new TapFilter(field, withState([](const State &s) { openKeyboard(s); })));
    // A dialog taken away with its navigator completes only later, from the event loop: its
    // pending keyboard must not outlive it.
    QObject::connect(box, &QObject::destroyed, withState([](const State &s) { s->keyboardDelay.stop(); }));
    return box;
}

} // namespace

QIcon fingerprintIcon(int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x42, 0x42, 0x42), qMax(1.5, size / 14.0), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QPointF centre(size / 2.0, size * 0.55);
    for (int ring = 1; ring <= 4; ++ring) {
        const double r = size * 0.11 * ring;
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        painter.drawArc(box, 20 * 16, 140 * 16 + ring * 8 * 16);
        painter.drawArc(box, 200 * 16, 60 * 16);
    }
    painter.drawLine(centre, centre + QPointF(0, size * 0.3));
    return QIcon(pixmap);
}

QCoro::Task<QString> indFunc(QWidget *context)
{
    // The cancel flag belongs to this identification from now on.
    OrderState::current().identificationStarted();
    auto state = std::make_shared<Identification>();
    state->opener = context;
    QWidget *dialog = buildDialog(state, context);
    // The badge hook lives no longer than the dialog: released when the dialog is destroyed,
    // also when this task never resumes (its screen gone) or the dialog never opened; below, as
    // soon as this task hears the dialog has closed, which comes before the deferred deletion.
    const auto hook = installBarcode(dialog, [state](QString code) { return badgeHook(state, std::move(code)); });
    // Once the dialog stands, the keyboard comes up by itself, unless the dialog is gone by then.
    state->keyboardDelay.start(1000, false, [weak = std::weak_ptr<Identification>(state)] {
        if (State s = weak.lock())
            openKeyboard(s);
    });

    co_await platform::ui::showDialog(context, dialog);

    state->closed = true;
    state->keyboardDelay.stop();
    releaseBarcode(hook);
    const QString result = state->result;
    state->code.clear();
    co_return result;
}

QCoro::Task<QString> ensureFunc(QWidget *context)
{
    if (FuncInfo::codFunc != 0)
        co_return QString::number(FuncInfo::codFunc);
    co_return co_await indFunc(context);
}

} // namespace LoginModule
