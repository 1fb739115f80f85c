#include "discovery/config_file.h"

#include "platform/whole_files.h"

namespace vt4 {

bool ReadConfigFile(const std::wstring& path, std::vector<unsigned char>& bytes) {
    return platform::ReadWholeFile(path, bytes, kMaxConfigFileBytes);
}

bool ReadConfigText(const std::wstring& path, std::string& text) {
    std::vector<unsigned char> bytes;
    if (!ReadConfigFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace vt4
