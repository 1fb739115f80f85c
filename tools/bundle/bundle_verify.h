// Checking bundle part files as the installer would, without installing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vt4::bundle {

// Reads every part named (files, or folders whose part files are taken):
// headers, completeness, each entry's path, size, data and digest, copy
// sources and the file count. Each problem is one line in `problems`.
// `progress` is called with the entries checked so far.
void VerifyBundle(const std::vector<std::wstring>& inputs, std::vector<std::wstring>& problems,
                  const std::function<void(std::size_t entries, std::uint64_t bytes)>& progress = {});

}  // namespace vt4::bundle
