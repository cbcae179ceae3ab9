#include "startup_floor.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWidget>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace startup_floor {

namespace {

const char *const secondConfig = "func_GetConfigMobile";
const char *const firstConfig = "func_GetConfiguracao";
const char *const productsFunction = "func_GetProdutos";

struct Product
{
    qint64 code = 0;
    std::string description;
};

simdjson::dom::parser &parser()
{
    static simdjson::dom::parser instance;
    return instance;
}

simdjson::ondemand::parser &rowParser()
{
    static simdjson::ondemand::parser instance;
    return instance;
}

// The products as they came and their order by code: (code, position) pairs sorted, which is the
// stable order by code, moving two numbers per product.
struct Products
{
    std::vector<Product> rows;
    std::vector<std::pair<qint64, std::uint32_t>> order;
};

// Touches every value of every row, as reading the rows into records must; the products' codes
// and descriptions are kept. The on-demand parser reads the text as it goes, with no tree of its
// own to build and fill first (for the products, a tree of some ten times their text), and picks
// the fastest kernel of this processor at run time.
std::size_t touchAll(const QByteArray &body, Products *products)
{
    std::size_t fields = 0;
    // Read in place: the body was read with the parser's spare room after it (readBody).
    const simdjson::padded_string_view text(body.constData(), std::size_t(body.size()), std::size_t(body.capacity()));
    simdjson::ondemand::document document;
    simdjson::ondemand::array array;
    if (rowParser().iterate(text).get(document) || document.get_array().get(array))
        return 0;
    for (auto element : array) {
        simdjson::ondemand::object object;
        if (element.get_object().get(object))
            continue;
        Product product;
        for (auto field : object) {
            std::string_view key;
            simdjson::ondemand::value value;
            if (field.unescaped_key().get(key) || field.value().get(value))
                break;
            std::string_view string;
            if (!value.get_string().get(string)) {
                fields += string.size();
                if (products && key == "cod_prod")
                    std::from_chars(string.data(), string.data() + string.size(), product.code);
                else if (products && key == "descricao")
                    product.description = string;
            } else {
                fields += key.size();
            }
        }
        if (products) {
            products->order.emplace_back(product.code, std::uint32_t(products->rows.size()));
            products->rows.push_back(std::move(product));
        }
    }
    if (products)
        std::sort(products->order.begin(), products->order.end());
    return fields;
}

// The whole body with the parser's spare room after it, read once from the reply.
QByteArray readBody(QNetworkReply *reply)
{
    QByteArray body;
    const qint64 available = reply->bytesAvailable();
    body.reserve(qsizetype(available) + qsizetype(simdjson::SIMDJSON_PADDING));
    body.resize(qsizetype(available));
    body.resize(qsizetype(std::max<qint64>(reply->read(body.data(), available), 0)));
    return body;
}

// The home cards' texts: number, total and time of each open comanda.
QStringList cardTexts(const QByteArray &body)
{
    QStringList texts;
    simdjson::dom::array array;
    if (parser().parse(body.constData(), std::size_t(body.size())).get_array().get(array))
        return texts;
    for (simdjson::dom::element row : array) {
        std::string_view numero, total, hora;
        if (row["NUM_COMANDA"].get_string().get(numero) || row["VLR_TOTAL"].get_string().get(total)
            || row["HORA"].get_string().get(hora))
            continue;
        texts << QString::fromUtf8(numero.data(), qsizetype(numero.size())) + QLatin1Char('\n') + QStringLiteral("R$")
                     + QString::fromUtf8(total.data(), qsizetype(total.size())) + QLatin1Char('\n')
                     + QString::fromUtf8(hora.data(), qsizetype(hora.size()));
    }
    return texts;
}

class CardsModel : public QAbstractListModel
{
public:
    explicit CardsModel(QStringList texts, QObject *parent)
        : QAbstractListModel(parent)
        , m_texts(std::move(texts))
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_texts.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_texts.value(index.row())) : QVariant();
    }

private:
    QStringList m_texts;
};

class ProductsModel : public QAbstractListModel
{
public:
    ProductsModel(const Products &products, QObject *parent)
        : QAbstractListModel(parent)
        , m_products(products)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_products.order.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() < 0 || std::size_t(index.row()) >= m_products.order.size())
            return {};
        const Product &product = m_products.rows[m_products.order[std::size_t(index.row())].second];
        return QString::number(product.code) + QLatin1Char('\n') + QString::fromStdString(product.description);
    }

