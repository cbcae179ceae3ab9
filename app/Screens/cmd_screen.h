#pragma once
// The consumed items of the open comanda, inside the shell: its items as the server lists them,
// the totals, the service-fee toggle, and the receipt on the terminal's own printer with the
// choice of that printer. Opened from "Consumidos"; the system back leaves it. An item goes only
// on a manager's authority, given in "Gerência - Autorização" by password, badge or finger: the
// screen shows that dialog, and its CmdRemovalFlow decides.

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
class CmdRemovalFlow;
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

    // One opened authorisation: its flow over its dialog.
    using Auth = std::shared_ptr<CmdRemovalFlow>;
    static QCoro::Task<> runAutorizacao(QPointer<Cmd_Screen> self, Auth auth, CmdAuthDialog *dialog);
    static QCoro::Task<> badgeAttempt(std::weak_ptr<CmdRemovalFlow> weak, QString code);
    static void onDialogScan(QPointer<Cmd_Screen> self, const std::weak_ptr<CmdRemovalFlow> &weak, QPointer<CmdAuthDialog> dialog,
                             const QString &text);
    static void openKeyboard(QPointer<Cmd_Screen> self, QPointer<CmdAuthDialog> dialog, bool senha);
    // The server answered a removal: the list is emptied at once and read again.
    void reloadAfterRemoval(qint64 numComanda);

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
    std::weak_ptr<CmdRemovalFlow> m_auth;
    QPointer<CmdAuthDialog> m_authDialog;
    // Counts the times the list was emptied for a reload: a load started before lands nowhere.
    quint64 m_loadGeneration = 0;
};
