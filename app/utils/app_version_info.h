#pragma once
// The version this build reports, read in one place for every screen that shows it: the
// project's version name and the build number.

#include <QCoroTask>
#include <QString>
#include <functional>

struct AppVersion
{
    QString version;     // "1.0.7"
    QString buildNumber; // "23"

    // The version, "." and the build number: "1.0.7.23".
    QString full() const { return version + QLatin1Char('.') + buildNumber; }
};

class AppVersionInfo
{
public:
    // The program's version. Throws platform::AppError when it cannot be read.
    static QCoro::Task<AppVersion> read();

    // Replaces where the version comes from (tests: a build with other numbers, or a read that
    // fails by throwing); an empty source restores the build's own.
    using Source = std::function<AppVersion()>;
    static void setSource(Source source);

private:
    AppVersionInfo() = delete;
};
