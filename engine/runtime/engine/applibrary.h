#pragma once
// The process-wide table of loaded application libraries. A library is loaded the first time an
// engine needs it and is never unloaded: engines of one process share its static state, and code
// of the application may still be referenced (queued calls, static objects) after an engine ends.

#include <engine/entry.h>

#include <QString>

namespace engine {

// The entry point `name` of the library at `path`, loading the library if this process has not;
// nullptr with a readable `error` when the library or the symbol is missing.
EntryFunction resolveEntryPoint(const QString &path, const QString &name, QString *error);

// How many times this process has really loaded a library (for tests of the reuse).
int loadedLibraryCount();

} // namespace engine
