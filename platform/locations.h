// Where things are: absolute paths, the program's own folder, the current
// folder, environment variables and the free space of a volume.
#pragma once

#include <cstdint>
#include <string>

namespace vt4::platform {

// An absolute, normalised form of `path` ('.' and '..' resolved by name).
bool FullPath(const std::wstring& path, std::wstring& full);

// The running program's own file, and the folder that holds it (without a
// trailing separator); empty when the system does not say.
std::wstring ModulePath();
std::wstring ModuleDirectory();
std::wstring CurrentDirectory();
// False when the variable is not set.
bool GetEnvVar(const std::wstring& name, std::wstring& value);

// Bytes the calling user may still write on the volume that holds `path`.
bool FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes);

}  // namespace vt4::platform
