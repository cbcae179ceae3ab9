#pragma once
// An on-screen keyboard for touch terminals without a physical one. The view draws the keys and
// tells its owner which key was pressed; what a key does to a text is the owner's business.
//
// The view keeps its own copy of what was typed on it (text keys, blanks and line feeds) and
// passes BACKSPACE on only while that copy holds something: BACKSPACE erases at most what was
// typed on this keyboard, never what the field held before it opened. Holding BACKSPACE repeats
// it every 250 ms on the application clock until it is released, under the same rule. LANGUAGE
// cycles through the layouts it was given and is not passed on.

#include "platform/clock.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace platform::ui {

struct OnscreenKey
{
    enum class Kind { Text, Backspace, Return, Shift, Space, Language };
    Kind kind = Kind::Text;
    QString text; // text keys only, as shown without capitals

    static OnscreenKey character(QString text) { return {Kind::Text, std::move(text)}; }
    static OnscreenKey action(Kind kind) { return {kind, {}}; }
    bool operator==(const OnscreenKey &other) const = default;
};

// Rows of keys, top row first.
using OnscreenLayout = QList<QList<OnscreenKey>>;

// The English QWERTY layout: digits; q..p and BACKSPACE; a..' and RETURN; SHIFT z../ SHIFT;
// LANGUAGE @ SPACE & _.
OnscreenLayout englishLayout();

struct OnscreenKeyboardOptions
{
    enum class Kind { Alphanumeric };
    Kind kind = Kind::Alphanumeric;
    QList<OnscreenLayout> layouts{englishLayout()};
    // Height of the whole key area; the rows share it equally.
    int height = 300;
    QColor textColor = Qt::white;
    int fontPixelSize = 20;
    // Key caps always shown as capitals.
    bool alwaysCaps = false;
    // Each row laid out right to left.
    bool reverseLayout = false;
    // Width of the space key; 0 gives it an equal share of its row.
    int spaceWidth = 0;
    std::function<void(const OnscreenKey &key)> onKeyPress;
};

class OnscreenKeyboard : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 repeatMillis = 250;

    explicit OnscreenKeyboard(OnscreenKeyboardOptions options, QWidget *parent = nullptr);

    // What was typed on this keyboard since it was made.
    const QString &typedText() const { return m_typed; }
    int layoutIndex() const { return m_layout; }

    // Where a key is drawn, in this widget's coordinates; the first match of `key`.
    std::optional<QRectF> keyRect(const OnscreenKey &key) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Placed
    {
        OnscreenKey key;
        QRectF rect;
    };
    QList<Placed> placeKeys() const;
    std::optional<OnscreenKey> keyAt(const QPointF &pos) const;
    void press(const OnscreenKey &key);
    void stopRepeat();
    QString label(const OnscreenKey &key) const;

    OnscreenKeyboardOptions m_options;
    QString m_typed;
    int m_layout = 0;
    // Shows capitals after SHIFT; the owner decides what SHIFT does to the text.
    bool m_capsShown = false;
    std::optional<OnscreenKey> m_held;
    platform::Timer m_repeat;
};

} // namespace platform::ui
