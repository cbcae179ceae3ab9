/*
 * Builds the authorization dialog's widgets at a given scale and keeps each line edit in step with
 * one of the two text controllers passed in, so text typed on either side shows on both. Presses
 * on the fields are caught by an event filter on the dialog and become signals, while the
 * fingerprint action and both buttons forward their own signals. The dialog checks nothing itself;
 * whoever connects to those signals decides what follows.
 */
#include "Screens/cmd_auth_dialog.h"

#include "Widgets/login_module.h"
#include "platform/text_controller.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

CmdAuthDialog::CmdAuthDialog(platform::TextController &codigo, platform::TextController &senha, bool sBio, double scale,
                             QWidget *parent)
    : QFrame(parent)
{
    // Rounds a design size times the scale to whole pixels: at scale 1.5, px(16) is 24.
    auto px = [scale](double v) { return int(std::lround(v * scale)); };
    setObjectName(QStringLiteral("authDialog"));
    setStyleSheet(QStringLiteral("QFrame#authDialog { background: white; border-radius: %1px; }").arg(px(16)));
    // The width follows the scale but never drops below 300 pixels: at scale 0.5, px(420) is 210,
    // so 300 is used.
    setFixedWidth(std::max(px(420), 300));
    // The dialog itself takes the focus, not a field: a badge scanned while it is open reaches the
    // dialog as a scan instead of being typed into the code field.
    setFocusPolicy(Qt::StrongFocus);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(20), px(24), px(16));
    column->setSpacing(px(14));

    auto *title = new QLabel(QStringLiteral("Gerência - Autorização"));
    title->setObjectName(QStringLiteral("authTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(px(24));
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    // The %1 radius and %2 horizontal padding are filled with px(8) and px(6), so the border and
    // padding grow with the scale.
    const QString fieldStyle = QStringLiteral(
                                   "QLineEdit { border: 1px solid #9e9e9e; border-radius: %1px; padding: 0 %2px;"
                                   " lineedit-password-character: 8226; }"
                                   "QLineEdit:focus { border: 2px solid #1976d2; }"
                                   "QLineEdit:disabled { background: #eeeeee; color: #9e9e9e; }")
                                   .arg(px(8))
                                   .arg(px(6));
    // Fields are added to the column in the order they are made, code above password. Each takes
    // focus only by click and sends its events through this dialog's eventFilter, which turns
    // presses into signals.
    auto makeField = [&](const QString &name, const QString &label) {
        auto *field = new QLineEdit;
        field->setObjectName(name);
        field->setPlaceholderText(label);
        QFont font = field->font();
        font.setPixelSize(px(20));
        field->setFont(font);
        field->setMinimumHeight(px(52));
        field->setStyleSheet(fieldStyle);
        field->setFocusPolicy(Qt::ClickFocus);
        field->installEventFilter(this);
        column->addWidget(field);
        return field;
    };

    m_cod = makeField(QStringLiteral("authCodField"), QStringLiteral("Código..."));
    m_cod->setAlignment(Qt::AlignCenter);
    // In biometric mode input methods are turned off for the code field so no system keyboard is
    // requested; otherwise the keyboard is asked for digits only.
    if (sBio)
        m_cod->setAttribute(Qt::WA_InputMethodEnabled, false);
    else
        m_cod->setInputMethodHints(Qt::ImhDigitsOnly);
    // The fingerprint icon sits inside the code field at its trailing edge; its triggered signal
    // is forwarded as fingerprintTapped below.
    m_finger = m_cod->addAction(LoginModule::fingerprintIcon(px(28)), QLineEdit::TrailingPosition);
    m_finger->setObjectName(QStringLiteral("authFingerprint"));

    m_senha = makeField(QStringLiteral("authSenhaField"), QStringLiteral("Senha..."));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setEnabled(!sBio);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(px(12));
    buttons->addStretch(1);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("authCancelar"));
    m_confirmar = new QPushButton(QStringLiteral("Confirmar"));
    m_confirmar->setObjectName(QStringLiteral("authConfirmar"));
    m_confirmar->setEnabled(!sBio);
    const QString buttonStyle = QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: %2px; font-size: %3px;"
        " padding: %4px %5px; } QPushButton:pressed { background: %6; }"
        " QPushButton:disabled { background: #bdbdbd; color: #f5f5f5; }");
    // The placeholders are filled in order: background, radius, font size, vertical padding,
    // horizontal padding, pressed background. Cancelar is red and Confirmar green.
    m_cancelar->setStyleSheet(buttonStyle.arg(QStringLiteral("#e53935")).arg(px(8)).arg(px(18)).arg(px(10)).arg(px(18)).arg(QStringLiteral("#b71c1c")));
    m_confirmar->setStyleSheet(buttonStyle.arg(QStringLiteral("#43a047")).arg(px(8)).arg(px(18)).arg(px(10)).arg(px(18)).arg(QStringLiteral("#2e7d32")));
    for (QPushButton *b : {m_cancelar, m_confirmar}) {
        // Buttons never take focus, so a click does not pull it away from the dialog or the field
        // that holds it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    // Fields and controllers mirror each other: the on-screen keyboard types into the controller,
    // a physical keyboard into the field.
    auto mirror = [this](QLineEdit *field, platform::TextController &controller) {
        // The field starts with whatever the controller already holds.
        field->setText(controller.text());
        // textEdited fires only for user edits, not for setText, so the controller writing back
        // into the field does not echo a second update to the controller.
        connect(field, &QLineEdit::textEdited, &controller, [&controller](const QString &text) { controller.setText(text); });
        connect(&controller, &platform::TextController::changed, field, [field](const QString &text) {
            // Skips rewriting the field with the text it already shows, which is the case right
            // after the field's own edit was passed to the controller.
            if (field->text() != text)
                field->setText(text);
        });
    };
    mirror(m_cod, codigo);
    mirror(m_senha, senha);

    connect(m_finger, &QAction::triggered, this, &CmdAuthDialog::fingerprintTapped);
    connect(m_cancelar, &QPushButton::clicked, this, &CmdAuthDialog::cancelarTapped);
    connect(m_confirmar, &QPushButton::clicked, this, &CmdAuthDialog::confirmarTapped);
}

bool CmdAuthDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse presses count. A press on the code field always signals; one on the password
    // field signals only while it is enabled, so in biometric mode it gives nothing.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_cod)
            emit codTapped();
        else if (watched == m_senha && m_senha->isEnabled())
            emit senhaTapped();
    }
    // The event is passed on, so the field still gets its normal click handling.
    return QFrame::eventFilter(watched, event);
}
