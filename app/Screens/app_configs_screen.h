#pragma once
// The general settings page: device data and the Bizerba-mode switch, the print list and the
// printing switch, NFC (advanced form), the feature switches and the scale card. Each change acts
// at once on the HostConfig options and is written to "configs"; the Bizerba-mode switch stores
// the mode in the host and runs the start-up again.

#include "mapClass/imp_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

// Where the page reaches the Bizerba scale, the host and the start-up screen; tests put in fakes.
struct AppConfigsSeams
{
    // Whether the Bizerba scale answers.
    std::function<QCoro::Task<bool>()> connectBizerba;
    // Stores the mode in the host, sets isBizerba and applies it; throws on a host error.
    std::function<QCoro::Task<>(bool)> saveBizerbaMode;
    // The start-up screen that runs everything again.
    std::function<QWidget *()> makeSplash;
};

class AppConfigsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit AppConfigsScreen(bool avancado, QWidget *parent = nullptr);

    bool avancado() const { return m_avancado; }
    const QString &versao() const { return m_versao; }
    // The scrolled body as drawn last.
    QWidget *body() const;

    // Replaces the seams (tests); a seam left empty keeps the real one.
    static void setSeams(AppConfigsSeams seams);
    static AppConfigsSeams defaultSeams();

    // The print-list codes a terminal may use: one to nine ASCII digits, since the code becomes
    // a path segment of every kitchen print.
    static bool isUsableListCode(const QString &code);

    // Writes the eleven local options to "configs"; a failure goes to the console only.
    void _saveFiles();
    QCoro::Task<> _confirmBizerbaMode(bool wanted);
    void onChangedDropButton(const ImpList &list);

private:
    void redraw();
    QWidget *_buildAppBar();
    QWidget *_buildDeviceSection();
    QWidget *_buildPrintingSection();
    QWidget *_buildNfcSection();
    QWidget *_buildAccessSection();
    QWidget *_buildBalancaSection();
    void buildDropDownMenuItems(const RecordList<ImpList> &lists);
    void toggle(bool &option);
    void _showNfcLinkDialog(QWidget *context);
    void openUpdatePage();
    QCoro::Task<> _initPackageInfo();
    QCoro::Task<> loadLists();
    QCoro::Task<> restart();
    void showBar(const QString &text);
    void hideBar();

    bool m_avancado;
    QString m_versao;
    std::vector<ImpList> m_lists;
    int m_chosen = -1;
    QScrollArea *m_scroll = nullptr;
    QPointer<QLabel> m_chip;
};
