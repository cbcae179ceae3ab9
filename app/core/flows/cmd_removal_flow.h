#pragma once
// The manager's authorisation of one removal, without widgets: the item that was tapped, the three
// ways a second employee proves the right to remove (code and password, badge, finger), and the
// removal sent in that employee's name. The consumed-items screen opens "Gerência - Autorização"
// and shows this flow; the flow knows the dialog only as a ScreenContext (is it open, put a title
// dialog over it) and tells the screen through its signals when the list is stale and when the
// dialog is to close.
//
// It holds the item itself, not its row: a reload landing while the dialog is open may reorder or
// shorten the list, and the item meant is still the one shown when the remove button was tapped.
// One attempt runs at a time, whichever way it came: a double "Confirmar" or two quick badges must
// not send two removals. An attempt keeps the flow alive until it ends.
//
// The checks before the removal are the screen's: they end with it. The removal itself, once
// authorised, is the comanda's: it runs to the server's answer whatever closes meanwhile (the
// dialog, the screen), and only what follows it (the list read again, the message, the dialog
// closing) is dropped with the task that awaited it. When the answer comes while the
// consumed-items screen is no longer shown, the customer screen is brought up to date here, as
// that screen's reload would have done.

#include "mapClass/cmd_prods.h"
#include "platform/context.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class CmdRemovalFlow : public QObject, public std::enable_shared_from_this<CmdRemovalFlow>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CmdRemovalFlow)

public:
    // `codigo` and `senha` are the dialog's two fields (the screen's controllers); `dialogo` is
    // the dialog, for the fingerprint capture and the messages; `telaMostrada` says whether the
    // consumed-items screen is still shown (it may be called after that screen is gone).
    CmdRemovalFlow(std::shared_ptr<const CmdProds> item, platform::TextController &codigo, platform::TextController &senha,
                   std::shared_ptr<platform::ScreenContext> dialogo, std::function<bool()> telaMostrada = {});

    const std::shared_ptr<const CmdProds> &item() const { return m_item; }
    bool ocupado() const { return m_ocupado; }
    // The removal went out: nothing more is tried from this dialog.
    bool removido() const { return m_removido; }
    bool fechado() const { return m_fechado; }
    // Open: not closed and the dialog still shown.
    bool aberto() const;

    // The dialog closed, whichever way: nothing more is tried and the typed code and password are
    // forgotten.
    void fechar();

    // "Confirmar": the code and password as typed.
    QCoro::Task<> confirmar();
    // The fingerprint button: the finger fills in the code and the password, and the server
    // confirms the permission as for typed ones.
    QCoro::Task<> digital();
    // A badge scanned while the dialog is open; nothing once it has closed.
    QCoro::Task<> cracha(QString code);

    static inline const QString kPreencha = QStringLiteral("Preencha usuario e senha!");

signals:
    // The server answered the removal: the screen's list is stale from now on (emptied, then
    // read again for this comanda).
    void itemRemovido(qint64 numComanda);
    // The removal's message was closed: the dialog goes.
    void fecharPedido();

private:
    bool begin();
    // The code-and-password check; may end in the removal. `senhaDoDedo`: the password was filled
    // in by a fingerprint and leaves the dialog once read.
    QCoro::Task<> _valFunc(bool senhaDoDedo = false);
    QCoro::Task<> _removerItemAutorizado(QString codFun);
    QCoro::Task<> _showAuthAlert(QString message);

    std::shared_ptr<const CmdProds> m_item;
    QPointer<platform::TextController> m_codigo;
    QPointer<platform::TextController> m_senha;
    std::shared_ptr<platform::ScreenContext> m_dialogo;
    std::function<bool()> m_telaMostrada;
    bool m_ocupado = false;
    bool m_removido = false;
    bool m_fechado = false;
};
