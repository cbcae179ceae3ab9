/*
 * Edits one category: AltCateState keeps the name and order text, the active flag and an optional
 * picked picture, and AltCate lays out the fields and repaints the picture and switch whenever the
 * state emits changed. "Alterar" builds the row from the state as it stands and posts it in a task
 * that goes on to the server's answer. Only while the screen is still mounted does that answer
 * close the route with kResultado or show kFalha. A pick fills the path, its text and the preview
 * together, and a set path is what makes the row carry the new picture.
 */
#include "Screens/Config/alte_categoria.h"

#include "Screens/Config/catalog_page.h"
#include "Screens/Config/config_cards.h"
#include "Screens/Config/config_layout.h"
#include "Screens/Config/config_page.h"
#include "Widgets/category_picture.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "core/services/catalog_admin.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Parented to the screen, so the state goes with it.
AltCateState::AltCateState(Categorias cat, QWidget *screen)
    : QObject(screen)
    , categoria(std::move(cat))
    , ativo(categoria.chkAtivo == QLatin1String("T"))
    , novaImagem(CategoryPicture::placeholderBase64())
    , m_screen(screen)
{
    // Both fields start from the stored values, so pressing "Alterar" without typing sends the
    // name and order unchanged.
    nome.setText(categoria.descricao);
    ordem.setText(categoria.ordem);
}

bool AltCateState::mounted() const
{
    // m_screen is a QPointer and turns null once the screen widget is destroyed; the navigation
    // check is asked only while it still exists.
    return m_screen && Navigation::mounted(m_screen);
}

nlohmann::ordered_json AltCateState::linha() const
{
    // With no picked file the stored picture goes as it is, including an empty optional; only
    // after a pick does novaImagem replace it.
    const std::optional<QString> imagem = arquivo ? std::optional<QString>(novaImagem) : categoria.imagemBase64;
    return CatalogAdmin::categoriaAlterada(categoria.codCategoria, nome.text(), imagem, ativo, ordem.text());
}

void AltCateState::alterar()
{
    // linha() runs inside the lambda, so the row is taken from the fields when the lambda is
    // invoked.
    platform::spawnForScreen(m_screen, [&] { return alteraCat(linha()); });
}

QCoro::Task<> AltCateState::alteraCat(nlohmann::ordered_json row)
{
    // The state is a child of the screen and may be destroyed during the await; every later access
    // goes through self.
    QPointer<AltCateState> self = this;
    // If the post throws, outcome keeps its default-constructed value and is tested like any
    // answer.
    CatalogWrite outcome;
    try {
        // Runs to its answer on the server even when the screen goes first; only the answer is
        // the screen's.
        QCoro::Task<CatalogWrite> post = platform::effect([row = std::move(row)] { return CatalogAdmin::postCategoria(row); });
        outcome = co_await std::move(post);
    } catch (const std::exception &) {
        // A failed post is only logged here; the mounted check and the ok test below still decide
        // what the screen shows.
        platform::console(QStringLiteral("[AltCate] func_PostCategorias: ") + platform::errorText(std::current_exception()));
    }
    // Neither the route nor a dialog is touched for a screen that is gone or no longer mounted.
    if (!self || !self->mounted())
        co_return;
    if (outcome.ok) {
        // The picked path is dropped before the route closes, as cancelar does.
        self->arquivo.reset();
        Navigation::popOwn(self->m_screen, route::AltCate::kResultado);
        co_return;
    }
    // The picked picture stays, so that another try sends it again.
    catalog_page::dialog(self->m_screen, kFalha);
}

// Leaves without kResultado, and any picked picture is dropped.
void AltCateState::cancelar()
{
    arquivo.reset();
    Navigation::popOwn(m_screen);
}

void AltCateState::alternarAtivo()
{
    // The switch gets its checked state back from ativo in draw, through changed.
    ativo = !ativo;
    emit changed();
}

void AltCateState::getAlterImage()
{
    platform::spawnForScreen(m_screen, [&] { return pick(); });
}

QCoro::Task<> AltCateState::pick()
{
    QPointer<AltCateState> self = this;
    // An empty optional means nothing was chosen, and the earlier pick, if any, is kept.
    std::optional<catalog_page::PickedFile> picked = co_await catalog_page::pickPicture(m_screen);
    if (!self || !picked)
        co_return;
    // Path, text and preview are set together; linha() sends novaImagem only once arquivo holds a
    // value.
    self->arquivo = picked->path;
    self->novaImagem = picked->picture.base64;
    self->preview = picked->picture.image;
    emit self->changed();
}

