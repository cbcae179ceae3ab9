/*
 * Runs the screen that links products to a category: the user taps products to mark them, picks a
 * category tile in the strip, and presses Associar to send the links. After sending, it checks
 * them against a freshly loaded product list. connect_prodState holds the marks, the chosen tile
 * and the reload flag, and reports through changed, marksChanged and marksCleared. connect_prod
 * wires those signals to the strip, the counter button and the list. ProdLinkModel reads the
 * shown-products snapshot and asks the state whether each row is marked. Reloads are numbered, so
 * only the latest one clears the loading flag.
 */
#include "Screens/Config/connect_prod.h"

#include "Screens/Config/category_tiles.h"
#include "Screens/Config/config_cards.h"
#include "Screens/Config/config_page.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "core/order_state.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/catalog_admin.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"
#include "utils/decimal.h"
#include "platform/ui/touch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

void log(const QString &what)
{
    platform::console(QStringLiteral("[connect_prod] ") + what);
}

// The product list: a tap toggles the row under it.
class ProdLinkView : public QListView
{
public:
    std::function<void(int)> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The index is read before the base handler runs, so the row reported is the one under the
        // finger at release. Only left-button releases on a row reach onTap.
        const QModelIndex index = indexAt(event->position().toPoint());
        QListView::mouseReleaseEvent(event);
        if (index.isValid() && event->button() == Qt::LeftButton && onTap)
            onTap(index.row());
    }
};

// A magnifying glass.
QPixmap searchIcon(int side)
{
    // Everything scales with side. At 28 the pen is about 3.1 pixels, the lens is a 14-pixel
    // circle starting at 3.36, and the handle runs from 15.4 to 24.6.
    QPixmap icon(side, side);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x42, 0x42, 0x42), side / 9.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(side * 0.12, side * 0.12, side * 0.5, side * 0.5));
    painter.drawLine(QPointF(side * 0.55, side * 0.55), QPointF(side * 0.88, side * 0.88));
    return icon;
}

} // namespace

