// Measures the ways the Windows backend could write large payload files from
// mapped memory (as the movies are, from the program's own resources) so that
// writing back to the disk overlaps the copy, with the durability the program
// keeps: each file flushed before it is moved onto its name, the move written
// through.
//
//   vt4bench_write_modes <folder> <rounds> <source file>...
//
// Maps each source file, then in every round writes all of them into a fresh
// folder below <folder> once per way, the ways in an order that rotates from
// round to round; prints each way's time per round and the medians.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kMiB = 1024 * 1024;
constexpr DWORD kPiece = 8 * kMiB;

struct Source {
    std::wstring name;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size, DWORD piece) {
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, piece));
        DWORD written = 0;
        if (!WriteFile(file, data, want, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool MoveIntoPlace(const std::wstring& temp, const std::wstring& target) {
    return MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

HANDLE Create(const std::wstring& path, DWORD flags) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// Calls `write` for each source with its temporary name and its target in
// `dir`, in order, until one fails.
template <typename Write>
bool ForEachFile(const std::wstring& dir, const std::vector<Source>& sources, Write write) {
    for (const Source& s : sources) {
        const std::wstring target = dir + L"\\" + s.name, temp = target + L".vt4patch-new";
        if (!write(s, temp, target)) return false;
    }
    return true;
}

// A second thread that waits for one job at a time; joined whatever happens.
class Helper {
public:
    ~Helper() { Wait(); }
    template <typename Job>
    void Start(Job job) {
        Wait();
        thread_ = std::thread(job);
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// Buffered writes in pieces of `piece`, flush, move: one file after another.
bool Buffered(const std::wstring& dir, const std::vector<Source>& sources, DWORD flags, DWORD piece) {
    return ForEachFile(dir, sources, [&](const Source& s, const std::wstring& temp, const std::wstring& target) {
        const HANDLE file = Create(temp, flags);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool ok = WriteAll(file, s.data, s.size, piece) && FlushFileBuffers(file);
        CloseHandle(file);
        return ok && MoveIntoPlace(temp, target);
    });
}

// Unbuffered, written-through writes of whole sectors from an aligned buffer;
// the file is cut to its size afterwards.
bool Unbuffered(const std::wstring& dir, const std::vector<Source>& sources) {
    auto* buffer = static_cast<unsigned char*>(VirtualAlloc(nullptr, kPiece, MEM_COMMIT, PAGE_READWRITE));
    if (!buffer) return false;
    const bool ok =
        ForEachFile(dir, sources, [&](const Source& s, const std::wstring& temp, const std::wstring& target) {
            const HANDLE file = Create(temp, FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH);
            if (file == INVALID_HANDLE_VALUE) return false;
            bool written = true;
            for (std::size_t done = 0; written && done < s.size;) {
                const std::size_t piece = std::min<std::size_t>(s.size - done, kPiece);
                std::memcpy(buffer, s.data + done, piece);
                const std::size_t whole = (piece + 4095) & ~static_cast<std::size_t>(4095);
                std::memset(buffer + piece, 0, whole - piece);
                written = WriteAll(file, buffer, whole, kPiece);
                done += piece;
            }
            FILE_END_OF_FILE_INFO end{};
            end.EndOfFile.QuadPart = static_cast<LONGLONG>(s.size);
            written = written && SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) &&
                      FlushFileBuffers(file);
            CloseHandle(file);
            return written && MoveIntoPlace(temp, target);
        });
    VirtualFree(buffer, 0, MEM_RELEASE);
    return ok;
}

// Buffered 8 MiB writes; a second thread flushes and closes each file while
// the next one is written. With `moveThere` it moves the file too; without,
// the writing thread moves it once the next file is written, as the program
// does (every change on the disk in one thread, in a fixed order).
bool FlushBeside(const std::wstring& dir, const std::vector<Source>& sources, bool moveThere) {
    Helper helper;
    bool flushed = true;
    std::wstring pendingTemp, pendingTarget;  // flushed beside, not yet moved
    const bool ok =
        ForEachFile(dir, sources, [&](const Source& s, const std::wstring& temp, const std::wstring& target) {
            const HANDLE file = Create(temp, 0);
            if (file == INVALID_HANDLE_VALUE) return false;
            const bool written = WriteAll(file, s.data, s.size, kPiece);
            helper.Wait();
            if (!pendingTemp.empty() && flushed) flushed = MoveIntoPlace(pendingTemp, pendingTarget);
            if (!written || !flushed) {
                CloseHandle(file);
                return false;
            }
            pendingTemp.clear();
            if (!moveThere) {
                pendingTemp = temp;
                pendingTarget = target;
            }
            helper.Start([=, &flushed] {
                flushed = FlushFileBuffers(file) != 0;
                CloseHandle(file);
                if (moveThere) flushed = flushed && MoveIntoPlace(temp, target);
            });
            return true;
        });
    helper.Wait();
    if (!pendingTemp.empty() && flushed) flushed = MoveIntoPlace(pendingTemp, pendingTarget);
    return ok && flushed;
}

// Buffered writes; after each piece a second thread flushes the file through
// a second handle, so that writing back overlaps the next piece.
bool FlushPieces(const std::wstring& dir, const std::vector<Source>& sources) {
    return ForEachFile(dir, sources, [&](const Source& s, const std::wstring& temp, const std::wstring& target) {
        const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const HANDLE second = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        bool ok = second != INVALID_HANDLE_VALUE;
        {
            Helper helper;
            for (std::size_t done = 0; ok && done < s.size;) {
                const std::size_t piece = std::min<std::size_t>(s.size - done, kPiece);
                ok = WriteAll(file, s.data + done, piece, kPiece);
                done += piece;
                helper.Start([second] { FlushFileBuffers(second); });
            }
        }
        ok = ok && FlushFileBuffers(file);
        if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
        CloseHandle(file);
        return ok && MoveIntoPlace(temp, target);
    });
}

struct Way {
    const wchar_t* name;
    bool (*write)(const std::wstring&, const std::vector<Source>&);
};

const Way kWays[] = {
    {L"buffered 1 MiB writes, flush, move (as before)",
     [](const std::wstring& d, const std::vector<Source>& s) { return Buffered(d, s, 0, kMiB); }},
    {L"buffered 8 MiB writes, flush, move",
     [](const std::wstring& d, const std::vector<Source>& s) { return Buffered(d, s, 0, kPiece); }},
    {L"buffered 32 MiB writes, flush, move",
     [](const std::wstring& d, const std::vector<Source>& s) { return Buffered(d, s, 0, 32 * kMiB); }},
    {L"write-through 8 MiB writes, flush, move",
     [](const std::wstring& d, const std::vector<Source>& s) {
         return Buffered(d, s, FILE_FLAG_WRITE_THROUGH, kPiece);
     }},
    {L"write-through 32 MiB writes, flush, move",
     [](const std::wstring& d, const std::vector<Source>& s) {
         return Buffered(d, s, FILE_FLAG_WRITE_THROUGH, 32 * kMiB);
     }},
    {L"unbuffered write-through, aligned 8 MiB writes", Unbuffered},
    {L"buffered 8 MiB, flush and move in a second thread",
     [](const std::wstring& d, const std::vector<Source>& s) { return FlushBeside(d, s, true); }},
    {L"buffered 8 MiB, flush in a second thread, move in the first",
     [](const std::wstring& d, const std::vector<Source>& s) { return FlushBeside(d, s, false); }},
    {L"buffered, a second thread flushes each 8 MiB piece", FlushPieces},
};
constexpr std::size_t kWayCount = sizeof kWays / sizeof kWays[0];

void RemoveFolder(const std::wstring& dir, const std::vector<Source>& sources) {
    for (const Source& s : sources) DeleteFileW((dir + L"\\" + s.name).c_str());
    RemoveDirectoryW(dir.c_str());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: vt4bench_write_modes <folder> <rounds> <source file>...\n");
        return 64;
    }
    const std::wstring folder = argv[1];
    const int rounds = _wtoi(argv[2]);
    std::vector<Source> sources;
    std::size_t total = 0;
    for (int i = 3; i < argc; ++i) {
        const HANDLE file = CreateFileW(argv[i], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER size;
        if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) return 1;
        const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (!view) return 1;
        std::wstring name = argv[i];
        name = name.substr(name.find_last_of(L"\\/") + 1);
        sources.push_back({name, static_cast<const unsigned char*>(view), static_cast<std::size_t>(size.QuadPart)});
        total += static_cast<std::size_t>(size.QuadPart);
    }
    std::wprintf(L"%zu files, %zu bytes, %d rounds\n", sources.size(), total, rounds);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<std::vector<double>> times(kWayCount);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < kWayCount; ++k) {
            const std::size_t w = (k + static_cast<std::size_t>(round)) % kWayCount;
            const std::wstring dir = folder + L"\\round" + std::to_wstring(round) + L"-" + std::to_wstring(w);
            CreateDirectoryW(dir.c_str(), nullptr);
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            const bool ok = kWays[w].write(dir, sources);
            QueryPerformanceCounter(&end);
            if (!ok) {
                std::fwprintf(stderr, L"%ls failed (%lu)\n", kWays[w].name, GetLastError());
                return 1;
            }
            const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
            times[w].push_back(seconds);
            std::wprintf(L"round %d: %.3f s  %ls\n", round + 1, seconds, kWays[w].name);
            RemoveFolder(dir, sources);
        }
    }
    std::wprintf(L"medians:\n");
    for (std::size_t w = 0; w < kWayCount; ++w) std::wprintf(L"  %.3f s  %ls\n", Median(times[w]), kWays[w].name);
    return 0;
}
