#pragma once
// Handles to the root navigator and the root message bar of the main window, attached by MyApp.
// Services without a screen of their own reach the current screen through them.

#include "platform/ui/global_key.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/navigator.h"

extern platform::ui::GlobalKey<platform::ui::Navigator> navigatorKey;
extern platform::ui::GlobalKey<platform::ui::MessageBarHost> rootScaffoldMessengerKey;
