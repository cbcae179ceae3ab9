#pragma once
// The numeric keypad beside the home grid, the product screen and the add-product screen. It has
// no mode of its own: each key reads the order state's flags afresh and types into the field they
// point at (the table panel's fields, the add-product quantity, the product code, else the comanda
// number). Enter opens the comanda or the product typed.

#include "platform/clock.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class Keyboard : public QWidget
{
    Q_OBJECT

public:
    explicit Keyboard(QWidget *parent = nullptr);

    // A tap on the key with the text `key` ("0".."9", ".", "*", "back", "Enter").
    void tap(const QString &key);
    // A long press on "back": empties the comanda field, whatever the target.
    void longPressBack();

    // Narrows the shown products to those whose code contains `text`; notifies the grid once.
    static void changeList(const QString &text);

    // How long "back" must be held to count as a long press, on the application clock.
    static constexpr qint64 longPressMillis = 500;
    // How long the "use the reader" notice stays up by itself.
    static constexpr qint64 noticeMillis = 3000;

    // Shows the current target and entry again.
    void refresh();

    QLineEdit *entryField() const { return m_field; }
    QPushButton *key(const QString &text) const;

signals:
    // A tap's work is over (for Enter: when the comanda or product screen has been asked for).
    void tapHandled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void relayout();
    QCoro::Task<> enterComanda();
    QCoro::Task<> enterProduct();
    void showBloqueNotice();

    QLabel *m_title = nullptr;
    QLineEdit *m_field = nullptr;
    QList<QPushButton *> m_keys;
    bool m_inLayout = false;
};
