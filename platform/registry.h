// The current user's registry (Windows build). The native build has none: it
// edits a Wine prefix's registry file as text instead, so there every
// operation fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt4::platform {

// A value as stored: its type (REG_SZ is 1) and its bytes.
struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
};

inline constexpr std::uint32_t kRegistryString = 1;

enum class RegistryRead { Missing, Found, Failed };

// `key` is a path below HKEY_CURRENT_USER with backslashes.
bool UserRegistryKeyExists(const std::wstring& key);
RegistryRead ReadUserRegistryValue(const std::wstring& key, const std::wstring& name, RegistryValue& value);
// Creates the key (and the keys above it) when needed.
bool WriteUserRegistryValue(const std::wstring& key, const std::wstring& name, const RegistryValue& value);
// True when the value is gone, also when it was never there.
bool DeleteUserRegistryValue(const std::wstring& key, const std::wstring& name);
// Deletes the key when it holds neither values nor subkeys. True when the key
// is gone afterwards (also when it was never there).
bool DeleteUserRegistryKeyIfEmpty(const std::wstring& key);

}  // namespace vt4::platform
