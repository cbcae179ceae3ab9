#pragma once
// The screen on which one product is added to the open comanda: the chosen product, its quantity
// (typed on the keypad, stepped with plus and minus, or preset by a scanned scale label), the
// kitchen observations, and Confirm. What they decide (the checks, the insert, the observations)
// is the screen's AddProdFlow; the screen shows it. Each screen keeps the product it opened with;
// when one is stacked on another (a scan on this screen), the keypad's quantity follows the
// topmost.

#include "Widgets/order_screen_states.h"
#include "ball/pesagem_produto.h"
#include "core/flows/add_prod_flow.h"
#include "mapClass/pre_obs.h"
#include "mapClass/prods.h"
#include "platform/text_controller.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class Keyboard;
class MainScreen;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// Texts shown as cards of one of the two observation lists.
class ObsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    void setTexts(QStringList texts);
    const QStringList &texts() const { return m_texts; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_texts;
};

class AddProd_Screen : public QWidget
{
    Q_OBJECT

public:
    explicit AddProd_Screen(QWidget *parent = nullptr);
    ~AddProd_Screen() override;

    // The controls, as their buttons run them.
    void plus();
    void minus();
    void addPreset(int row);
    void addTyped();
    void removeAdded(int row);
    // Confirm: the checks, then the insert. Nothing while a confirmation is running.
    QCoro::Task<> _confirmar();
    void cancel();
    // Weighing: a manual reading on a tap of the scale picture.
    void _lerPesoManual();

    // This screen's quantity: the keypad's while it is the topmost add-product screen.
    QString quantidade() const;
    AddProdFlow &flow() const { return *m_flow; }
    const Prods &product() const { return m_flow->produto(); }
    const QStringList &obsAdicionadas() const { return m_flow->obsAdicionadas(); }
    const RecordList<Pre_obs> &obsDepartamento() const { return m_flow->obsDepartamento(); }
    platform::TextController &obsController() { return m_flow->obsController(); }
    bool liberado() const { return m_flow->liberado(); }
    bool confirmarAtivo() const { return m_flow->pesagem().confirmarAtivo(); }
    bool pesando() const { return m_flow->pesagem().pesando(); }
    const PesagemProduto &pesagem() const { return m_flow->pesagem(); }
    QPushButton *ballButton() const { return m_ball; }

    MainScreen *shell() const { return m_shell; }
    Keyboard *keyboard() const { return m_keyboard; }
    QLineEdit *quantityField() const { return m_quantity; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    static constexpr const char *kFalhaServidor = AddProdFlow::kFalhaServidor;

signals:
    // The observation presets arrived (or failed to).
    void presetsLoaded();
    // A confirmation ended without closing the screen.
    void confirmEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> loadPresets();
    void redraw();
    void relayout();
    void closing();
    void closeScreen();
    // Prints a weighed item's label; its message goes to the message bar of `janela`'s window.
    static void _imprimirEtiqueta(QPointer<QWidget> janela, const EtiquetaItem &etiqueta);

    // The add-product screens open now, the topmost last.
    static std::vector<QPointer<AddProd_Screen>> &openScreens();
    bool isTop() const;

    AddProdFlow *m_flow = nullptr;
    bool m_closed = false;
    // The quantity and first-key flag kept while another add-product screen stands above.
    QString m_savedQuantity = QStringLiteral("1");
    bool m_savedPrimeiraTecla = true;

    MainScreen *m_shell = nullptr;
    Keyboard *m_keyboard = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_price = nullptr;
    QPushButton *m_ball = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_obsCaption = nullptr;
    QLineEdit *m_obsField = nullptr;
    QPushButton *m_obsAdd = nullptr;
    QLabel *m_presetsTitle = nullptr;
    QLabel *m_addedTitle = nullptr;
    QListView *m_presets = nullptr;
    QListView *m_added = nullptr;
    ObsListModel *m_presetsModel = nullptr;
    ObsListModel *m_addedModel = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    // Confirm as the last redraw drew it.
    std::optional<bool> m_confirmDrawn;
    QList<QWidget *> m_rows;
};
