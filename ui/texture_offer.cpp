#include "ui/texture_offer.h"

#include "media/texture_bundle.h"
#include "platform/lzms.h"
#include "platform/wine.h"

namespace vt4::ui {

// The window offers the bundle the install would choose: the same search,
// done once, so the checkbox never promises a bundle the run would not take.
TextureOffer FindTextureOffer(const std::wstring& directory) {
    const TextureBundle bundle = FindTextureBundle(directory);
    TextureOffer offer;
    offer.complete = bundle.complete;
    offer.partsFound = bundle.parts.size();
    offer.unpackedBytes = bundle.unpackedBytes;
    offer.problem = bundle.problem;
    offer.noDecompressor = bundle.complete && !platform::LzmsAvailable();
    offer.underWine = platform::RunningUnderWine();
    return offer;
}

}  // namespace vt4::ui
