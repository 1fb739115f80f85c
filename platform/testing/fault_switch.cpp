#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/fault.h"
#include "platform/fault_hook.h"
#include "platform/processes.h"

namespace vt4::platform::fault {
namespace {

std::mutex gLock;
long gCount = 0;
long gFailAt = 0;
long gThrowAt = 0;
long gEndAt = 0;
int gEndCode = 0;
long gMoves = 0;
long gFailFlushAt = 0;
std::vector<std::wstring> gPaths;
std::vector<std::wstring> gFlushPaths;
std::set<int> gHidden;
// Operations per path as given, and the one to fail on a path.
std::map<std::wstring, long> gPerPath;
std::map<std::wstring, long> gFailOnPath;
std::atomic<bool> gLzmsFailing{false};
std::atomic<bool> gFreeBytesSet{false};
std::atomic<std::uint64_t> gFreeBytes{0};
long gThreadStarts = 0;
long gFailThreadStartsAt = 0;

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

// Counts the operation on one of its paths; true when it is the one to fail there.
bool CountOnPath(const std::wstring& path) {
    if (path.empty()) return false;
    const long seen = ++gPerPath[path];
    const auto it = gFailOnPath.find(path);
    return it != gFailOnPath.end() && it->second == seen;
}

bool OnMutation(const std::wstring& path, const std::wstring& otherPath) {
    std::lock_guard<std::mutex> lock(gLock);
    ++gCount;
    if (gEndAt != 0 && gCount == gEndAt) EndProcessNow(gEndCode);
    const bool onPath = CountOnPath(path);
    const bool onOther = CountOnPath(otherPath);
    if (onPath || onOther) return true;
    // Thrown before the operation changes anything, as an allocation inside
    // it would; the lock is released on the way out.
    if (gThrowAt != 0 && gCount == gThrowAt) throw std::bad_alloc();
    if (gFailAt != 0 && gCount == gFailAt) return true;
    const std::wstring a = Normalise(path), b = Normalise(otherPath);
    return std::any_of(gPaths.begin(), gPaths.end(),
                       [&](const std::wstring& p) { return EndsWith(a, p) || EndsWith(b, p); });
}

bool OnMoved(const std::wstring&, const std::wstring&) {
    std::lock_guard<std::mutex> lock(gLock);
    return ++gMoves == gFailFlushAt;
}

bool OnThreadStart() {
    std::lock_guard<std::mutex> lock(gLock);
    ++gThreadStarts;
    return gFailThreadStartsAt != 0 && gThreadStarts >= gFailThreadStartsAt;
}

bool OnFlush(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(gLock);
    const std::wstring a = Normalise(path);
    const auto it = std::find_if(gFlushPaths.begin(), gFlushPaths.end(), [&](const std::wstring& p) { return EndsWith(a, p); });
    if (it == gFlushPaths.end()) return false;
    gFlushPaths.erase(it);  // once: the rollback may write the same name again
    return true;
}

bool OnPayload(int id) {
    std::lock_guard<std::mutex> lock(gLock);
    return gHidden.count(id) != 0;
}

// The switch stands in front of the backends as soon as the tests start.
[[maybe_unused]] const bool gInstalled =
    (InstallHooks(OnMutation, OnPayload, OnMoved), InstallThreadStartHook(OnThreadStart), true);

}  // namespace

void Reset() {
    InstallHooks(OnMutation, OnPayload, OnMoved);
    InstallThreadStartHook(OnThreadStart);
    std::lock_guard<std::mutex> lock(gLock);
    gCount = 0;
    gFailAt = 0;
    gThrowAt = 0;
    gEndAt = 0;
    gMoves = 0;
    gFailFlushAt = 0;
    gPaths.clear();
    gFlushPaths.clear();
    gHidden.clear();
    gPerPath.clear();
    gFailOnPath.clear();
    gThreadStarts = 0;
    gFailThreadStartsAt = 0;
    gLzmsFailing = false;
    gFreeBytesSet = false;
}

void FailNth(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailAt = n > 0 ? gCount + n : 0;
}

void FailNthOn(const std::wstring& path, long n) {
    std::lock_guard<std::mutex> lock(gLock);
    if (n > 0) gFailOnPath[path] = gPerPath[path] + n;
}

void ThrowNth(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gThrowAt = n > 0 ? gCount + n : 0;
}

void EndProcessAtNth(long n, int exitCode) {
    std::lock_guard<std::mutex> lock(gLock);
    gEndAt = n > 0 ? gCount + n : 0;
    gEndCode = exitCode;
}

void FailFlushAfterMove(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailFlushAt = n > 0 ? gMoves + n : 0;
}

long Moves() {
    std::lock_guard<std::mutex> lock(gLock);
    return gMoves;
}

void FailPath(const std::wstring& suffix) {
    std::lock_guard<std::mutex> lock(gLock);
    gPaths.push_back(Normalise(suffix));
}

void FailFlushOf(const std::wstring& suffix) {
    InstallFlushHook(OnFlush);
    std::lock_guard<std::mutex> lock(gLock);
    gFlushPaths.push_back(Normalise(suffix));
}

long Count() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCount;
}

std::vector<std::pair<std::wstring, long>> Operations() {
    std::lock_guard<std::mutex> lock(gLock);
    return {gPerPath.begin(), gPerPath.end()};
}

void HidePayload(int id) {
    std::lock_guard<std::mutex> lock(gLock);
    gHidden.insert(id);
}

void FailLzmsDecompressor() {
    InstallDecompressorHook([] { return gLzmsFailing.load(); });
    gLzmsFailing = true;
}

void FailThreadStartsFrom(long n) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailThreadStartsAt = n > 0 ? gThreadStarts + n : 0;
}

long ThreadStarts() {
    std::lock_guard<std::mutex> lock(gLock);
    return gThreadStarts;
}

void SetFreeBytes(std::uint64_t bytes) {
    InstallFreeBytesHook([](std::uint64_t& out) {
        if (!gFreeBytesSet) return false;
        out = gFreeBytes;
        return true;
    });
    gFreeBytes = bytes;
    gFreeBytesSet = true;
}

}  // namespace vt4::platform::fault
