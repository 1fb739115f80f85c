/*
 * Looks among the running processes for GameExeName, afresh each call.
 */
#include "core/game_process.h"

#include "core/types.h"
#include "platform/processes.h"

namespace vt4 {

bool IsGameRunning() { return platform::IsProcessRunning(GameExeName); }

}  // namespace vt4
