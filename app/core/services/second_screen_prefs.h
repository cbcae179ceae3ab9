#pragma once
// The customer-screen settings kept by the host (on, its monitor, its video) with the monitors it
// can use, for the settings page and the start-up step that opens the window.

#include <engine/value.h>

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

struct SecondScreenMonitor
{
    QString id;   // the host's identifier of the monitor
    QString name; // its label, "Monitor 2 (1280x720)"
};

class SecondScreenPrefs
{
public:
    bool enabled = false;
    QString monitor; // "" = the first monitor other than the primary one, as the host decides
    QString video;   // path of the video file, "" = none
    QList<SecondScreenMonitor> monitors;

    // The host's settings; defaults for whatever it cannot give. Never fails.
    static QCoro::Task<SecondScreenPrefs> load();
    // Stores enabled, monitor and video in the host, then applies them. The store's failure
    // reaches the caller.
    QCoro::Task<> save() const;
    // Has the host open, move or close the customer window; failures are ignored.
    static QCoro::Task<> apply();
    // A video chosen in the host's file dialog; none when cancelled. Failures reach the caller.
    static QCoro::Task<std::optional<QString>> pickVideo();

    // The settings read from a "secondScreenGetConfig" answer.
    static SecondScreenPrefs fromConfig(const engine::Value &config);
};
