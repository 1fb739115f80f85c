// The texts of the progress line: a step of the run counted in bytes (the
// movie copies, the digests of a status check), and the texture extraction
// counted in files and bytes with its rate and the time left.
#pragma once

#include <string>

#include "core/progress.h"
#include "media/texture_extract.h"

namespace vt4::cli {

// "<step>: <done> of <total> MB (<percent>%)"; empty when the step has no
// bytes to show.
std::wstring StepProgressText(const ProgressEvent& event);

// "Upscaled textures: <files> of <count> files, <done> of <total> MB", then,
// once `seconds` since the first file make a rate, ", <rate> MB/s, <time>
// left" (m:ss, or h:mm:ss from an hour on).
std::wstring TextureProgressText(const TextureProgress& progress, double seconds);

}  // namespace vt4::cli
