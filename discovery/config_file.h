// Reading the small settings files of Steam, Lutris and Bottles.
#pragma once

#include <string>
#include <vector>

namespace vt4 {

// Settings files are small; anything larger is not one of them.
inline constexpr unsigned long long kMaxConfigFileBytes = 16ull * 1024 * 1024;

// The whole file, at most kMaxConfigFileBytes; false when it cannot be read.
bool ReadConfigFile(const std::wstring& path, std::vector<unsigned char>& bytes);
bool ReadConfigText(const std::wstring& path, std::string& text);

}  // namespace vt4
