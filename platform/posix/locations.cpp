// Full paths, the program's folder, the current folder, the environment and
// free space.
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/common/backend.h"
#include "platform/locations.h"
#include "platform/text.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// readlink(2) of any length.
bool ReadLink(const char* link, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(link, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool FullPath(const std::wstring& path, std::wstring& full) {
    if (path.empty()) return false;
    std::wstring input = path;
    if (!IsSeparator(input.front())) {
        const std::wstring cwd = CurrentDirectory();
        if (cwd.empty()) return false;
        input = cwd + L'/' + input;
    }
    // Drop empty and "." components; ".." removes the one before it but never
    // climbs above the root.
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = start;
        while (end < input.size() && !IsSeparator(input[end])) ++end;
        const std::wstring part = input.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring result;
    for (const std::wstring& part : parts) result += L'/' + part;
    // A trailing separator stays, as GetFullPathNameW keeps it.
    if (result.empty() || IsSeparator(path.back())) result += L'/';
    full = std::move(result);
    return true;
}

std::wstring ModulePath() {
    std::string exe;
    return ReadLink("/proc/self/exe", exe) ? Utf8ToWide(exe) : std::wstring();
}

std::wstring ModuleDirectory() {
    std::string exe;
    if (!ReadLink("/proc/self/exe", exe)) return std::wstring();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return std::wstring();
    return Utf8ToWide(slash == 0 ? std::string("/") : exe.substr(0, slash));
}

std::wstring CurrentDirectory() {
    std::vector<char> buffer(512);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
    return Utf8ToWide(buffer.data());
}

bool GetEnvVar(const std::wstring& name, std::wstring& value) {
    if (name.empty()) return false;
    const char* text = ::getenv(WideToUtf8(name).c_str());
    if (!text) return false;
    value = Utf8ToWide(text);
    return true;
}

bool Backend::FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes) {
    struct statvfs vfs;
    if (::statvfs(posix::ResolvePath(path).c_str(), &vfs) != 0) return false;
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

}  // namespace vt4::platform
