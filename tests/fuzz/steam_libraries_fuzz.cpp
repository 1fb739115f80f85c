// Steam's libraryfolders.vdf: whatever the text holds reads without harm, and
// the folders it names, written back as Steam writes its list (quotes and
// backslashes escaped), read back as the same folders in the same order.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "discovery/steam_libraries.h"
#include "fuzz_support.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::wstring> folders = ParseLibraryFolders(text);
    for (const std::wstring& folder : folders) VT4_FUZZ_REQUIRE(!folder.empty());

    std::string list = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < folders.size(); ++i)
        list += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t" + fuzz::VdfQuoted(WideToUtf8(folders[i])) +
                "\n\t\t\"label\"\t\t\"\"\n\t}\n";
    list += "}\n";
    VT4_FUZZ_REQUIRE(ParseLibraryFolders(list) == folders);
    return 0;
}