connect_prodState::connect_prodState(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

bool connect_prodState::mounted() const
{
    // A null m_screen counts as not mounted, without asking Navigation.
    return m_screen && Navigation::mounted(m_screen);
}

std::optional<qint64> connect_prodState::codigo(const QString &codProd)
{
    bool ok = false;
    const qint64 value = codProd.toLongLong(&ok);
    // Only text that parses fully as a 64-bit integer and starts with a digit is accepted. "42"
    // gives 42, while "-5", "+5", " 42" and an empty string give nullopt. A product without such a
    // code can be neither marked nor linked.
    if (!ok || codProd.isEmpty() || !(codProd[0].isDigit()))
        return std::nullopt;
    return value;
}

void connect_prodState::filtrar(const QString &text)
{
    // The full list is snapshotted on each call, and the search index is rebuilt only when that
    // snapshot differs from the one it was built from.
    const RecordSnapshot<Prods> all = ProdRepository::prods.snapshot();
    // An empty query shows every product again and leaves the index alone.
    if (text.isEmpty()) {
        OrderState::current().showAllProducts();
        return;
    }
    if (m_index.rows() != all)
        m_index.build(all);
    OrderState::current().showProducts(m_index.filter(text));
}

bool connect_prodState::alternar(const Prods &prod)
{
    const std::optional<qint64> code = codigo(prod.codProd);
    // Returns false for a code that does not parse, so the caller does not repaint the row.
    if (!code)
        return false;
    // A code already listed is removed; otherwise it is appended. Marks are kept by code, so every
    // row that shares one code shows as marked or unmarked together.
    const auto found = std::find(selecionados.begin(), selecionados.end(), *code);
    if (found != selecionados.end()) {
        selecionados.erase(found);
        // A code is in the set while any occurrence is in the list.
        if (std::find(selecionados.begin(), selecionados.end(), *code) == selecionados.end())
            marcados.remove(*code);
    } else {
        selecionados.push_back(*code);
        marcados.insert(*code);
    }
    emit marksChanged();
    return true;
}

void connect_prodState::escolherTile(int row, const QString &codCategoria)
{
    tile = row;
    // Row 0 gives an empty target code but still counts as a chosen tile for associar.
    codigoAlvo = row == 0 ? QString() : codCategoria;
    emit changed();
}

QString connect_prodState::naoAssociados(const std::vector<qint64> &codes)
{
    QStringList shown;
    // At most 20 codes are listed, followed by an ellipsis: 25 missing codes show the first 20 and
    // then "…".
    for (size_t i = 0; i < codes.size() && i < 20; ++i)
        shown << QString::number(codes[i]);
    if (codes.size() > 20)
        shown << QString::fromUtf8("…");
    return kNaoAssociados + shown.join(QStringLiteral(", "));
}

void connect_prodState::associar()
{
    // Products are checked before the tile, so with neither chosen the user is asked for a product
    // first.
    if (selecionados.empty()) {
        catalog_page::dialog(m_screen, kSelecioneProduto);
        return;
    }
    if (!tile) {
        catalog_page::dialog(m_screen, kSelecioneCategoria);
        return;
    }
    // The rows are built from the current selection before it is moved out below.
    nlohmann::ordered_json rows = CatalogAdmin::linkRows(selecionados, codigoAlvo);
    std::vector<qint64> codes = std::move(selecionados);
    // After the move, clear() leaves selecionados empty in a defined state. The marks and tile are
    // reset and the signals sent before the request starts, so the screen shows an unmarked list
    // at once.
    selecionados.clear();
    marcados.clear();
    tile.reset();
    const QString alvo = std::exchange(codigoAlvo, QString());
    emit changed();
    emit marksChanged();
    // marksCleared repaints the whole list viewport, since dataChanged is only ever sent for
    // single toggled rows.
    emit marksCleared();
    platform::spawnForScreen(m_screen, [&] { return enviar(std::move(rows), std::move(codes), alvo); });
}

QCoro::Task<> connect_prodState::enviar(nlohmann::ordered_json rows, std::vector<qint64> codes, QString alvo)
{
    // self shows whether the state survived each suspension; every access after a co_await goes
    // through it.
    QPointer<connect_prodState> self = this;
    try {
        // The links are the server's once sent: the post runs to its answer even when the screen
        // goes first; the reload and the dialog below are the screen's and go with it.
        QCoro::Task<CatalogWrite> post = platform::effect([rows = std::move(rows)] { return CatalogAdmin::alteItemSub(rows); });
        // A failed post or a thrown exception is only logged. The check against the reloaded
        // products below decides what the user is told.
        const CatalogWrite outcome = co_await std::move(post);
        if (!outcome.ok)
            log(QStringLiteral("func_PostProdutos: ") + (outcome.message.isEmpty() ? QStringLiteral("resposta inesperada") : outcome.message));
    } catch (const std::exception &) {
        log(QStringLiteral("func_PostProdutos: ") + platform::errorText(std::current_exception()));
    }
    // If the screen was closed during the post, nothing more is done.
    if (!self || !self->mounted())
        co_return;
    // Whatever the answer said, the reloaded products tell which moved.
    const quint64 generation = ++self->m_generation;
    self->recarregando = true;
    emit self->changed();
    const bool reloaded = co_await self->reload(generation);
    if (!self || !self->mounted())
        co_return;
    std::vector<qint64> missing;
    if (!reloaded) {
        // When the reload failed, every sent code is reported as not linked, since none can be
        // confirmed.
        missing = codes;
    } else {
        QHash<qint64, QString> categoria;
        // The first product found with each code decides that code's category, and a code counts
        // as linked only if it now sits under alvo. For example, codes {10, 11} with alvo "5",
        // where 10 now has "5" and 11 has "3", report only 11.
        for (const auto &prod : *ProdRepository::prods.snapshot()) {
            if (const auto code = codigo(prod->codProd); code && !categoria.contains(*code))
                categoria.insert(*code, prod->codCategoria);
        }
        for (const qint64 code : codes) {
            const auto found = categoria.constFind(code);
            if (found == categoria.constEnd() || *found != alvo)
                missing.push_back(code);
        }
    }
    if (!missing.empty())
        catalog_page::dialog(self->m_screen, naoAssociados(missing));
}

void connect_prodState::attProdPg()
{
    // Starts a reload under a fresh generation and shows the progress page until that reload, and
    // not an older one, finishes.
    const quint64 generation = ++m_generation;
    recarregando = true;
    emit changed();
    platform::spawnForScreen(m_screen, [&] { return [](connect_prodState *state, quint64 gen) -> QCoro::Task<> { co_await state->reload(gen); }(this, generation); });
}

QCoro::Task<bool> connect_prodState::reload(quint64 generation)
{
    QPointer<connect_prodState> self = this;
    bool ok = false;
    try {
        QCoro::Task<RecordSnapshot<Prods>> task =
            m_reads.run([] { return ProdRepository().retornaJson(nullptr, false, ProdRepository::Ordem::DoServidor); });
        co_await task;
        ok = true;
    } catch (const std::exception &) {
        // The order screens keep the products they had.
        log(QStringLiteral("func_GetProdutos: ") + platform::errorText(std::current_exception()));
    }
    // Only the reload that matches the latest generation clears the flag. When attProdPg and
    // enviar overlap, the one that finishes first leaves the progress page up for the other.
    if (self && generation == self->m_generation) {
        self->recarregando = false;
        emit self->changed();
    }
    // ok is returned even when the generation is stale, so enviar still learns whether its own
    // reload worked.
    co_return ok;
}

ProdLinkModel::ProdLinkModel(const connect_prodState *state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_rows(ProdRepository::prodsShow.snapshot())
{
}

void ProdLinkModel::refresh()
{
    beginResetModel();
    m_rows = ProdRepository::prodsShow.snapshot();
    endResetModel();
}

void ProdLinkModel::rowToggled(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row), index(row), {MarkedRole});
}

