#pragma once
// The settings menu: six tiles, each opening one settings page. While a menu exists (also under
// the pages opened from it) the NFC listener leaves tags alone.

#include "platform/clock.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class ConfigOptions : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigOptions(QWidget *parent = nullptr);
    ~ConfigOptions() override;

    // Menus alive now: a menu deleted late (after its slide-out) must not clear the flag that a
    // newer one set.
    static int liveMenus() { return s_live; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openRoute(const QString &route);
    void openGeneral(bool avancado);
    void placeGaps();

    QList<QWidget *> m_gaps;

    static inline int s_live = 0;
};

// One tile of the menu: a picture above a caption, 160 x 160. A press held for 500 ms is a long
// press; a shorter one is a tap.
class ConfigTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 longPressMillis = 500;

    ConfigTile(const QString &caption, const QString &picture, QWidget *parent = nullptr);

signals:
    void tapped();
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    bool m_pressed = false;
};
