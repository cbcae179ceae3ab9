// An application library without the default entry point.

#include <engine/entry.h>

QUILLO_ENTRY_POINT int quillo_entry_secondScreenMain(const engine::EntryContext *)
{
    return 0;
}
