#pragma once
// The shell of the order screens (home grid, products, add-product, consumed items): the menu bar
// across the top, the screen's body, and the status bar along the bottom. It also receives the
// scans of the keyboard wedge while its screen is the top route, and, on a scale terminal, is
// where the application is closed. Everything it shows is read from the shared order state each
// time it redraws.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class ServerClockWidget;

class MainScreen : public QWidget
{
    Q_OBJECT

public:
    // Takes `body`, the row or column its screen lays out.
    explicit MainScreen(QWidget *body, QWidget *parent = nullptr);
    ~MainScreen() override;

    QWidget *body() const { return m_body; }

    // Reads the shared state again into the status bar.
    void refresh();

    // The menu bar's actions, as its buttons run them.
    QCoro::Task<> inicio();
    void consumidos();
    QCoro::Task<> impressao();
    void ferramentas();
    QCoro::Task<> funcionario();
    QCoro::Task<> confirmClose();

    // How the process ends after "Fechar"; tests replace it.
    static inline std::function<void(int code)> exitProcess;

    // The status bar's text, for tests and screenshots.
    QString statusText() const;

signals:
    void refreshed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void relayout();
    void fitStatus();
    void onScan(const QString &text);
    QCoro::Task<> closeApplication();

    QWidget *m_body;
    QWidget *m_menuBar = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_productName = nullptr;
    QList<QWidget *> m_menuItems;
    QList<QPushButton *> m_menuButtons;
    QWidget *m_statusBar = nullptr;
    QLabel *m_funcLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_comandaLabel = nullptr;
    ServerClockWidget *m_clock = nullptr;
};
