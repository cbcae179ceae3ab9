#include "platform/app_context.h"

#include <QDir>

namespace platform {

namespace {

AppContext *g_main = nullptr;
QString g_fallbackAssets;

QString join(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    // The screens name assets from the application's root ("assets/icons/quillo.png",
    // "images/ok.png"); the folder the engine gives is that root's "assets" folder, and the
    // other folders ("images") sit beside it.
    static const QString prefix = QStringLiteral("assets/");
    if (name.startsWith(prefix))
        return QDir(folder).filePath(name.mid(prefix.size()));
    return QDir::cleanPath(QDir(folder).filePath(QStringLiteral("../") + name));
}

} // namespace

AppContext::AppContext(engine::BinaryMessenger *messenger, QString assetsPath, QStringList arguments)
    : m_messenger(messenger)
    , m_assetsPath(std::move(assetsPath))
    , m_arguments(std::move(arguments))
{
}

AppContext::AppContext(const engine::EntryContext &entry)
    : AppContext(entry.messenger, entry.assetsPath, entry.arguments)
{
    m_firstFrame = entry.firstFrame;
}

AppContext::~AppContext()
{
    if (g_main == this)
        g_main = nullptr;
}

QString AppContext::assetPath(const QString &name) const
{
    return join(m_assetsPath.isEmpty() ? g_fallbackAssets : m_assetsPath, name);
}

AppContext *AppContext::mainEngine()
{
    return g_main;
}

void AppContext::makeMainEngine()
{
    g_main = this;
}

void AppContext::setFallbackAssetsPath(const QString &path)
{
    g_fallbackAssets = path;
}

QString assetPath(const QString &name)
{
    if (g_main)
        return g_main->assetPath(name);
    return join(g_fallbackAssets, name);
}

} // namespace platform