AltCate::AltCate(Categorias categoria, QWidget *parent)
    : QWidget(parent)
    , m_state(new AltCateState(std::move(categoria), this))
{
    setObjectName(QStringLiteral("AltCate"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#AltCate { background: #f5f5f5; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(configBar(this, QStringLiteral("Alterar categoria")));

    QVBoxLayout *layout = config_page::scrollBody(column, QMargins(24, 16, 24, 16), 12, QStringLiteral("AltCateBody"));
    layout->setAlignment(Qt::AlignHCenter);
    auto *atual = catalog_page::heading(QStringLiteral("Nome atual: ") + m_state->categoria.descricao, 18);
    atual->setObjectName(QStringLiteral("nomeAtual"));
    layout->addWidget(atual, 0, Qt::AlignHCenter);
    auto *nome = catalog_page::keyboardField(m_state->nome, QStringLiteral("Insira o novo nome da categoria..."), QStringLiteral("nomeField"));
    nome->setFixedWidth(520);
    layout->addWidget(nome, 0, Qt::AlignHCenter);
    auto *ordem = catalog_page::keyboardField(m_state->ordem, QStringLiteral("Ordem da categoria..."), QStringLiteral("ordemField"));
    // Only a hint to the input method; ordem is still sent as whatever text the field holds.
    ordem->setInputMethodHints(Qt::ImhDigitsOnly);
    ordem->setFixedWidth(520);
    layout->addWidget(ordem, 0, Qt::AlignHCenter);
    auto *picture = new catalog_page::TapLabel;
    picture->setObjectName(QStringLiteral("pictureButton"));
    picture->setFixedSize(120, 120);
    picture->setAlignment(Qt::AlignCenter);
    picture->onTap = [this] { m_state->getAlterImage(); };
    m_picture = picture;
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(catalog_page::heading(QStringLiteral("Clique na imagem para altera-lá"), 14, false), 0, Qt::AlignHCenter);
    auto *ativoRow = new QHBoxLayout;
    ativoRow->addStretch(1);
    ativoRow->addWidget(catalog_page::heading(QStringLiteral("Categoria ativa:")));
    m_switch = new config_layout::SettingsSwitch;
    m_switch->setObjectName(QStringLiteral("ativoSwitch"));
    ativoRow->addWidget(m_switch);
    ativoRow->addStretch(1);
    layout->addLayout(ativoRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancelar = catalog_page::button(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), QStringLiteral("#757575"));
    auto *alterar = catalog_page::button(QStringLiteral("Alterar"), QStringLiteral("alterar"));
    buttons->addWidget(cancelar);
    buttons->addSpacing(16);
    buttons->addWidget(alterar);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_state, &AltCateState::changed, this, &AltCate::draw);
    // Clicks go to the state, which toggles ativo and emits changed; draw then sets the switch
    // from ativo.
    connect(m_switch, &QAbstractButton::clicked, m_state, &AltCateState::alternarAtivo);
    connect(cancelar, &QPushButton::clicked, m_state, &AltCateState::cancelar);
    connect(alterar, &QPushButton::clicked, m_state, &AltCateState::alterar);
    // Paints the stored picture and flag before any change.
    draw();
}

void AltCate::draw()
{
    // The picture shown is the picked preview, else the stored text decoded at 120x120, else the
    // no-photo asset.
    QImage shown = m_state->preview;
    if (shown.isNull() && m_state->categoria.imagemBase64)
        shown = CategoryPicture::decode(*m_state->categoria.imagemBase64, QSize(120, 120));
    if (shown.isNull())
        shown = CategoryPicture::semFotoAsset();
    // Fits into 120x120 keeping the ratio: a 240x120 image becomes 120x60.
    m_picture->setPixmap(QPixmap::fromImage(shown.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Blocks the switch's signals while it is set from the state, so this programmatic change
    // emits none of them.
    const QSignalBlocker blocker(m_switch);
    // Made checkable on each draw so that setChecked takes effect.
    m_switch->setCheckable(true);
    m_switch->setChecked(m_state->ativo);
}
