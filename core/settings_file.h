// The settings files the program reads whole: the game's options.ini, the
// hook's vt4hook.ini and the install record.
#pragma once

#include <cstdint>
#include <string>

namespace vt4 {

// Real settings files hold a few KiB. A larger one is damaged or is not what
// its name says, and reading it whole could exhaust a 32-bit process.
inline constexpr std::uint64_t MaxSettingsFileBytes = 16 * 1024 * 1024;

enum class SettingsRead { Read, Unreadable, TooLarge };

// Reads the whole file when it is at most MaxSettingsFileBytes long; `text`
// is only replaced when it was read.
SettingsRead ReadSettingsFile(const std::wstring& path, std::string& text);

// The file exists and is longer than MaxSettingsFileBytes.
bool IsSettingsFileTooLarge(const std::wstring& path);

// The reason given for such a file: "<name> is larger than 16 MiB".
std::wstring TooLargeText(const std::wstring& name);

}  // namespace vt4
