#include "Splash_Screen/splash_support.h"

#include "Screens/init_screen.h"
#include "Widgets/navigation.h"
#include "platform/async.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace splash_support {

namespace {

QCoro::Task<> awaitPush(QCoro::Task<QVariant> push)
{
    co_await std::move(push);
}

} // namespace

void pushHome(QWidget *context)
{
    platform::spawn(awaitPush(Navigation::slidePushUnguarded(context, new InitScreen)));
}

void showMessageBar(QWidget *context, const QString &text, qint64 millis)
{
    platform::ui::MessageBarHost *bar = rootScaffoldMessengerKey.currentState();
    if (!bar)
        bar = context->window()->findChild<platform::ui::MessageBarHost *>();
    if (!bar)
        bar = new platform::ui::MessageBarHost(context->window());
    bar->showMessage(text, millis);
}

QString assetPath(const QString &relative)
{
    const QStringList roots{qEnvironmentVariable("QUILLO_ASSETS_ROOT"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/data"),
                            // The source tree, for runs straight from a build folder.
                            QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")};
    for (const QString &root : roots) {
        if (root.isEmpty())
            continue;
        const QString path = root + QLatin1Char('/') + relative;
        if (QFileInfo::exists(path))
            return path;
    }
    return relative;
}

} // namespace splash_support
