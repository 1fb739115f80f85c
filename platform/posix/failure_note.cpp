// POSIX files are neither locked against other programs nor refused for their
// path's length, so no operation leaves a note.
#include "platform/failure_note.h"

namespace vt4::platform {

std::wstring TakeFailureNote() { return std::wstring(); }

}  // namespace vt4::platform
