#pragma once
// The update page: this build's version beside the version the maker's version service
// announces and, when that one is newer, a way to the maker's store page in the browser.

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

class QStackedLayout;
class QLabel;
class QPushButton;

class UpdateAppPage : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateAppPage(QWidget *parent = nullptr);

    const QString &currentVersion() const { return m_current; }
    const QString &availableVersion() const { return m_available; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool checking() const { return m_checking; }

    static constexpr qint64 timeoutMillis = 10000;

    QCoro::Task<> _checkVersions();
    void _openUpdatePortal();

private:
    void redraw();
    QWidget *_versionInfo(const QString &caption, const QString &version, const QString &name);

    QString m_current = QStringLiteral("0.0.0.0");
    QString m_available = QStringLiteral("0.0.0.0");
    bool m_updateAvailable = false;
    bool m_checking = true;
    QUrl m_portal;
    QUrl m_service;
    QWidget *m_body = nullptr;
};
