// vt4bundle: makes and checks texture bundles for a release.
//   vt4bundle create <source folder> <output folder> [--part-size MB] [--threads N] [--release 3.0.0]
//   vt4bundle verify <part files or folder>...
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/runlog.h"
#include "core/text.h"
#include "core/types.h"
#include "platform/entry.h"
#include "platform/console.h"
#include "platform/display_path.h"
#include "platform/processes.h"
#include "platform/console.h"
#include "platform/display_path.h"
#include "tools/bundle/bundle_packer.h"
#include "tools/bundle/bundle_verify.h"
#include "tools/bundle/wimlib_compressor.h"

namespace {

constexpr int kUsageError = 64;

const wchar_t kHelp[] =
    L"vt4bundle - makes and checks the upscaled texture bundles of the patch\n"
    L"\n"
    L"  vt4bundle create <source folder> <output folder> [--part-size MB] [--threads N] [--release %ls]\n"
    L"      Packs the files below %ls and %ls of the source folder\n"
    L"      into part files named for the release (default: one part).\n"
    L"  vt4bundle verify <part files or folder>...\n"
    L"      Checks the parts as the installer would, installing nothing; one line per problem.\n"
    L"  vt4bundle --help | --version\n";

int Usage(const std::wstring& problem) {
    vt4::LogError(L"vt4bundle: %ls\nTry 'vt4bundle --help'.\n", problem.c_str());
    return kUsageError;
}

bool ParseNumber(const std::wstring& text, unsigned long long& value) {
    if (text.empty() || text.size() > 12) return false;
    value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return true;
}

// One line redrawn in place on a terminal, at most ten times a second.
class ProgressLine {
public:
    explicit ProgressLine(std::uint64_t totalBytes) : on_(vt4::platform::StderrIsTerminal()), total_(totalBytes) {}
    ~ProgressLine() {
        if (drawn_) vt4::platform::WriteStderr(L"\n");
    }
    void Show(std::size_t files, std::uint64_t bytes) {
        if (!on_) return;
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ && now - last_ < std::chrono::milliseconds(100) && bytes < total_) return;
        last_ = now;
        drawn_ = true;
        wchar_t text[160];
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::swprintf(text, 160, L"\r  %zu files, %llu of %llu MB, %.0f MB/s   ", files,
                      static_cast<unsigned long long>(bytes >> 20), static_cast<unsigned long long>(total_ >> 20),
                      seconds > 0 ? static_cast<double>(bytes) / 1048576.0 / seconds : 0.0);
        vt4::platform::WriteStderr(text);
    }

private:
    bool on_;
    bool drawn_ = false;
    std::uint64_t total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_;
};

int Create(const std::vector<std::wstring>& args) {
    std::vector<std::wstring> folders;
    vt4::bundle::PackOptions options;
    options.release = vt4::ToolVersionUtf8;
    options.threads = vt4::platform::HardwareThreads();
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        unsigned long long value = 0;
        const bool hasValue = i + 1 < args.size();
        if (a == L"--part-size" || a == L"--threads") {
            if (!hasValue || !ParseNumber(args[i + 1], value) || value == 0)
                return Usage(a + L" needs a positive whole number");
            if (a == L"--part-size") options.maxPartBytes = value << 20;
            else options.threads = static_cast<unsigned>(std::min(value, 64ull));
            ++i;
        } else if (a == L"--release") {
            if (!hasValue || args[i + 1].empty()) return Usage(L"--release needs a version text");
            options.release = vt4::WideToUtf8(args[++i]);
        } else if (a.starts_with(L"--")) {
            return Usage(L"unknown option " + a);
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 2) return Usage(L"create needs a source folder and an output folder");

    std::vector<vt4::bundle::PackSource> sources;
    std::string error;
    const std::filesystem::path source(folders[0]), output(folders[1]);
    if (!vt4::bundle::ListPackSources(source, sources, error)) {
        vt4::LogError(L"error: %hs\n", error.c_str());
        return 1;
    }
    if (sources.empty()) {
        vt4::LogError(L"error: no files below vt4patch-hd-textures or vt4patch-hd-normals in %ls\n",
                      vt4::platform::DisplayPath(folders[0]).c_str());
        return 1;
    }
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source))
        if (entry.is_regular_file()) total += entry.file_size();
    options.bundleId = vt4::bundle::RandomBundleId();
    options.makeCompressor = [] { return vt4::bundle::MakeWimlibCompressor(vt4::bundle::DefaultBlockBytes); };
    vt4::bundle::PackResult result;
    bool packed = false;
    {
        ProgressLine line(total);
        options.progress = [&line](std::size_t files, std::uint64_t bytes) { line.Show(files, bytes); };
        packed = vt4::bundle::PackBundle(sources, output, options, result, error);
    }
    if (!packed) {
        vt4::LogError(L"error: %hs\n", error.c_str());
        return 1;
    }
    for (const auto& part : result.parts) vt4::LogPrint(L"%ls\n", part.wstring().c_str());
    vt4::LogPrint(L"%zu files (%u LZMS, %u stored, %u copies), %llu MB packed into %llu MB in %zu part(s)\n",
                  sources.size(), result.compressed, result.stored, result.copies,
                  static_cast<unsigned long long>(result.unpackedBytes >> 20),
                  static_cast<unsigned long long>(result.packedBytes >> 20), result.parts.size());
    return 0;
}

int Verify(const std::vector<std::wstring>& args) {
    std::vector<std::wstring> inputs(args.begin() + 2, args.end());
    if (inputs.empty()) return Usage(L"verify needs part files or a folder");
    std::vector<std::wstring> problems;
    {
        ProgressLine line(0);
        vt4::bundle::VerifyBundle(inputs, problems,
                                  [&line](std::size_t entries, std::uint64_t bytes) { line.Show(entries, bytes); });
    }
    for (const std::wstring& problem : problems) vt4::LogError(L"%ls\n", problem.c_str());
    if (!problems.empty()) return 1;
    vt4::LogPrint(L"The bundle is complete and every entry is intact.\n");
    return 0;
}

}  // namespace

int ConsoleMain(const std::vector<std::wstring>& args) {
    if (args.size() >= 2 && (args[1] == L"--help" || args[1] == L"-h")) {
        vt4::LogPrint(kHelp, vt4::ToolVersion, vt4::platform::DisplayPath(L"vt4patch-hd-textures\\").c_str(),
                      vt4::platform::DisplayPath(L"vt4patch-hd-normals\\").c_str());
        return 0;
    }
    if (args.size() >= 2 && args[1] == L"--version") {
        vt4::LogPrint(L"vt4bundle %ls\n", vt4::ToolVersion);
        return 0;
    }
    if (args.size() < 2) return Usage(L"missing command");
    if (args[1] == L"create") return Create(args);
    if (args[1] == L"verify") return Verify(args);
    return Usage(L"unknown command " + args[1]);
}
