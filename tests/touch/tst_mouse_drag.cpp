// Where no touch screen is reported (a desktop running the demo, a touch screen whose driver
// turns touch into mouse events), the lists follow a left-button drag as they follow a finger, and
// the drag clicks nothing. A process of its own: once a touch screen is registered the lists take
// the touch gesture instead.

#include "platform/ui/touch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

class Rows : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2000; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("linha %1").arg(index.row())) : QVariant();
    }
};

} // namespace

class TestMouseDrag : public QObject
{
    Q_OBJECT

private slots:
    void aLeftButtonDragScrollsAndClicksNothing()
    {
        QVERIFY(platform::ui::touch::touchArrivesAsMouse());
        Rows rows;
        QListView view;
        view.setModel(&rows);
        view.resize(300, 400);
        platform::ui::touch::scrollByFinger(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicked(&view, &QAbstractItemView::clicked);

        QWindow *window = view.window()->windowHandle();
        const QPoint from = view.viewport()->mapTo(view.window(), QPoint(150, 350));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 15; ++step) {
            QTest::qWait(16);
            QTest::mouseMove(window, from - QPoint(0, step * 20));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, from - QPoint(0, 300));
        QTRY_VERIFY(view.verticalScrollBar()->value() > 200);
        QTest::qWait(100);
        QCOMPARE(clicked.count(), 0);
    }

    // A text that can be selected: a drag scrolls it and selects nothing; the button held still
    // selects the word under it.
    void aLeftButtonDragScrollsTextAndSelectsNothing()
    {
        QPlainTextEdit view;
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("linha %1 do registro").arg(i);
        view.setPlainText(lines.join(QLatin1Char('\n')));
        view.setReadOnly(true);
        view.setTextInteractionFlags(Qt::TextSelectableByMouse);
        view.resize(300, 400);
        platform::ui::touch::scrollByFinger(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QWindow *window = view.window()->windowHandle();
        const QPoint from = view.viewport()->mapTo(view.window(), QPoint(60, 350));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 15; ++step) {
            QTest::qWait(16);
            QTest::mouseMove(window, from - QPoint(0, step * 20));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, from - QPoint(0, 300));
        QTRY_VERIFY(view.verticalScrollBar()->value() > 200);
        QVERIFY(!view.textCursor().hasSelection());

        QTest::qWait(600); // apart from the drag, so that the press is no double click
        const QPoint at = view.viewport()->mapTo(view.window(), QPoint(20, 200));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(view.textCursor().hasSelection(), 3000);
        QVERIFY(view.textCursor().selectedText().startsWith(QStringLiteral("linha")));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
};

QTEST_MAIN(TestMouseDrag)
#include "tst_mouse_drag.moc"