private:
    const Products &m_products;
};

// A card: a light box with its text in the middle, filling its cell.
class CardDelegate : public QStyledItemDelegate
{
public:
    explicit CardDelegate(QSize cell, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_cell(cell)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_cell; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect card = option.rect.adjusted(4, 4, -4, -4);
        painter->fillRect(card, QColor(0xe0, 0xe0, 0xe0));
        painter->drawText(card, Qt::AlignCenter, index.data().toString());
    }

private:
    QSize m_cell;
};

QListView *cardView(const char *name, QSize cell, QAbstractItemModel *model)
{
    auto *view = new QListView;
    view->setObjectName(QLatin1String(name));
    view->setViewMode(QListView::IconMode);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    view->setGridSize(cell);
    view->setItemDelegate(new CardDelegate(cell, view));
    view->setModel(model);
    return view;
}

} // namespace

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(1280, 799);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pages = new QStackedWidget;
    pages->addWidget(new QWidget);
    layout->addWidget(pages);
    window.show();

    const QString base = QString::fromUtf8(argv[2]);
    const QByteArray authorization = argv[3];
    const QString homePath = QString::fromUtf8(argv[4]);
    const QString timePath = QString::fromUtf8(argv[5]);
    QStringList paths;
    for (int i = 6; i < argc; ++i)
        paths << QString::fromUtf8(argv[i]);
    // The second configuration read waits for the first, as in the terminal's step.
    QString chained;
    for (const QString &path : paths) {
        if (path.contains(QLatin1String(secondConfig)))
            chained = path;
    }
    if (!chained.isEmpty())
        paths.removeOne(chained);

    // One manager holds at most six connections to a host, so the reads are shared between two.
    QNetworkAccessManager first, second;
    int sent = 0;
    std::vector<QByteArray> bodies; // kept, like the lists a terminal keeps
    Products products;
    int pending = int(paths.size()) + (chained.isEmpty() ? 0 : 1);
    std::size_t fields = 0;
    const auto request = [&](const QString &path) {
        QNetworkRequest r(QUrl(base + path));
        r.setRawHeader("authorization", authorization);
        return r;
    };
    const auto showProducts = [&] {
        QListView *view = cardView(productsView, QSize(150, 100), new ProductsModel(products, pages));
        pages->addWidget(view);
        pages->setCurrentWidget(view);
    };
    const auto showHome = [&](QNetworkReply *reply) {
        reply->deleteLater();
        QListView *view = cardView(homeView, QSize(150, 100), new CardsModel(cardTexts(reply->readAll()), pages));
        QObject::connect(view, &QListView::clicked, view, [&] { showProducts(); }, Qt::SingleShotConnection);
        pages->addWidget(view);
        pages->setCurrentWidget(view);
    };
    std::function<void(const QString &)> fetch;
    fetch = [&](const QString &path) {
        QNetworkAccessManager &manager = sent++ % 2 == 0 ? first : second;
        QNetworkReply *reply = manager.get(request(path));
        QObject::connect(reply, &QNetworkReply::finished, &app, [&, reply, path] {
            bodies.push_back(readBody(reply));
            fields += touchAll(bodies.back(), path.contains(QLatin1String(productsFunction)) ? &products : nullptr);
            reply->deleteLater();
            if (!chained.isEmpty() && path.contains(QLatin1String(firstConfig)))
                fetch(chained);
            if (--pending == 0) {
                QNetworkReply *home = first.get(request(homePath));
                QObject::connect(home, &QNetworkReply::finished, &app, [&, home] { showHome(home); });
                std::fprintf(stderr, "floor: %zu valores lidos, %zu produtos ordenados\n", fields, products.order.size());
            }
        });
    };
    QNetworkReply *time = first.get(request(timePath));
    QObject::connect(time, &QNetworkReply::finished, &app, [&, time] {
        fields += std::size_t(time->readAll().size());
        time->deleteLater();
        for (const QString &path : paths)
            fetch(path);
    });
    return app.exec();
}

} // namespace startup_floor
