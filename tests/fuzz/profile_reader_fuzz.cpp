// The settings reader the game's own rules are kept by: sections, keys,
// comments, quotes and line ends of any kind.
//   input: buffer size byte, section line, key line, then the file
#include <cstdint>
#include <string>

#include "core/text.h"
#include "fuzz_support.h"
#include "platform/profile.h"

using namespace vt4;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::size_t bufferChars = 1 + in.Byte();
    const std::wstring section = Utf8ToWide(in.Line());
    const std::wstring key = Utf8ToWide(in.Line());
    fuzz::WriteScratchFile("settings.ini", in.Rest());
    const std::wstring path = fuzz::ScratchPath("settings.ini");

    platform::ReadProfileInt(section, key, -7, path);
    const std::wstring fallback = L"(none)";
    const std::wstring value = platform::ReadProfileString(section, key, fallback, bufferChars, path);
    VT4_FUZZ_REQUIRE(value == fallback || value.size() < bufferChars);
    return 0;
}
