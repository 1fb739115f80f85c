#include "core/settings_file.h"

#include "platform/whole_files.h"

namespace vt4 {

SettingsRead ReadSettingsFile(const std::wstring& path, std::string& text) {
    platform::Bytes bytes;
    if (!platform::ReadWholeFile(path, bytes, MaxSettingsFileBytes))
        return IsSettingsFileTooLarge(path) ? SettingsRead::TooLarge : SettingsRead::Unreadable;
    text.assign(bytes.begin(), bytes.end());
    return SettingsRead::Read;
}

bool IsSettingsFileTooLarge(const std::wstring& path) {
    std::uint64_t size = 0;
    return platform::FileSizeOf(path, size) && size > MaxSettingsFileBytes;
}

std::wstring TooLargeText(const std::wstring& name) {
    return name + L" is larger than " + std::to_wstring(MaxSettingsFileBytes / (1024 * 1024)) + L" MiB";
}

}  // namespace vt4
