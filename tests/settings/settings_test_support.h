#pragma once
// What the general settings page tests look up on the page: a switch row by its label, and its
// switch; and what a picture of the page must show.

#include "Screens/Config/config_layout.h"
#include "Screens/app_configs_screen.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace settingstest {

// The switch row labelled `label` on `page`, or none.
inline QWidget *switchRowOf(AppConfigsScreen *page, const QString &label)
{
    for (QWidget *row : page->body()->findChildren<QWidget *>(QStringLiteral("switchRow")))
        if (row->accessibleName() == label)
            return row;
    return nullptr;
}

// The switch of that row, or none.
inline config_layout::SettingsSwitch *switchOf(AppConfigsScreen *page, const QString &label)
{
    QWidget *row = switchRowOf(page, label);
    return row ? row->findChild<config_layout::SettingsSwitch *>() : nullptr;
}

// The general page as `picture` (a grab of `window`) shows it: the black bar titled
// "Configurações" across the top, and the section cards titled `sections`, top to bottom, each
// as wide as the page less its margins (nothing runs off to the right); those in view show their
// bold title on the picture.
inline void checkPageShown(QWidget *window, AppConfigsScreen *page, const QImage &picture, const QStringList &sections)
{
    const qreal dpr = picture.devicePixelRatio();
    const auto colourAt = [&](QPoint at) { return picture.pixelColor(at * dpr); };
    const auto inWindow = [&](const QWidget *widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    const QRect shown(QPoint(0, 0), window->size());

    auto *title = page->findChild<QLabel *>(QStringLiteral("appBarTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QString::fromUtf8("Configurações"));
    QVERIFY(qAbs(inWindow(title).center().x() - shown.width() / 2) <= 2);
    for (const QPoint corner : {QPoint(2, 2), QPoint(shown.width() - 3, 2), QPoint(2, 53)})
        QCOMPARE(colourAt(corner), QColor(Qt::black));

    QList<QWidget *> cards;
    for (QWidget *card : page->body()->findChildren<QWidget *>(QStringLiteral("sectionCard")))
        if (card->isVisible())
            cards << card;
    std::sort(cards.begin(), cards.end(), [&](QWidget *a, QWidget *b) { return inWindow(a).top() < inWindow(b).top(); });
    QStringList titles;
    for (QWidget *card : cards)
        titles << card->accessibleName();
    QCOMPARE(titles, sections);

    auto *scroll = page->findChild<QScrollArea *>();
    QVERIFY(scroll);
    const QRect viewport = inWindow(scroll->viewport());
    for (QWidget *card : cards) {
        const QRect at = inWindow(card);
        QVERIFY2(at.left() == viewport.left() + 16 && at.right() == viewport.right() - 16, qPrintable(card->accessibleName()));
        auto *caption = card->findChild<QLabel *>(QStringLiteral("sectionTitle"));
        QVERIFY(caption);
        const QRect text = inWindow(caption) & viewport;
        if (text.height() < caption->height())
            continue; // scrolled out of view
        int dark = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                dark += colourAt(QPoint(x, y)).lightness() < 80;
        QVERIFY2(dark > 20, qPrintable(card->accessibleName()));
    }
}

} // namespace settingstest
