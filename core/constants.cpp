/*
 * Turns build-time macros into program-wide constants; the L"" beside VT4_VERSION widens the
 * narrow literal.
 */
#include "build_constants.h"
#include "core/types.h"

namespace vt4 {

const wchar_t* const ToolVersion = L"" VT4_VERSION;
const char* const ToolVersionUtf8 = VT4_VERSION;
const char* const SupportedExeDigest = VT4_SUPPORTED_EXE_DIGEST;

}  // namespace vt4
