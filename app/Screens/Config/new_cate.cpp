/*
 * Runs the "Nova categoria" screen. new_cateState holds the form (name, picked file, base64
 * picture, preview) and the reload flag, and new_cate builds the widgets and redraws them from
 * that state on each changed signal. Adicionar posts the category in the background and clears the
 * form at once; when the post answers, a dialog shows the result and attPg starts a numbered
 * reload. The grid is filled from the CategoryRepository::cats snapshot and refilled on each
 * change signal of that snapshot, while reload itself only drives the progress bar. Tapping a tile
 * pushes AltCate and reloads when it pops.
 */
#include "Screens/Config/new_cate.h"

#include "Screens/Config/category_tiles.h"
#include "Screens/Config/config_page.h"
#include "Widgets/category_picture.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "Widgets/screen_size.h"
#include "core/repositories/category_repository.h"
#include "core/services/catalog_admin.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void log(const QString &what)
{
    platform::console(QStringLiteral("[new_cate] ") + what);
}

} // namespace

// The state is a child of the screen, so it is deleted with it. imagem starts as the placeholder
// picture, so a category added without picking a file still sends a picture.
new_cateState::new_cateState(QWidget *screen)
    : QObject(screen)
    , imagem(CategoryPicture::placeholderBase64())
    , m_screen(screen)
{
}

// m_screen is a QPointer and reads null once the screen is deleted. Both checks must pass before
// an awaited result may touch the UI.
bool new_cateState::mounted() const
{
    return m_screen && Navigation::mounted(m_screen);
}

void new_cateState::adicionar()
{
    // Only an empty name is refused; a name of spaces alone passes and is posted.
    if (nome.text().isEmpty()) {
        catalog_page::dialog(m_screen, kInformeNome);
        return;
    }
    // newcate takes the name and picture by value, so the coroutine holds its own copies.
    platform::spawnForScreen(m_screen, [&] { return newcate(nome.text(), imagem); });
    // The form is ready for the next category at once; the outcome shows when the post answers.
    arquivo.reset();
    // Back to the placeholder picture, and a null preview makes draw show the "no photo" asset.
    imagem = CategoryPicture::placeholderBase64();
    preview = QImage();
    nome.clear();
    emit changed();
}

QCoro::Task<> new_cateState::newcate(QString descricao, QString picture)
{
    // self goes null if the state object is destroyed while the post is awaited; every access
    // after the await goes through it.
    QPointer<new_cateState> self = this;
    CatalogWrite outcome;
    try {
        // The new category is the server's once asked for: the post runs to its answer even when
        // the screen goes first, and only that answer (the dialog, the reload) is dropped then.
        QCoro::Task<CatalogWrite> post = platform::effect([row = CatalogAdmin::novaCategoria(descricao, picture)] {
            return CatalogAdmin::postCategoria(row);
        });
        outcome = co_await std::move(post);
    } catch (const std::exception &) {
        log(QStringLiteral("func_PostCategorias: ") + platform::errorText(std::current_exception()));
    }
    // With the screen gone, both the dialog and the reload are skipped.
    if (!self || !self->mounted())
        co_return;
    catalog_page::dialog(self->m_screen, outcome.ok ? kCriada : kFalhaCriar);
    // Even a failed request may have landed: the grid shows what the server has.
    self->attPg();
}

void new_cateState::getImageGallery()
{
    platform::spawnForScreen(m_screen, [&] { return pick(); });
}

// The picker runs against this screen. An empty result leaves the form as it was.
QCoro::Task<> new_cateState::pick()
{
    QPointer<new_cateState> self = this;
    std::optional<catalog_page::PickedFile> picked = co_await catalog_page::pickPicture(m_screen);
    if (!self || !picked)
        co_return;
    // The file path, the base64 text that will be posted and the decoded image are set together,
    // so the preview always matches what Adicionar sends.
    self->arquivo = picked->path;
    self->imagem = picked->picture.base64;
    self->preview = picked->picture.image;
    emit self->changed();
}

void new_cateState::attPg()
{
    // Each call takes a new generation number, and only the reload holding the newest one clears
    // the flag. Example: calls 1 and 2 overlap; reload 1 finishing after call 2 sees 1 ≠ 2 and
    // returns, and the bar stays until reload 2 ends.
    const quint64 generation = ++m_generation;
    // Set before the reload starts so draw shows the progress bar at once.
    recarregando = true;
    emit changed();
    platform::spawnForScreen(m_screen, [&] { return reload(generation); });
}

QCoro::Task<> new_cateState::reload(quint64 generation)
{
    QPointer<new_cateState> self = this;
    try {
        // The read's result is not used here; the grid picks up the new list through the
        // snapshot's change signal connected in the constructor.
        QCoro::Task<RecordSnapshot<Categorias>> task = m_reads.run([] { return CategoryRepository().retornaCate(); });
        co_await task;
    } catch (const std::exception &) {
        // The order screens keep the categories they had.
        log(QStringLiteral("func_GetCategorias: ") + platform::errorText(std::current_exception()));
    }
    // A failed read falls through to here too, so the bar is still hidden after an error.
    if (!self || generation != self->m_generation)
        co_return;
    self->recarregando = false;
    emit self->changed();
}

void new_cateState::tocarCategoria(int index)
{
    // The bounds check and the lookup use the same snapshot, so a list replaced in between cannot
    // shift the index. An out-of-range index is ignored.
    const auto cats = CategoryRepository::cats.snapshot();
    if (index < 0 || size_t(index) >= cats->size())
        return;
    // The category is copied into abrir by value.
    platform::spawnForScreen(m_screen, [&] { return abrir(*(*cats)[size_t(index)]); });
}