std::shared_ptr<const Prods> ProdLinkModel::prod(int row) const
{
    // Returns null for a missing snapshot or a row out of range. data() and the delegate both
    // treat null as nothing to show.
    return m_rows && row >= 0 && size_t(row) < m_rows->size() ? (*m_rows)[size_t(row)] : nullptr;
}

int ProdLinkModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
}

QVariant ProdLinkModel::data(const QModelIndex &index, int role) const
{
    const auto p = prod(index.row());
    if (!p)
        return {};
    if (role == MarkedRole) {
        const auto code = connect_prodState::codigo(p->codProd);
        // Marks are looked up by code in the state's set, so they survive a model refresh that
        // replaces every row.
        return code && m_state->marcados.contains(*code);
    }
    if (role == Qt::DisplayRole)
        return p->descricao.toString();
    return {};
}

QString ProdLinkDelegate::preco(const QString &text)
{
    const std::optional<double> value = decimal::parse(text, {.trim = true});
    // Text that does not parse after trimming is formatted as 0 to two places, so an empty price
    // reads as zero.
    return decimal::format(value.value_or(0.0), 2);
}

QSize ProdLinkDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Each row is the full width at a fixed kRowHeight, which matches the uniform item sizes set
    // on the list.
    return QSize(option.rect.width(), kRowHeight);
}

void ProdLinkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // This relies on the index belonging to a ProdLinkModel; the delegate is installed only on the
    // list that uses that model.
    const auto *model = static_cast<const ProdLinkModel *>(index.model());
    const auto p = model->prod(index.row());
    if (!p)
        return;
    const bool marked = index.data(ProdLinkModel::MarkedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(6, 3, -6, -3);
    // An unmarked row gets a white 1-pixel outline on its white fill, so a frame shows only when
    // the row is marked (4-pixel blue).
    painter->setPen(QPen(marked ? QColor(0x19, 0x76, 0xd2) : QColor(Qt::white), marked ? 4 : 1));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(card.adjusted(2, 2, -2, -2), 8, 8);
    const QRect inner = card.toRect().adjusted(16, 6, -16, -6);
    QFont font = option.font;
    font.setPixelSize(16);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::black);
    const int codeWidth = 110;
    const int unitWidth = 60;
    const int priceWidth = 110;
    painter->drawText(QRect(inner.left(), inner.top(), codeWidth, inner.height()), Qt::AlignVCenter | Qt::AlignLeft, p->codProd);
    // The columns are code 110, unit 60 and price 110 at the right, and the middle takes the rest:
    // an inner width of 600 leaves 320 for the description.
    const QRect middle(inner.left() + codeWidth, inner.top(), inner.width() - codeWidth - unitWidth - priceWidth, inner.height());
    font.setBold(false);
    painter->setFont(font);
    // The middle is split in two: the description sits at the bottom of the upper half and the
    // category code and name at the top of the lower half, so the two lines meet near the centre.
    painter->drawText(QRect(middle.left(), middle.top(), middle.width(), middle.height() / 2 + 4), Qt::AlignBottom | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(p->descricao, Qt::ElideRight, middle.width()));
    QFont small = option.font;
    small.setPixelSize(12);
    small.setItalic(true);
    painter->setFont(small);
    painter->setPen(QColor(0x19, 0x76, 0xd2));
    painter->drawText(QRect(middle.left(), middle.top() + middle.height() / 2 + 6, middle.width(), middle.height() / 2 - 6),
                      Qt::AlignTop | Qt::AlignLeft, p->codCategoria + QLatin1Char('-') + p->catDescricao);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(QRect(middle.right(), inner.top(), unitWidth, inner.height()), Qt::AlignCenter, p->flgUnidadeVenda);
    painter->drawText(QRect(inner.right() - priceWidth, inner.top(), priceWidth, inner.height()), Qt::AlignVCenter | Qt::AlignRight,
                      preco(p->vlrPrecoReal));
    painter->restore();
}

