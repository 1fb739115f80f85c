// The installed texture list: whatever it names, removal touches nothing but
// files of the two texture folders, and files set aside come back whole.
//   input: mode byte (0 remove, 1 set aside then put back, 2 set aside with
//          a file kept then commit), then the list
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "core/text.h"
#include "fuzz_support.h"
#include "media/texture_removal.h"
#include "run/run_changes.h"

using namespace vt4;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Files that no texture list may ever remove.
Files Untouchable(const Files& all) {
    Files files;
    for (const auto& file : all)
        if (file.first.rfind("game/vt4patch-hd-textures/", 0) != 0 &&
            file.first.rfind("game/vt4patch-hd-normals/", 0) != 0 && file.first != "game/vt4patch-textures.txt")
            files.push_back(file);
    return files;
}

Files LowerNames(Files files) {
    for (auto& file : files) file.first = AsciiLower(file.first);
    std::sort(files.begin(), files.end());
    return files;
}

Files WithoutList(Files files) {
    std::erase_if(files, [](const auto& file) { return file.first == "game/vt4patch-textures.txt"; });
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte() % 3;
    fuzz::ClearScratch();
    for (const char* name : {"game/vt4patch-hd-textures/a.dds", "game/vt4patch-hd-textures/sub/b.dds",
                             "game/vt4patch-hd-normals/n.dds", "game/VT4Hire.exe", "game/options.ini",
                             "game/Assets/c.dds", "outside/vt4patch-hd-textures/a.dds", "outside.dds"})
        fuzz::WriteScratchFile(name, name);
    fuzz::WriteScratchFile("game/vt4patch-textures.txt", in.Rest());
    const std::wstring gameDir = fuzz::ScratchPath("game");
    const Files before = fuzz::ScratchFiles("");

    if (mode == 0) {
        RemoveInstalledTextures(gameDir, nullptr);
    } else if (mode == 1) {
        RunChanges changes;
        VT4_FUZZ_REQUIRE(changes.Begin(gameDir));
        RemoveInstalledTextures(gameDir, nullptr, &changes);
        VT4_FUZZ_REQUIRE(changes.RollBack());
        // Names are matched as Windows matches them: a file put back takes the
        // spelling the list gave it, which names the same file there.
        Files after = WithoutList(LowerNames(fuzz::ScratchFiles(""))), expected = WithoutList(LowerNames(before));
        VT4_FUZZ_REQUIRE(after == expected);
    } else {
        const std::set<std::wstring> keep = {L"vt4patch-hd-textures\\a.dds"};
        RunChanges changes;
        VT4_FUZZ_REQUIRE(changes.Begin(gameDir));
        RemoveInstalledTextures(gameDir, &keep, &changes);
        VT4_FUZZ_REQUIRE(changes.Commit());
        changes.Finish();
        std::string kept;
        VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("game/vt4patch-hd-textures/a.dds", kept));
    }
    VT4_FUZZ_REQUIRE(Untouchable(fuzz::ScratchFiles("")) == Untouchable(before));
    return 0;
}
