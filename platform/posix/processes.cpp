// Whether a program of a given name is running, from /proc, and the threads
// the machine runs at once for this process.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>

#include <thread>
#include <vector>

#include "platform/processes.h"
#include "platform/text.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {
namespace {

// The first `limit` bytes of a /proc file; empty when it cannot be read.
std::string ReadProcFile(const std::string& path, std::size_t limit) {
    posix::Fd fd(posix::OpenRetry(path, O_RDONLY));
    if (!fd.valid()) return std::string();
    std::string text(limit, '\0');
    std::size_t used = 0;
    while (used < limit) {
        const long n = posix::ReadSome(fd.get(), text.data() + used, limit - used);
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    text.resize(used);
    return text;
}

// What follows the last '/' or '\'.
std::string LastElement(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The names one process goes by: its command name (which the kernel cuts to
// 15 bytes), the file name of its executable, and the last element of its first
// argument (Wine sets that to the Windows path of the program).
std::vector<std::string> ProcessNames(const std::string& pid) {
    const std::string base = "/proc/" + pid + "/";
    std::vector<std::string> names;

    std::string comm = ReadProcFile(base + "comm", 64);
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    names.push_back(comm);

    std::vector<char> link(4096);
    const ssize_t n = ::readlink((base + "exe").c_str(), link.data(), link.size());
    if (n > 0 && static_cast<std::size_t>(n) < link.size()) {
        std::string exe(link.data(), static_cast<std::size_t>(n));
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        names.push_back(LastElement(exe));
    }

    const std::string cmdline = ReadProcFile(base + "cmdline", 4096);
    names.push_back(LastElement(cmdline.substr(0, cmdline.find('\0'))));
    return names;
}

// The state letter of a /proc/.../stat file; 0 when it cannot be read.
char StateOf(const std::string& statPath) {
    const std::string stat = ReadProcFile(statPath, 512);
    // "pid (command name) state ...": the name may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return 0;
    return stat[close + 2];
}

bool IsEndedState(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

// A process that has ended and waits only for its parent to collect its
// status (a zombie) still has its command name, but is not running. The
// process has ended only when every thread of it has: a game whose first
// thread returned while its others still run shows that thread as a zombie.
bool HasEnded(const std::string& pid) {
    const std::string tasks = "/proc/" + pid + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return IsEndedState(StateOf("/proc/" + pid + "/stat"));
    bool ended = true;
    bool seen = false;
    while (ended) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        if (entry->d_name[0] == '.') continue;
        const char state = StateOf(tasks + "/" + entry->d_name + "/stat");
        // A thread that ended between the listing and the read has no file left.
        if (state == 0) continue;
        seen = true;
        ended = IsEndedState(state);
    }
    ::closedir(dir);
    return seen ? ended : IsEndedState(StateOf("/proc/" + pid + "/stat"));
}

bool IsProcessId(const char* name) {
    if (!*name) return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9') return false;
    return true;
}

// How many CPUs the calling thread may run on (what a CPU affinity mask or a
// container's cpuset leaves it, inherited from the process); 0 when it cannot
// be read. The mask grows until it is as large as the kernel's.
unsigned AffinityCpus() {
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* mask = CPU_ALLOC(cpus);
        if (!mask) return 0;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, mask);
        const int result = ::sched_getaffinity(0, bytes, mask);
        const int error = errno;
        const int count = result == 0 ? CPU_COUNT_S(bytes, mask) : 0;
        CPU_FREE(mask);
        if (result == 0) return static_cast<unsigned>(count);
        if (error != EINVAL) return 0;
    }
    return 0;
}

}  // namespace

bool IsProcessRunning(const std::wstring& exeName) {
    const std::string wanted = WideToUtf8(exeName);
    if (wanted.empty()) return false;
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool running = false;
    while (!running) {
        const dirent* entry = ::readdir(proc);
        if (!entry) break;
        if (!IsProcessId(entry->d_name)) continue;
        for (const std::string& name : ProcessNames(entry->d_name)) {
            if (EqualsIgnoringCase(name, wanted)) {
                running = !HasEnded(entry->d_name);
                break;
            }
        }
    }
    ::closedir(proc);
    return running;
}

unsigned HardwareThreads() {
    const unsigned machine = std::thread::hardware_concurrency();
    const unsigned allowed = AffinityCpus();
    unsigned count = machine;
    if (allowed > 0 && (count == 0 || allowed < count)) count = allowed;
    return count == 0 ? 1 : count;
}

}  // namespace vt4::platform
