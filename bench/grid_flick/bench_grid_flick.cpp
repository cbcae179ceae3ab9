// How long each frame of a flick through the product grid takes to paint, for the 50,000 products
// of the large store: the product screen's grid (its view, model and card delegate, scrolled by
// finger) against a floor in the same run, a plain QListView over a plain QAbstractListModel of
// the same rows with a minimal delegate that draws the two texts. Both are painted offscreen at
// the size the grid has in a 1280 x 799 window, frame after frame along the same flicks, from the
// top of the list to its end; each frame is one synchronous repaint of the viewport.
//
// Each frame is timed twice: by the wall clock, and by the CPU time of the painting thread. A
// frame whose wall time is far above its CPU time waited for the processor (another program, the
// virtual machine's host); the CPU time is what the paint itself costs, page faults included.

#include "BaseConfigs/host_config.h"
#include "Screens/prod_grid.h"
#include "core/repositories/prod_repository.h"
#include "platform/async.h"
#include "storesimfixture.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

// The grid's size inside the product screen's panel at 1280 x 799.
const QSize kGrid(816, 390);
const int kPerRow = 6;

// The rows as plain texts, for the floor.
class PlainModel : public QAbstractListModel
{
public:
    explicit PlainModel(std::vector<std::pair<QString, QString>> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_rows[size_t(index.row())].second;
        if (role == Qt::UserRole)
            return m_rows[size_t(index.row())].first;
        return {};
    }

private:
    std::vector<std::pair<QString, QString>> m_rows;
};

class PlainDelegate : public QStyledItemDelegate
{
public:
    explicit PlainDelegate(QSize cell) : m_cell(cell) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_cell; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect.adjusted(4, 4, -4, -4);
        painter->fillRect(r, QColor(0xee, 0xee, 0xee));
        painter->drawText(QRect(r.left(), r.top(), r.width(), r.height() / 3), Qt::AlignCenter, index.data(Qt::UserRole).toString());
        painter->drawText(QRect(r.left(), r.top() + r.height() / 3, r.width(), r.height() * 2 / 3),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
    }

private:
    QSize m_cell;
};

// Scroll positions of flicks from the top to the end, 60 frames a second: each flick starts at
// 6,000 px/s and slows down by 8,000 px/s² until it stops, then the next one starts.
std::vector<int> flickFrames(int end)
{
    std::vector<int> frames;
    double position = 0;
    while (position < end) {
        double speed = 6000;
        while (speed > 0 && position < end) {
            position = std::min<double>(end, position + speed / 60);
            speed -= 8000.0 / 60;
            frames.push_back(int(position));
        }
    }
    return frames;
}

struct Series
{
    std::vector<double> values;

    double worst() const { return *std::max_element(values.begin(), values.end()); }
    // The value below which the given share of the frames lies.
    double share(double fraction) const
    {
        std::vector<double> sorted = values;
        const auto at = sorted.begin() + long(double(sorted.size() - 1) * fraction);
        std::nth_element(sorted.begin(), at, sorted.end());
        return *at;
    }
};

struct Times
{
    Series wall, cpu;
};

double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Times paintFlicks(QAbstractItemView *view)
{
    view->resize(kGrid);
    view->show();
    QCoreApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    // Fonts, caches and the view's lazy layout of all the rows warm before the clock runs.
    view->viewport()->repaint();
    bar->setValue(bar->maximum());
    view->viewport()->repaint();
    bar->setValue(0);
    view->viewport()->repaint();
    Times out;
    for (int position : flickFrames(bar->maximum())) {
        bar->setValue(position);
        QElapsedTimer timer;
        const double cpuBefore = threadCpuMillis();
        timer.start();
        view->viewport()->repaint();
        out.wall.values.push_back(double(timer.nsecsElapsed()) / 1e6);
        out.cpu.values.push_back(threadCpuMillis() - cpuBefore);
    }
    view->hide();
    return out;
}

void print(const char *what, const Times &times)
{
    std::printf("  %-30s relógio: pior %6.2f ms, 99,9%% %5.2f, mediana %5.3f; CPU: pior %6.2f ms, 99,9%% %5.2f\n", what,
                times.wall.worst(), times.wall.share(0.999), times.wall.share(0.5), times.cpu.worst(), times.cpu.share(0.999));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QStringList large = StoreSimFixture::largeStoreArguments(dir.path());
    if (large.isEmpty()) {
        std::fprintf(stderr, "store-sim --generate-large falhou\n");
        return 1;
    }
    StoreSimFixture sim(large);
    if (!sim.start()) {
        std::fprintf(stderr, "store-sim não iniciou\n");
        return 1;
    }
    HostConfig::hostname = sim.address();
    try {
        platform::waitFor(ProdRepository().retornaJson(nullptr, false));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "produtos não carregados: %s\n", error.what());
        return 1;
    }
    const RecordSnapshot<Prods> rows = ProdRepository::prods.snapshot();
    std::vector<std::pair<QString, QString>> plainRows;
    plainRows.reserve(rows->size());
    for (const auto &p : *rows)
        plainRows.emplace_back(p->codProd, p->descricao);

    CardGridView grid(kPerRow, 0.8);
    ProdListModel gridModel;
    gridModel.setRows(rows);
    ProdCardDelegate delegate(&grid);
    grid.setItemDelegate(&delegate);
    grid.setModel(&gridModel);

    QListView plain;
    PlainModel plainModel(std::move(plainRows));
    plain.setViewMode(QListView::IconMode);
    plain.setFlow(QListView::LeftToRight);
    plain.setWrapping(true);
    plain.setResizeMode(QListView::Adjust);
    plain.setMovement(QListView::Static);
    plain.setUniformItemSizes(true);
    plain.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setSpacing(0);
    // The cards take their size from the grid's width once it is shown; the floor takes the same.
    grid.resize(kGrid);
    grid.show();
    QCoreApplication::processEvents();
    grid.hide();
    PlainDelegate plainDelegate(grid.cellSize());
    plain.setItemDelegate(&plainDelegate);
    plain.setModel(&plainModel);

    std::printf("%zu produtos, grade %dx%d, células %dx%d\n", rows->size(), kGrid.width(), kGrid.height(),
                grid.cellSize().width(), grid.cellSize().height());
    for (int run = 0; run < runs; ++run) {
        const Times floor = paintFlicks(&plain);
        const Times ours = paintFlicks(&grid);
        std::printf("rodada %d (%zu quadros)\n", run + 1, ours.wall.values.size());
        print("piso (QListView simples)", floor);
        print("grade de produtos", ours);
    }
    return 0;
}
