// The texts of the window that depend on what the program carries and found:
// the title, and the labels and descriptions of the movies and textures.
#pragma once

#include <cstdint>
#include <string>

#include "core/file_names.h"
#include "ui/texture_offer.h"

namespace vt4::ui {

std::wstring TitleText();

// `mebibytes` is the embedded movies' size, shown only when they are present.
std::wstring MoviesLabel(bool moviesPresent, std::uint64_t mebibytes);

std::wstring TexturesLabel(const TextureOffer& bundle);
std::wstring TexturesDescription(const TextureOffer& bundle);

}  // namespace vt4::ui
