#pragma once

#include <QStringList>

// The process's command-line arguments as the system passed them, without the program name and
// before Qt removes the options it recognises. An argument that is not valid UTF-8 becomes an
// empty text; an unreadable command line gives an empty list.
QStringList GetCommandLineArguments();
