#pragma once
// The consumed items of the open comanda, inside the shell: its items as the server lists them,
// the totals, the service-fee toggle, and the receipt on the terminal's own printer with the
// choice of that printer. Opened from "Consumidos"; the system back leaves it. An item goes only
// on a manager's authority, given in "Gerência - Autorização" by password, badge or finger.

#include "core/services/impressora_disponivel.h"
#include "core/services/printer_prefs.h"
#include "mapClass/cmd_prods.h"
#include "mapClass/record_rules.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class CmdAuthDialog;
class CmdItemsModel;
class CmdItemsView;
class MainScreen;
class QLabel;
class QToolButton;

class Cmd_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Cmd_Screen(QWidget *parent = nullptr);
    MainScreen *shell() const { return m_shell; }

    const RecordList<CmdProds> &itens() const { return m_itens; }
    platform::TextController &codController() { return m_codController; }
    platform::TextController &senhaController() { return m_senhaController; }

    // The fee toggle: "0" when the fee is on, else "10", then the items again.
    QCoro::Task<> toggleTaxa();
    // The receipt of the items shown now, on the printer kind in force.
    QCoro::Task<> _printWithCurrentPrinter();
    QCoro::Task<> _showPrinterSelectDialog();
    // Each kind named by a listed printer, at most once, in the order first met.
    static QList<TipoImpressora> _tiposDisponiveis(const QList<ImpressoraDisponivel> &printers);

    // The remove button of row `row`: opens "Gerência - Autorização" for the item that row shows
    // now. The dialog keeps that item, whatever reloads the list meanwhile.
    void indFunc(int row);
    // The authorisation dialog while it is open, else null. For tests and screenshots.
    CmdAuthDialog *authDialog() const;

    // "LABEL: R$ 12,50" as rich text, larger and highlighted when emphasised.
    static QString _totalItem(const QString &label, bool emphasised, qint64 cents);

    // What the screen shows, for tests and screenshots.
    QString headerText() const;
    QString totalsText() const;
    QToolButton *taxaButton() const { return m_taxaButton; }
    QToolButton *printButton() const { return m_printButton; }
    QToolButton *chooseButton() const { return m_chooseButton; }
    CmdItemsView *view() const { return m_view; }
    bool taxaLit() const;

    // Reads the items, the fee and the printer kind again into the screen.
    void redraw();

signals:
    void redrawn();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBody();
    void relayout();
    void placeColumnTitles();
    bool shown() const;
    void loadItens();
    static QCoro::Task<> loadInto(QPointer<Cmd_Screen> self, qint64 numComanda);
    // Puts the items as loaded last on the customer screen (not awaited).
    void showConsumidos();

    // One opened authorisation: its item, its dialog, and whether an attempt runs.
    struct Autorizacao;
    using Auth = std::shared_ptr<Autorizacao>;
    static QCoro::Task<> runAutorizacao(Auth auth);
    static QCoro::Task<> confirmAttempt(Auth auth);
    static QCoro::Task<> fingerprintAttempt(Auth auth);
    static QCoro::Task<> badgeAttempt(std::weak_ptr<Autorizacao> weak, QString code);
    static void onDialogScan(const std::weak_ptr<Autorizacao> &weak, const QString &text);
    static void openKeyboard(const Auth &auth, bool senha);
    // The code-and-password check; may end in the removal. `senhaDoDedo`: the password was filled
    // in by a fingerprint and leaves the dialog once read.
    static QCoro::Task<> _valFunc(Auth auth, bool senhaDoDedo = false);
    static QCoro::Task<> _removerItemAutorizado(Auth auth, QString codFun);
    static QCoro::Task<> _showAuthAlert(Auth auth, QString message);

    MainScreen *m_shell = nullptr;
    RecordList<CmdProds> m_itens;
    platform::TextController m_codController;
    platform::TextController m_senhaController;
    CmdItemsModel *m_model = nullptr;
    CmdItemsView *m_view = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_panelTitle = nullptr;
    QWidget *m_columnTitles = nullptr;
    QList<QLabel *> m_titleLabels;
    QLabel *m_totals = nullptr;
    QToolButton *m_taxaButton = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_chooseButton = nullptr;
    QLabel *m_printDot = nullptr;
    std::weak_ptr<Autorizacao> m_auth;
    // Counts the times the list was emptied for a reload: a load started before lands nowhere.
    quint64 m_loadGeneration = 0;
};
