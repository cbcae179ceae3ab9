#pragma once
// The boundary between the host and the player's module: two plain functions, looked up by name
// when the module is loaded. The module is built with the host, by the same compiler, so the
// player and callback interfaces of mfplay.h cross it as they are. A change to those interfaces
// or to these functions takes a new version in the names, so that a stale module is refused
// rather than called wrongly.

#include "mfplay/mfplay.h"

namespace mfplay {

// The module's file, beside the program.
inline constexpr char ModuleFileName[] = "libquillo-mfplay.so";

// A new player for `absolutePath`, an existing readable file, with one reference.
using CreatePlayerFunction = IMFPMediaPlayer *(*)(const QString &absolutePath, IMFPMediaPlayerCallback *callback,
                                                  QWidget *window);
inline constexpr char CreatePlayerSymbol[] = "quillo_mfplay_create_v1";

// Players alive in the module now.
using LivePlayersFunction = int (*)();
inline constexpr char LivePlayersSymbol[] = "quillo_mfplay_live_v1";

} // namespace mfplay
