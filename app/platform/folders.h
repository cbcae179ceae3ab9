#pragma once
// The user's standard folders. Tests and the demo run point them elsewhere with the environment
// variables QUILLO_DOCUMENTS_DIR and QUILLO_APP_SUPPORT_DIR, so no real user's files are touched.

#include <QString>

namespace platform {

struct Folders
{
    // The documents folder (where "infoReg", "configs" and "ball" live); empty when there is none.
    static QString documents();
    // The application-support folder (the preferences store).
    static QString appSupport();
};

} // namespace platform
