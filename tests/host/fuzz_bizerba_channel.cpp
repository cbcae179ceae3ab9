// Fuzzes the "bizerba" channel: the input as raw call bytes, and a valid method name with an
// argument tree drawn from the input, each through decoding and HandleBizerbaCall over the
// stand-in controls. Every reply must decode. Built as a libFuzzer target with QUILLO_FUZZ
// (clang), and in the normal build as a replay of the seeds.

#include "bizerbachannel.h"
#include "oposdriver.h"
#include "opos-sim/opossim.h"
#include "win32/filedialog.h"

#include <engine/inprocessmessenger.h>
#include <engine/standardcodec.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using engine::Value;

namespace {

// Answers every request for a file to open with a fixed path, so methods that pick a file never
// wait on a dialog.
class NoPicker : public FilePicker
{
public:
    QString getOpenFileName(QWidget *, const QString &, const QString &) override { return QStringLiteral("/tmp/x.xml"); }
};

// Built once per process, on the first input, because it is a function-local static in
// LLVMFuzzerTestOneInput. The environment is set before QGuiApplication is constructed so the
// offscreen platform and the support folder take effect.
struct Setup
{
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QTemporaryDir support;
    std::unique_ptr<QGuiApplication> app;
    engine::InProcessMessenger messenger;
    OposDriver driver;
    NoPicker picker;
    QString spool;

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUILLO_APP_SUPPORT_DIR", support.path().toUtf8());
        app = std::make_unique<QGuiApplication>(argc, argv);
        spool = support.filePath(QStringLiteral("spool"));
        QString error;
        if (!opossim::Register(QJsonObject{{"weights", QJsonArray{"0.750", "-1", "99999999999"}}, {"spool", spool}}, &error))
            std::abort();
        SetFilePicker(&picker);
        BizerbaServices services;
        services.driver = &driver;
        services.hardwareId = [] { return QByteArray("BB-FUZZ"); };
        services.applyWindowMode = [](QWidget *, bool) {};
        RegisterBizerbaChannel(messenger.hostEnd(), nullptr, services);
    }

    // Runs after every input. It keeps the journal from growing across runs, and it empties the
    // spool once it holds more than 64 files.
    void tidy()
    {
        opossim::ClearJournal();
        QDir folder(spool);
        if (folder.exists() && folder.entryList(QDir::Files).size() > 64)
            folder.removeRecursively();
    }
};

// The first input byte, modulo these 19 names, picks the method. For example, byte 20 gives index
// 1, "scaleSendPriceTara".
const char *const Methods[] = {
    "scaleConnect", "scaleSendPriceTara", "scaleReadWeight", "scaleZero", "disconnect",
    "getBizerbaMode", "setBizerbaMode", "getHardwareId", "applyWindowMode", "labelGetLayout",
    "labelSetLayout", "labelPickLayout", "printLabel", "secondScreenGetConfig", "secondScreenSetConfig",
    "secondScreenApply", "secondScreenPickVideo", "secondScreenVideo", "secondScreenConsumidos",
};
// Used both as map keys and as string values.
const char *const Keys[] = {"price", "taraG", "perKg", "enabled", "path", "fields", "qrField", "qrContent",
                            "args", "monitor", "video", "7", "07", "-2147483649", ""};

// A cursor over the input that never reads past its end. byte() gives 0 once the input is used up.
struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    template <typename T>
    T number()
    {
        T value{};
        // Copies only the bytes left and leaves the rest of the value zero. For example, with 3
        // bytes left an int32 takes 3 bytes. The inner min keeps the subtraction from wrapping.
        const size_t n = std::min(sizeof(T), size - std::min(at, size));
        std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }
};

Value draw(Reader &r, int depth)
{
    // Below depth 4, cases 7 and 8 (list and map) can be drawn; from depth 4 only leaves can, so
    // nesting stays bounded. For example, byte 16 gives 16%9=7, a list, at depth 0, but 16%7=2, an
    // int, at depth 4.
    switch (r.byte() % (depth < 4 ? 9 : 7)) {
    case 0: return {};
    case 1: return bool(r.byte() & 1);
    case 2: return int(r.number<int32_t>());
    case 3: return (long long)(r.number<int64_t>());
    case 4: return r.number<double>();
    case 5: {
        // Takes up to 23 raw bytes, cut to what is left, so invalid UTF-8 also reaches fromUtf8.
        const size_t length = std::min<size_t>(r.byte() % 24, r.size - std::min(r.at, r.size));
        const QByteArray bytes(reinterpret_cast<const char *>(r.data + r.at), qsizetype(length));
        r.at += length;
        return QString::fromUtf8(bytes);
    }
    case 6: return Value(Keys[r.byte() % std::size(Keys)]);
    case 7: {
        engine::ValueList list;
        for (int n = r.byte() % 4; n > 0; --n)
            list.append(draw(r, depth + 1));
        return list;
    }
    default: {
        engine::ValueMap map;
        for (int n = r.byte() % 6; n > 0; --n) {
            // When either low bit is set (3 of 4 byte values), a second byte picks a key from
            // Keys. Otherwise the key is a drawn value of any type.
            const Value key = (r.byte() & 3) ? Value(Keys[r.byte() % std::size(Keys)]) : draw(r, depth + 1);
            map.insert(key, draw(r, depth + 1));
        }
        return map;
    }
    }
}

void handle(const engine::MethodCall &call)
{
    QByteArray reply;
    bool answered = false;
    // The reply is checked right after HandleBizerbaCall returns, so it must arrive during the
    // call.
    HandleBizerbaCall(call, engine::MethodReply([&](const QByteArray &bytes) {
                          reply = bytes;
                          answered = true;
                      }));
    if (!answered || engine::StandardCodec::decodeReply(reply).isMalformedReply()) {
        std::fprintf(stderr, "reply to %s does not decode\n", qUtf8Printable(call.method));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Most random inputs do not decode as a call and skip this path.
    if (const std::optional<engine::MethodCall> call = engine::StandardCodec::decodeMethodCall(bytes))
        handle(*call);
    // The method name is always valid here, whatever the rest decodes to. The argument tree is
    // read from the second byte on.
    if (size > 0) {
        Reader reader{data, size, 1};
        handle(engine::MethodCall{QString::fromLatin1(Methods[data[0] % std::size(Methods)]), draw(reader, 0)});
    }
    setup.tidy();
    return 0;
}
