// Texture bundle part headers, and the choice of a bundle among up to three
// part files.
//   input: three blocks (16-bit length, then the bytes), one part file each
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "media/texture_bundle.h"

using namespace vt4;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    fuzz::ClearScratch();
    for (int n = 1; n <= 3; ++n) {
        const std::string name =
            "bundles/VT4Hire-ModernizationPatch-Textures-3.0.0-" + std::to_string(n) + "of3.vt4tex";
        fuzz::WriteScratchFile(name, in.Block());
        BundlePart part;
        if (ReadBundleHeader(fuzz::ScratchPath(name), part)) {
            VT4_FUZZ_REQUIRE(part.partNumber >= 1 && part.partNumber <= part.partCount &&
                             part.partCount <= bundle::MaxParts);
            VT4_FUZZ_REQUIRE(part.bundleId.size() == 32);
        }
    }
    const TextureBundle bundle = FindTextureBundle(fuzz::ScratchPath("bundles"));
    VT4_FUZZ_REQUIRE(
        std::is_sorted(bundle.parts.begin(), bundle.parts.end(),
                       [](const BundlePart& a, const BundlePart& b) { return a.partNumber < b.partNumber; }));
    if (bundle.complete) {
        VT4_FUZZ_REQUIRE(bundle.parts.size() == bundle.partCount && bundle.problem.empty());
        for (const BundlePart& part : bundle.parts) VT4_FUZZ_REQUIRE(part.sizeMatches);
    } else if (!bundle.parts.empty()) {
        VT4_FUZZ_REQUIRE(!bundle.problem.empty());
    }
    return 0;
}
