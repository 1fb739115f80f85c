#include "build_constants.h"
#include "core/types.h"

namespace vt4 {

const char* const SupportedExeDigest = VT4_SUPPORTED_EXE_DIGEST;

}  // namespace vt4
