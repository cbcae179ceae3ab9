/*
 * Defines the two root handles that the header declares extern.
 */
#include "platform/ui/root_keys.h"

platform::ui::GlobalKey<platform::ui::Navigator> navigatorKey;
platform::ui::GlobalKey<platform::ui::MessageBarHost> rootScaffoldMessengerKey;
