// The host's side of the player: finds and loads the player's module on the first player made and
// hands the calls to it. Nothing here touches Qt Multimedia.

#include "mfplay/module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

namespace mfplay {

namespace {

QString g_folder;
CreatePlayerFunction g_create = nullptr;
LivePlayersFunction g_live = nullptr;

// Loads the module once; a failed load is tried again by the next player (the file may have been
// put in place since). A loaded module is never unloaded: Qt Multimedia keeps threads and
// plugins of its own until the process ends.
bool loadModule()
{
    if (g_create)
        return true;
    const QString folder = g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    const QString path = QDir(folder).filePath(QString::fromLatin1(ModuleFileName));
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "[quillo] customer window: no video, the player module %s is missing\n", qUtf8Printable(path));
        return false;
    }
    // Kept for the process: its module stays loaded (a QLibrary going away does not unload it).
    static QLibrary library;
    library.setFileName(path);
    auto create = reinterpret_cast<CreatePlayerFunction>(library.resolve(CreatePlayerSymbol));
    auto live = reinterpret_cast<LivePlayersFunction>(library.resolve(LivePlayersSymbol));
    if (!create || !live) {
        std::fprintf(stderr, "[quillo] customer window: no video, the player module could not be loaded (%s)\n",
                     qUtf8Printable(library.errorString()));
        library.unload();
        return false;
    }
    g_create = create;
    g_live = live;
    return true;
}

} // namespace

void SetModuleFolder(const QString &folder)
{
    g_folder = folder;
}

HRESULT MFPCreateMediaPlayer(const QString &path, BOOL startPlayback, MFP_CREATION_OPTIONS options,
                             IMFPMediaPlayerCallback *callback, HWND window, IMFPMediaPlayer **player)
{
    Q_UNUSED(options);
    if (!player)
        return win32::E_POINTER;
    *player = nullptr;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable())
        return HRESULT(0x80070002u); // file not found
    if (!loadModule())
        return win32::REGDB_E_CLASSNOTREG;
    IMFPMediaPlayer *created = g_create(file.absoluteFilePath(), callback, window);
    if (!created)
        return win32::E_FAIL;
    if (startPlayback)
        created->Play();
    *player = created;
    return win32::S_OK;
}

int LivePlayers()
{
    return g_live ? g_live() : 0;
}

} // namespace mfplay
