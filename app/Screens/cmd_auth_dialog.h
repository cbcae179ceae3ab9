#pragma once
// The "Gerência - Autorização" dialog of the consumed-items screen: the code field with the
// fingerprint button at its end, the password field, "Cancelar" and "Confirmar". Only widgets:
// it mirrors the screen's two text controllers and tells what was tapped; the screen does the
// checks and the removal.

#include <QFrame>

class QAction;
class QLineEdit;
class QPushButton;

namespace platform {
class TextController;
}

class CmdAuthDialog : public QFrame
{
    Q_OBJECT

public:
    // With `sBio` the password field and "Confirmar" are disabled and the code field asks for no
    // system keyboard; the fingerprint button stays usable.
    CmdAuthDialog(platform::TextController &codigo, platform::TextController &senha, bool sBio, double scale,
                  QWidget *parent = nullptr);

    QLineEdit *codField() const { return m_cod; }
    QLineEdit *senhaField() const { return m_senha; }
    QAction *fingerprintButton() const { return m_finger; }
    QPushButton *cancelarButton() const { return m_cancelar; }
    QPushButton *confirmarButton() const { return m_confirmar; }

signals:
    void codTapped();
    void senhaTapped();
    void fingerprintTapped();
    void cancelarTapped();
    void confirmarTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_cod = nullptr;
    QLineEdit *m_senha = nullptr;
    QAction *m_finger = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_confirmar = nullptr;
};
