/*
 * Copies libserialport's port names into a QStringList, freeing the library's list before
 * returning.
 */
#include "ball/serial_ports.h"

#include <libserialport.h>

QStringList listarPortasSeriais()
{
    sp_port **portas = nullptr;
    // A failed listing or no list gives an empty result.
    if (sp_list_ports(&portas) != SP_OK || !portas)
        return {};
    QStringList nomes;
    for (int i = 0; portas[i]; ++i) {
        if (const char *nome = sp_get_port_name(portas[i]))
            nomes << QString::fromLocal8Bit(nome);
    }
    sp_free_port_list(portas);
    return nomes;
}
