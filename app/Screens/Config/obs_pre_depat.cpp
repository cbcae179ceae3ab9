/*
 * Shows one department's pre-registered observations, adds new ones and deactivates one after a
 * yes/no confirmation. ObsPreDepatState reads all observations into todas and keeps in mostradas
 * those whose idDepartamento equals the department's code. ObsPreDepat lists mostradas in an
 * ObsCardView: its delegate draws each card with a red cancel circle, and its release handler
 * reports taps on that circle. Adding and deactivating each post through platform::effect and then
 * call attpg, which numbers each reload so only the newest one is shown.
 */
#include "Screens/Config/obs_pre_depat.h"

#include "Screens/Config/config_page.h"
#include "Screens/screen_util.h"
#include "Widgets/navigation.h"
#include "core/repositories/obs_repository.h"
#include "core/services/catalog_admin.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/touch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

void log(const QString &what)
{
    platform::console(QStringLiteral("[ObsPreDepat] ") + what);
}

// The confirmation: "Não" answers false, "Sim" true.
QWidget *pergunta(const QString &title)
{
    return screen_util::yesNoBox(QStringLiteral("obs"), title, 22, QStringLiteral("titleDialogText"),
                                 QStringLiteral("QPushButton { font-size: 18px; color: #1976d2; padding: 8px 16px; }"));
}

class ObsCardDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every card is 64 pixels high and as wide as the view.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override { return QSize(option.rect.width(), 64); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card is inset 4 pixels at the sides and 3 at the top and bottom, leaving a gap
        // between rows.
        const QRectF card = QRectF(option.rect).adjusted(4, 3, -4, -3);
        painter->setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(card, 8, 8);
        QFont font = option.font;
        font.setPixelSize(16);
        painter->setFont(font);
        painter->setPen(Qt::black);
        const QRect cancel = ObsCardView::cancelRect(option.rect);
        // The text runs from 18 pixels in to 12 pixels before the cancel circle and is elided to
        // fit. Example: a 600-wide, 64-high row at x 0 has its circle at x 539, so the text ends
        // at 527.
        const QRect text = option.rect.adjusted(18, 0, -(option.rect.right() - cancel.left()) - 12, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // The cancel button: a red circle with a cross.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xd3, 0x2f, 0x2f));
        painter->drawEllipse(cancel);
        painter->setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        // The cross is inset 30% on each side of the circle. Example: a 44-pixel circle gives a
        // cross about 17.6 pixels across.
        const QRectF cross = QRectF(cancel).adjusted(cancel.width() * 0.3, cancel.height() * 0.3, -cancel.width() * 0.3, -cancel.height() * 0.3);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
        painter->restore();
    }
};

} // namespace

QRect ObsCardView::cancelRect(const QRect &cell)
{
    // The side is 44 pixels, or the cell height less 12 if that is smaller. Paint and hit test
    // both use this function, so the drawn circle and the tap area match.
    const int side = std::min(44, cell.height() - 12);
    // The circle sits 16 pixels in from the cell's right edge and is centred vertically.
    return QRect(cell.right() - side - 16, cell.center().y() - side / 2, side, side);
}

void ObsCardView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The index is looked up before the base handler runs, at the release position.
    const QModelIndex index = indexAt(at);
    QListView::mouseReleaseEvent(event);
    // A tap on a card outside its cancel button does nothing.
    if (index.isValid() && event->button() == Qt::LeftButton && cancelRect(visualRect(index)).adjusted(-6, -6, 6, 6).contains(at))
        emit cancelTapped(index.row());
}

ObsPreDepatState::ObsPreDepatState(Depart d, QWidget *screen)
    : QObject(screen)
    , depart(std::move(d))
    , m_screen(screen)
{
}

bool ObsPreDepatState::mounted() const
{
    return m_screen && Navigation::mounted(m_screen);
}

void ObsPreDepatState::attpg()
{
    // Each call takes a new generation number; reload compares it with the newest before showing
    // anything.
    platform::spawnForScreen(m_screen, [&] { return reload(++m_generation); });
}

QCoro::Task<> ObsPreDepatState::reload(quint64 generation)
{
    QPointer<ObsPreDepatState> self = this;
    RecordList<Pre_obs> rows;
    try {
        // The read's failure is only logged, and the list keeps what it had.
        QCoro::Task<RecordList<Pre_obs>> task = m_reads.run([] { return ObsRepository().retornaObs(); });
        rows = co_await task;
    } catch (const std::exception &) {
        log(QStringLiteral("func_GetObservacoes: ") + platform::errorText(std::current_exception()));
        co_return;
    }
    // Only the reload started last is shown: an older one may hold a row deactivated since.
    if (!self || !self->mounted() || generation != self->m_generation)
        co_return;
    // All rows are kept in todas, and mostradas is rebuilt from them on each reload, filtered by
    // department code.
    self->todas = std::move(rows);
    self->mostradas.clear();
    for (const auto &obs : self->todas) {
        if (obs->idDepartamento == self->depart.codDepart)
            self->mostradas.push_back(obs);
    }
    emit self->changed();
}

void ObsPreDepatState::adicionar()
{
    if (campo.text().isEmpty()) {
        catalog_page::dialog(m_screen, kVazia);
        return;
    }
    // While a post is out, further presses do nothing.
    if (adicionando)
        return;
    adicionando = true;
    platform::spawnForScreen(m_screen, [&] { return addObsPre(campo.text()); });
    emit changed();
}

