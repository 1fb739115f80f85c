// A part's entry stream, extracted into a game folder of the scratch folder.
// The header's magic and part numbers are set so that the input is taken as
// part 1 of 1; everything after them is the input's. Whatever the entries
// hold, only files of the texture folders are written, and a failed
// extraction, rolled back as a run does it, leaves the folder as it was.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_folder.h"
#include "core/text.h"
#include "fuzz_support.h"
#include "media/bundle_format.h"
#include "media/texture_bundle.h"
#include "media/texture_extract.h"
#include "media/texture_list.h"
#include "run/run_changes.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string part(reinterpret_cast<const char*>(data), size);
    if (part.size() < bundle::PartHeaderBytes) part.resize(bundle::PartHeaderBytes);
    auto* header = reinterpret_cast<unsigned char*>(part.data());
    std::memcpy(header, bundle::PartMagic, bundle::PartMagicBytes);
    bundle::PutLittleEndian(header + 8, 1, 4);
    bundle::PutLittleEndian(header + 12, 1, 4);
    bundle::PutLittleEndian(header + 48, part.size(), 8);

    fuzz::ClearScratch();
    fuzz::WriteScratchFile("bundles/VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex", part);
    fuzz::WriteScratchFile("game/vt4patch-hd-textures/old.dds", "old");
    fuzz::WriteScratchFile("game/VT4Hire.exe", "VT4Hire");
    fuzz::WriteScratchFile("outside.dds", "outside");
    const auto before = fuzz::ScratchFiles("");

    const TextureBundle bundle = FindTextureBundle(fuzz::ScratchPath("bundles"));
    VT4_FUZZ_REQUIRE(bundle.complete);
    const std::wstring gameDir = fuzz::ScratchPath("game");
    std::size_t listed = 0;
    RunChanges changes;
    VT4_FUZZ_REQUIRE(changes.Begin(gameDir));
    GameFolder folder;
    VT4_FUZZ_REQUIRE(folder.Open(gameDir, &changes));
    const bool extracted = ExtractTextureBundle(folder, bundle, [&listed](const std::wstring&) {
        ++listed;
        return true;
    });

    // Every file noted as new (relative to the game folder) lies below a
    // texture folder.
    for (const JournalEntry& entry : changes.Entries())
        if (entry.kind == journal_kind::New) VT4_FUZZ_REQUIRE(entry.fields.at(0).rfind("vt4patch-hd-", 0) == 0);
    std::string bytes;
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("game/VT4Hire.exe", bytes) && bytes == "VT4Hire");
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("outside.dds", bytes) && bytes == "outside");
    if (extracted) {
        VT4_FUZZ_REQUIRE(listed == bundle.fileCount);
        changes.Discard();
    } else {
        // The run's rollback: the new files go, the files set aside come back.
        VT4_FUZZ_REQUIRE(changes.RollBack());
        VT4_FUZZ_REQUIRE(fuzz::ScratchFiles("") == before);
    }
    return 0;
}
