#include "platform/fault.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace vt4::platform::fault {
namespace {

std::mutex gLock;
long gCount = 0;
long gFailAt = 0;
std::vector<std::wstring> gPaths;
std::set<int> gHidden;
std::atomic<bool> gActive{false};

std::wstring Normalise(const std::wstring& path) {
    std::wstring out = path;
    for (wchar_t& c : out) {
        if (c == L'/') c = L'\\';
        else if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void Reset() {
    std::lock_guard<std::mutex> lock(gLock);
    gCount = 0;
    gFailAt = 0;
    gPaths.clear();
    gHidden.clear();
    gActive = false;
}

void FailNth(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailAt = n > 0 ? gCount + n : 0;
    gActive = true;
}

void FailPath(const std::wstring& suffix) {
    std::lock_guard<std::mutex> lock(gLock);
    gPaths.push_back(Normalise(suffix));
    gActive = true;
}

long Count() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCount;
}

void HidePayload(int id) {
    std::lock_guard<std::mutex> lock(gLock);
    gHidden.insert(id);
    gActive = true;
}

bool ShouldFail(const std::wstring& path, const std::wstring& otherPath) {
    std::lock_guard<std::mutex> lock(gLock);
    ++gCount;
    if (!gActive) return false;
    if (gFailAt != 0 && gCount == gFailAt) return true;
    const std::wstring a = Normalise(path), b = Normalise(otherPath);
    return std::any_of(gPaths.begin(), gPaths.end(), [&](const std::wstring& p) {
        return EndsWith(a, p) || EndsWith(b, p);
    });
}

bool IsPayloadHidden(int id) {
    if (!gActive) return false;
    std::lock_guard<std::mutex> lock(gLock);
    return gHidden.count(id) != 0;
}

}  // namespace vt4::platform::fault