QCoro::Task<> ObsPreDepatState::addObsPre(QString text)
{
    QPointer<ObsPreDepatState> self = this;
    CatalogWrite outcome;
    try {
        // Runs to its answer on the server even when the screen goes first; the cleared field and
        // the reload are the screen's and go with it.
        QCoro::Task<CatalogWrite> post = platform::effect([text, codDepart = depart.codDepart] {
            return CatalogAdmin::addObsPre(text, codDepart);
        });
        outcome = co_await std::move(post);
    } catch (const std::exception &) {
        log(QStringLiteral("func_PostObservacoes: ") + platform::errorText(std::current_exception()));
    }
    // adicionando is cleared even on an unmounted page while the state lives, so the flag cannot
    // stay stuck.
    if (!self)
        co_return;
    self->adicionando = false;
    if (!self->mounted())
        co_return;
    if (outcome.ok) {
        self->campo.clear();
    } else {
        // The typed text stays for another try.
        catalog_page::dialog(self->m_screen, outcome.message.isEmpty() ? kFalha : outcome.message);
    }
    emit self->changed();
    // A reload follows every answer that finds the screen mounted, success or not.
    self->attpg();
}

void ObsPreDepatState::_preobsCard(int index)
{
    // The index refers to mostradas, the rows the view shows, not to todas.
    if (index < 0 || size_t(index) >= mostradas.size())
        return;
    platform::spawnForScreen(m_screen, [&] { return perguntar(*mostradas[size_t(index)]); });
}

QCoro::Task<> ObsPreDepatState::perguntar(Pre_obs obs)
{
    QWidget *box = pergunta(kPergunta);
    // "Sim" starts the deactivation on the tap itself, as it closes the dialog: the code after the
    // await below runs a turn later, when the page may be gone already.
    if (auto *sim = box->findChild<QPushButton *>(QStringLiteral("obsSim"))) {
        // Only the observation's code is captured. "Não" has no handler and ends with nothing
        // done.
        connect(sim, &QPushButton::clicked, this, [this, codObs = obs.codObs] {
            platform::spawnForScreen(m_screen, [&] { return desativaObs(codObs); });
        });
    }
    // Waits for the dialog to close; the deactivation has already been started by then if "Sim"
    // was tapped.
    co_await platform::ui::showDialog(m_screen, box);
}

QCoro::Task<> ObsPreDepatState::desativaObs(QString codObs)
{
    QPointer<ObsPreDepatState> self = this;
    try {
        QCoro::Task<CatalogWrite> post = platform::effect([codObs] { return CatalogAdmin::desativaObs(codObs); });
        const CatalogWrite outcome = co_await std::move(post);
        // A rejected deactivation is only logged, with a stock text when the server gave none. The
        // reload below still runs.
        if (!outcome.ok)
            log(QStringLiteral("func_PostObservacoes: ") + (outcome.message.isEmpty() ? QStringLiteral("resposta inesperada") : outcome.message));
    } catch (const std::exception &) {
        log(QStringLiteral("func_PostObservacoes: ") + platform::errorText(std::current_exception()));
    }
    if (self && self->mounted())
        self->attpg();
}

ObsPreDepat::ObsPreDepat(Depart depart, QWidget *parent)
    : QWidget(parent)
    , m_state(new ObsPreDepatState(std::move(depart), this))
{
    setObjectName(QStringLiteral("ObsPreDepat"));
    QVBoxLayout *column = config_page::insetPage(this, QStringLiteral("ObsPreDepatContent"), QStringLiteral("CORVELO"));
    QVBoxLayout *layout = config_page::scrollBody(column, QMargins(24, 16, 24, 16), 12, QStringLiteral("ObsPreDepatBody"));
    auto *selecionado = new QLabel;
    selecionado->setObjectName(QStringLiteral("departamentoSelecionado"));
    selecionado->setTextFormat(Qt::RichText);
    selecionado->setText(QStringLiteral("<span style='font-size:18px; color:black;'>Departamento selecionado: </span>"
                                        "<span style='font-size:24px; font-weight:bold; color:#1976d2;'>%1</span>")
                             .arg(m_state->depart.descricao.toHtmlEscaped()));
    layout->addWidget(selecionado);
    layout->addWidget(catalog_page::keyboardField(m_state->campo, QString::fromUtf8("Adicionar observação livre..."), QStringLiteral("obsField")));
    auto *adicionar = catalog_page::button(QStringLiteral("Adicionar"), QStringLiteral("adicionar"));
    layout->addWidget(adicionar, 0, Qt::AlignLeft);
    auto *existentes = catalog_page::heading(QString::fromUtf8("Observações existentes:"), 18);
    existentes->setAlignment(Qt::AlignCenter);
    layout->addWidget(existentes);
    m_model = new QStringListModel(this);
    m_view = new ObsCardView;
    platform::ui::touch::scrollByFinger(m_view);
    m_view->setObjectName(QStringLiteral("obsList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ObsCardDelegate(m_view));
    // All rows share the delegate's 64-pixel height, so the view can skip measuring each one.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The list has a fixed height and scrolls inside it by finger.
    m_view->setFixedHeight(500);
    layout->addWidget(m_view);
    layout->addStretch(1);

    connect(m_state, &ObsPreDepatState::changed, this, &ObsPreDepat::draw);
    connect(adicionar, &QPushButton::clicked, m_state, &ObsPreDepatState::adicionar);
    connect(m_view, &ObsCardView::cancelTapped, m_state, &ObsPreDepatState::_preobsCard);
    // The first load goes through attpg, so it also takes a generation number.
    m_state->attpg();
}

void ObsPreDepat::draw()
{
    QStringList texts;
    for (const auto &obs : m_state->mostradas)
        texts << obs->observacao;
    // The model is reset only when the texts differ, so a reload that returns the same texts
    // leaves the model and its view untouched.
    if (texts != m_model->stringList())
        m_model->setStringList(texts);
}