QCoro::Task<> new_cateState::abrir(Categorias categoria)
{
    QPointer<new_cateState> self = this;
    // An empty claim ends the tap without pushing anything.
    PushClaim claim = Navigation::claimPush();
    if (!claim)
        co_return;
    // Built before the co_await: GCC 12 destroys a braced temporary inside one twice.
    QWidget *page = Routes::make(route::AltCate{std::move(categoria)});
    // Waits for the pushed AltCate page to end.
    const Navigation::RouteEnd end = co_await Navigation::slidePush(std::move(claim), m_screen, page);
    // Only a page that was popped, on a screen still mounted, leads to the dialog or the reload.
    if (!end.popped() || !self || !self->mounted())
        co_return;
    // The dialog appears only when AltCate returned its result value. The reload below runs on
    // every pop.
    if (end.value.toString() == route::AltCate::kResultado)
        catalog_page::dialog(self->m_screen, kAlterada);
    self->attPg();
}

new_cate::new_cate(QWidget *parent)
    : QWidget(parent)
    , m_state(new new_cateState(this))
{
    setObjectName(QStringLiteral("new_cate"));
    QVBoxLayout *column = config_page::insetPage(this, QStringLiteral("new_cateContent"), QStringLiteral("Nova categoria"));
    QVBoxLayout *layout = config_page::scrollBody(column, QMargins(24, 16, 24, 16), 10, QStringLiteral("new_cateBody"),
                                                  QStringLiteral("new_cateScroll"));
    layout->addWidget(catalog_page::heading(QStringLiteral("Adicionar nova:"), 18));
    layout->addWidget(catalog_page::keyboardField(m_state->nome, QStringLiteral("Insira o nome da categoria..."), QStringLiteral("nomeField")));
    layout->addWidget(catalog_page::heading(QStringLiteral("Imagem da categoria:")));
    auto *picture = new catalog_page::TapLabel;
    picture->setObjectName(QStringLiteral("pictureButton"));
    picture->setFixedSize(150, 150);
    picture->setAlignment(Qt::AlignCenter);
    picture->setCursor(Qt::PointingHandCursor);
    picture->onTap = [this] { m_state->getImageGallery(); };
    m_picture = picture;
    layout->addWidget(m_picture);
    auto *hint = catalog_page::heading(QStringLiteral("Clique para alterar a imagem."), 14, false);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    layout->addWidget(hint);
    auto *adicionar = catalog_page::button(QStringLiteral("Adicionar"), QStringLiteral("adicionar"));
    layout->addWidget(adicionar, 0, Qt::AlignLeft);
    layout->addWidget(catalog_page::heading(QStringLiteral("Categorias cadastradas:"), 18));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("reloadProgress"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    layout->addWidget(m_progress);
    // The model is parented to the screen; the grid and its delegate are owned through the layout
    // and the grid.
    m_model = new CategoryTileModel(this);
    m_grid = new CategoryTileView(false);
    m_grid->setObjectName(QStringLiteral("categoryGrid"));
    m_delegate = new CategoryTileDelegate(m_model, CategoryTileDelegate::Style::Grid, m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid);
    layout->addStretch(1);

    connect(m_state, &new_cateState::changed, this, &new_cate::draw);
    connect(adicionar, &QPushButton::clicked, m_state, &new_cateState::adicionar);
    connect(m_grid, &CategoryTileView::tapped, m_state, &new_cateState::tocarCategoria);
    // Every change of the shared categories snapshot refills the grid, whichever screen caused it.
    connect(&CategoryRepository::cats, &SnapshotSignals::changed, this, &new_cate::fillGrid);
    // The first fill and draw happen here, because neither signal has fired yet.
    fillGrid();
    draw();
}

void new_cate::draw()
{
    // A null preview, which is the state before any pick and after each add, shows the "no photo"
    // asset.
    const QImage &shown = m_state->preview.isNull() ? CategoryPicture::semFotoAsset() : m_state->preview;
    m_picture->setPixmap(QPixmap::fromImage(shown.scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The bar is visible only while recarregando is set.
    m_progress->setVisible(m_state->recarregando);
}

void new_cate::fillGrid()
{
    const double h = ScreenSize::getHeight(this);
    // Each tile is 240 wide and its picture is 20% of the screen height tall. Example: a 800-pixel
    // screen gives 160.
    m_model->setCategories(CategoryRepository::cats.snapshot(), false, QSize(240, int(h * 0.2)));
    layoutGrid();
}

void new_cate::layoutGrid()
{
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    // The body's width less its margins and a scroll bar.
    const int available = std::max(width() - 48 - 16, 200);
    // Five columns, each as tall as the picture plus 56 pixels for the text below it.
    const QSize cell(available / 5, int(h * 0.2) + 56);
    m_delegate->setSizes(cell, QSize(int(w * 0.15), int(h * 0.2)));
    m_grid->setGridSize(cell);
    // Rounds up to whole rows of five. Example: 12 categories give (12+4)/5 = 3 rows, and a
    // 216-high cell makes the grid 3×216+8 = 656 tall. No categories still reserve one row.
    const int rows = (m_model->rowCount() + 4) / 5;
    // The grid gets the full height of its rows, so all of them fit without the grid scrolling on
    // its own.
    m_grid->setFixedHeight(std::max(rows, 1) * cell.height() + 8);
    m_grid->doItemsLayout();
}

void new_cate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cell width depends on width(), so it is recomputed on every resize.
    layoutGrid();
}
