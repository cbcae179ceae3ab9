#pragma once
// The "bizerba" method channel: the application's one door to the host's own services (the
// Bizerba scale and label printer, the Bizerba and window modes, the hardware id, the label
// layout, the customer window). Every call is answered before the handler returns.

#include <engine/entry.h>
#include <engine/methodchannel.h>

#include <QByteArray>
#include <QMap>
#include <functional>

class OposDriver;
class QWidget;
class SecondScreen;

struct BizerbaServices
{
    OposDriver *driver = nullptr;
    SecondScreen *secondScreen = nullptr;
    std::function<QByteArray()> hardwareId;             // GetHardwareId when empty
    std::function<void(QWidget *, bool)> applyWindowMode; // ApplyWindowMode when empty
};

inline const QString BizerbaChannelName = QStringLiteral("bizerba");

// Remembers `mainWindow` (owner of the file dialogs, the window applyWindowMode changes) and
// installs the handler on `messenger`, replacing the channel of an earlier call.
void RegisterBizerbaChannel(engine::BinaryMessenger *messenger, QWidget *mainWindow, BizerbaServices services);

void HandleBizerbaCall(const engine::MethodCall &call, const engine::MethodReply &reply);

// The argument readers: a key that is absent or of another type reads as the default.
engine::Value FindArgument(const engine::Value &arguments, const QString &key);
double ReadDoubleArgument(const engine::Value &arguments, const QString &key);
qint32 ReadInt32Argument(const engine::Value &arguments, const QString &key);
bool ReadBoolArgument(const engine::Value &arguments, const QString &key);
QString ReadTextArgument(const engine::Value &arguments, const QString &key);
// printLabel's `fields`: text keys with a leading number, ascending, the last entry per number wins.
QMap<qint32, QString> ReadLabelFields(const engine::Value &fields);

inline const QString LayoutFilter = QStringLiteral(
    "Layout de etiqueta (*.xml;*.bld)\0*.xml;*.bld\0Todos os arquivos (*.*)\0*.*\0\0");
inline const QString VideoFilter = QStringLiteral(
    "Videos (*.mp4;*.wmv;*.avi;*.mov;*.mkv)\0*.mp4;*.wmv;*.avi;*.mov;*.mkv\0Todos os arquivos (*.*)\0*.*\0\0");
