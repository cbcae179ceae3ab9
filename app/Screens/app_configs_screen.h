#pragma once
// The general settings page: device data and the Bizerba-mode switch, the print list and the
// printing switch, NFC (advanced form), the feature switches and the scale card. Each change acts
// at once on the HostConfig options and is written to "configs"; the Bizerba-mode switch stores
// the mode in the host and runs the start-up again.

#include "mapClass/imp_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

// The customer-screen settings as the host keeps them, with the monitors it reports.
struct CustomerScreenMonitor
{
    QString id;
    QString name;
};

struct CustomerScreenSettings
{
    bool enabled = false;
    QString monitor; // a monitor's id
    QString video;   // "" for none
    QList<CustomerScreenMonitor> monitors;
};

// Where the page reaches the Bizerba scale, the host and the start-up screen; tests put in fakes.
struct AppConfigsSeams
{
    // Whether the Bizerba scale answers.
    std::function<QCoro::Task<bool>()> connectBizerba;
    // Stores the mode in the host, sets isBizerba and applies it; throws on a host error.
    std::function<QCoro::Task<>(bool)> saveBizerbaMode;
    // The start-up screen that runs everything again.
    std::function<QWidget *()> makeSplash;

    // The customer screen (Bizerba mode): the host's settings (defaults when it cannot give
    // them; never fails), storing and applying them (throws on a host error), and a video chosen
    // in the host's file dialog (none when cancelled).
    std::function<QCoro::Task<CustomerScreenSettings>()> loadSecondScreen;
    std::function<QCoro::Task<>(CustomerScreenSettings)> saveSecondScreen;
    std::function<QCoro::Task<std::optional<QString>>()> pickVideo;
    // The label layout of the Bizerba printer ("" when there is none), a layout chosen in the
    // host's file dialog, storing one, and the test label (gives the message to show).
    std::function<QCoro::Task<QString>()> getLayout;
    std::function<QCoro::Task<std::optional<QString>>()> pickLayout;
    std::function<QCoro::Task<>(QString)> setLayout;
    std::function<QCoro::Task<QString>()> imprimirEtiquetaTeste;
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

    // Customer screen and label (Bizerba mode).
    const std::optional<CustomerScreenSettings> &secondScreen() const { return m_second; }
    const QString &labelLayout() const { return m_layout; }
    bool printingTestLabel() const { return m_printingLabel; }
    // The monitor shown as chosen: the stored one while reported, else the first reported.
    std::optional<QString> effectiveMonitor() const;
    // A path a file dialog gave that names a readable regular file by its absolute path.
    static bool isReadableFile(const QString &path);

private:
    void redraw();
    QWidget *_buildAppBar();
    QWidget *_buildDeviceSection();
    QWidget *_buildPrintingSection();
    QWidget *_buildNfcSection();
    QWidget *_buildAccessSection();
    QWidget *_buildBalancaSection();
    QWidget *_buildSecondScreenSection();
    QWidget *_buildEtiquetaSection();
    QCoro::Task<> _loadSecondScreen();
    QCoro::Task<> reloadMonitors();
    QCoro::Task<> _saveSecondScreen();
    QCoro::Task<> _loadLabelLayout();
    QCoro::Task<> chooseVideo();
    QCoro::Task<> chooseLayout();
    QCoro::Task<> printTestLabel();
    void changeSecondScreen(const std::function<void(CustomerScreenSettings &)> &change);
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
    std::optional<CustomerScreenSettings> m_second;
    QString m_layout;
    bool m_printingLabel = false;
};