connect_prod::connect_prod(QWidget *parent)
    : QWidget(parent)
    , m_state(new connect_prodState(this))
{
    setObjectName(QStringLiteral("connect_prod"));
    m_count = new QPushButton;
    // m_count is passed as the bar's action and serves as the selection counter.
    m_count->setObjectName(QStringLiteral("selecionados"));
    m_count->setStyleSheet(QStringLiteral("font-size: 12px;"));
    QVBoxLayout *column = config_page::insetPage(this, QStringLiteral("connect_prodContent"), QStringLiteral("Conecta produtos"), m_count);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 10, 16, 10);
    body->setSpacing(8);
    m_tiles = new CategoryTileModel(this);
    m_strip = new CategoryTileView(true);
    m_strip->setObjectName(QStringLiteral("categoryStrip"));
    auto *delegate = new CategoryTileDelegate(m_tiles, CategoryTileDelegate::Style::Strip, m_strip);
    // The tile icon size is a tenth of the screen height.
    const int icon = int(ScreenSize::getHeight(this) / 10);
    delegate->setSizes(QSize(180, 210), QSize(150, 150), icon);
    m_strip->setItemDelegate(delegate);
    m_strip->setModel(m_tiles);
    // The strip is fixed at 214, four pixels taller than the 210-pixel tiles.
    m_strip->setFixedHeight(214);
    body->addWidget(m_strip);

    auto *search = catalog_page::keyboardField(m_state->pesquisa, QStringLiteral("Pesquisar produtos..."), QStringLiteral("searchField"));
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(search, 1);
    auto *lupa = new QLabel;
    lupa->setPixmap(searchIcon(28));
    searchRow->addWidget(lupa);
    body->addLayout(searchRow);

    // Page 0 holds the progress bar and page 1 the list; draw() chooses between them.
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("listArea"));
    auto *progressPage = new QWidget;
    auto *progressLayout = new QVBoxLayout(progressPage);
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("listProgress"));
    // A 0..0 range makes the progress bar indeterminate, showing the busy animation instead of a
    // value.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(8);
    progressLayout->addWidget(progress);
    progressLayout->addStretch(1);
    auto *listPage = new QWidget;
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto *list = new ProdLinkView;
    platform::ui::touch::scrollByFinger(list);
    m_list = list;
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_model = new ProdLinkModel(m_state, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProdLinkDelegate(m_list));
    listLayout->addWidget(m_list, 1);
    auto *associar = catalog_page::button(QStringLiteral("Associar"), QStringLiteral("associar"));
    if (isBizerba) {
        auto *right = new QHBoxLayout;
        right->setContentsMargins(0, 0, 12, 4);
        right->addStretch(1);
        right->addWidget(associar);
        listLayout->addLayout(right);
    } else {
        listLayout->addWidget(associar, 0, Qt::AlignHCenter);
    }
    m_body->addWidget(progressPage);
    m_body->addWidget(listPage);
    body->addWidget(m_body, 1);
    column->addLayout(body, 1);

    // A tap toggles the mark in the state and repaints that one row, but only if the product's
    // code parsed.
    list->onTap = [this](int row) {
        const auto p = m_model->prod(row);
        if (p && m_state->alternar(*p))
            m_model->rowToggled(row);
    };
    connect(m_state, &connect_prodState::changed, this, &connect_prod::draw);
    connect(m_state, &connect_prodState::marksChanged, this, [this] {
        // The counter's text and visibility follow the size of the selection; it hides when
        // nothing is selected.
        m_count->setText(m_state->selecionados.empty() ? QString()
                                                       : QStringLiteral("Selecionados     ") + QString::number(m_state->selecionados.size())
                                                             + QLatin1Char(' '));
        m_count->setVisible(!m_state->selecionados.empty());
    });
    connect(m_state, &connect_prodState::marksCleared, m_list->viewport(), qOverload<>(&QWidget::update));
    // Every edit of the search field filters again.
    connect(&m_state->pesquisa, &platform::TextController::changed, m_state, &connect_prodState::filtrar);
    connect(&ProdRepository::prodsShow, &SnapshotSignals::changed, this, [this] {
        // The model takes the new snapshot before draw(), so the empty check sees the new row
        // count.
        m_model->refresh();
        draw();
    });
    // Category changes rebuild the tiles and restore the chosen highlight.
    connect(&CategoryRepository::cats, &SnapshotSignals::changed, this, &connect_prod::fillStrip);
    connect(m_strip, &CategoryTileView::tapped, this, [this](int row) {
        const auto *tile = m_tiles->tile(row);
        if (!tile)
            return;
        // A tile without a category passes an empty code.
        m_state->escolherTile(row, tile->category ? tile->category->codCategoria : QString());
    });
    connect(associar, &QPushButton::clicked, m_state, &connect_prodState::associar);
    fillStrip();
    // The counter starts hidden because marksChanged has not fired yet.
    m_count->setVisible(false);
    draw();
}

void connect_prod::fillStrip()
{
    m_tiles->setCategories(CategoryRepository::cats.snapshot(), true, QSize(150, 150));
    // setChosen runs after setCategories so the highlight survives the rebuild; -1 is passed when
    // no tile is chosen.
    m_tiles->setChosen(m_state->tile.value_or(-1));
}

void connect_prod::draw()
{
    m_tiles->setChosen(m_state->tile.value_or(-1));
    const bool empty = m_model->rowCount() == 0;
    // The progress page shows while reloading and also when there are no rows, so an empty list
    // and a load in progress look the same.
    m_body->setCurrentIndex(empty || m_state->recarregando ? 0 : 1);
}
