#include "ui/component_texts.h"

#include "core/types.h"
#include "media/texture_extract.h"

namespace vt4::ui {

std::wstring TitleText() { return std::wstring(L"Vanteon 4 Hirelings Modernization Patch (") + ToolVersion + L")"; }

std::wstring MoviesLabel(bool moviesPresent, std::uint64_t mebibytes) {
    if (!moviesPresent) return L"Upscaled movies (not included in this build)";
    return L"Upscaled movies (optional, " + std::to_wstring(mebibytes) + L" MB)";
}

std::wstring TexturesLabel(const TextureOffer& bundle) {
    if (!bundle.complete) return L"Upscaled textures (bundle files not found)";
    return L"Upscaled textures (" + std::to_wstring(bundle.partsFound) + L" bundle files found, " +
           std::to_wstring(bundle.unpackedBytes / 1048576) + L" MB installed)";
}

std::wstring TexturesDescription(const TextureOffer& bundle) {
    if (bundle.noDecompressor) {
        std::wstring text = std::wstring(L"Not available: ") + TexturesNeedWindows8 + L".";
        if (bundle.underWine) text += L" Under Wine, the Linux program vt4patch installs them into this game folder.";
        return text;
    }
    if (bundle.complete)
        return L"Sharper 'Rig, terrain and building textures, upscaled from the game's own art. "
               L"Ctrl+F10 in a mission switches back to the original look.";
    if (bundle.partsFound == 0)
        return std::wstring(L"To install them, put the release's ") + TexturePartPrefix +
               L"*.vt4tex files next to this installer and start it again.";
    return L"Not complete: " + bundle.problem + L".";
}

}  // namespace vt4::ui
