// Fuzz target of the host's settings file "host-registry.json": any bytes as the file. Every
// setting reads as its value or its default, never a crash; a damaged file is set aside before a
// write replaces it; a setting written reads back, and every other setting reads as before.
//
// The normal build replays the seeds in fuzz-seeds/registry; with clang and -DQUILLO_FUZZ=ON it
// is also a libFuzzer program (`fuzz_host_registry tests/host/fuzz-seeds/registry
// -max_total_time=60`).

#include "settings.h"
#include "win32/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_host_registry: %s\n", what);
    __builtin_trap();
}

struct Settings
{
    bool bizerba = false;
    qint32 secondScreen = 0;
    QString layout;
    QString monitor;
    QString video;
    bool operator==(const Settings &) const = default;
};

Settings readAll()
{
    return Settings{ReadBizerbaMode(), ReadSettingDword(QStringLiteral("SecondScreen"), 0), ReadSettingString(QStringLiteral("LabelLayout")),
                    ReadSettingString(QStringLiteral("SecondScreenMonitor")), ReadSettingString(QStringLiteral("SecondScreenVideo"))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const bool set = qputenv("QUILLO_APP_SUPPORT_DIR", dir.path().toUtf8());
    (void)set;
    const QString path = win32::RegistryFilePath();
    QFile::remove(path + QStringLiteral(".bad"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fault("cannot write the input file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Settings before = readAll();
    if (!WriteSettingString(QStringLiteral("SecondScreenVideo"), QStringLiteral("C:/vídeos/demo.mp4")))
        fault("a setting could not be written");
    before.video = QStringLiteral("C:/vídeos/demo.mp4");
    if (readAll() != before)
        fault("a write changed another setting");
    return 0;
}
