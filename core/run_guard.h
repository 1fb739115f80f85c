// What every setup run does first on the game folder: it takes the folder's
// lock, so that no other run changes the folder while this one plans and
// applies, and clears what an earlier run that was cut short left behind.
#pragma once

#include <string>

#include "platform/locks.h"

namespace vt4 {

// Takes the lock of `gameDir` into `lock`. False, with the run's error
// printed, when another run holds it or it cannot be taken; nothing is
// changed then.
bool LockGameFolder(const std::wstring& gameDir, platform::FolderLock& lock);

// Deletes the temporary files of earlier runs ("*.vt4patch-new" and the
// copies' temporary files) in the game folder and the movie folder, each a
// regular file of one name deleted relative to the held folder that holds it;
// a movie folder that is a link is left alone. Only with the lock held: they
// could be another run's.
void RemoveStaleTemporaries(const std::wstring& gameDir);

}  // namespace vt4
