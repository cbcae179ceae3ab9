/*
 * Does nothing: the standard streams stay as the process received them.
 */
#include "console.h"

void AttachConsole()
{
}
