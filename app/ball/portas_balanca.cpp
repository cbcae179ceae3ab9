/*
 * Lists scale ports from the installed lister, or from the system when none is installed. It then
 * appends each path from QUILLO_EXTRA_SERIAL_PORTS that is not already listed and exists as a
 * character device.
 */
#include "ball/portas_balanca.h"

#include "ball/serial_ports.h"

#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace portas_balanca {

namespace {

Lister &lister()
{
    static Lister installed;
    return installed;
}

bool dispositivoDeCaracteres(const QString &path)
{
    struct stat info {};
    // A path that does not exist, or is not a character device, is left out.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

void setLister(Lister novo)
{
    lister() = std::move(novo);
}

QStringList listar()
{
    QStringList nomes = lister() ? lister()() : listarPortasSeriais();
    const QString extras = qEnvironmentVariable("QUILLO_EXTRA_SERIAL_PORTS");
    for (const QString &nome : extras.split(u':', Qt::SkipEmptyParts)) {
        if (!nomes.contains(nome) && dispositivoDeCaracteres(nome))
            nomes << nome;
    }
    return nomes;
}

} // namespace portas_balanca
