#pragma once
// "Nova categoria": a form that adds a category (name and picture) and the grid of every
// category of CategoryRepository::cats, each opening AltCate.
//
// A reload keeps the categories the order screens show until the new list has been read whole:
// only this screen shows that a reload is running.

#include "Screens/Config/catalog_page.h"
#include "mapClass/categorias.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class CategoryTileModel;
class CategoryTileDelegate;
class CategoryTileView;
class QLabel;
class QProgressBar;

class new_cateState : public QObject
{
    Q_OBJECT

public:
    explicit new_cateState(QWidget *screen);

    platform::TextController nome;
    // The picked file, and what IMAGEM_BASE64 will send (the built-in picture until one is
    // picked) with its image for the form.
    std::optional<QString> arquivo;
    QString imagem;
    QImage preview;
    bool recarregando = false;

    void adicionar();
    void getImageGallery();
    void attPg();
    void tocarCategoria(int index);

    static inline const QString kInformeNome = QString::fromUtf8("Informe o nome da categoria.");
    static inline const QString kCriada = QString::fromUtf8("Categoria criada com sucesso!");
    static inline const QString kFalhaCriar = QString::fromUtf8("Falha ao criar categoria!");
    static inline const QString kAlterada = QString::fromUtf8("Categoria alterada com sucesso!");

signals:
    void changed();

private:
    QCoro::Task<> newcate(QString descricao, QString picture);
    QCoro::Task<> pick();
    QCoro::Task<> reload(quint64 generation);
    QCoro::Task<> abrir(Categorias categoria);
    bool mounted() const;

    QPointer<QWidget> m_screen;
    quint64 m_generation = 0;
    catalog_page::ReadScope m_reads;
};

class new_cate : public QWidget
{
    Q_OBJECT

public:
    explicit new_cate(QWidget *parent = nullptr);

    new_cateState *state() const { return m_state; }
    CategoryTileView *grid() const { return m_grid; }
    CategoryTileModel *gridModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();
    void fillGrid();
    void layoutGrid();

    new_cateState *m_state;
    QLabel *m_picture;
    QProgressBar *m_progress;
    CategoryTileModel *m_model;
    CategoryTileDelegate *m_delegate;
    CategoryTileView *m_grid;
};
