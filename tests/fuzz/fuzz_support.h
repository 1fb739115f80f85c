// What every fuzz target shares: a scratch folder of its own for the files a
// parser reads and writes, a silent run log, the input cut into fields, and
// properties that abort when they fail, so that libFuzzer reports them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt4::fuzz {

// The process's own folder below the system's temporary folder, made on first
// use and removed when the process ends. Names below it are UTF-8 with '/'.
std::string ScratchRoot();
std::wstring ScratchPath(const std::string& relative);
// Empties the scratch folder: every input starts from nothing.
void ClearScratch();
// Writes a file below the scratch folder, making its folders.
void WriteScratchFile(const std::string& relative, const std::string& bytes);
// False when the file is missing.
bool ReadScratchFile(const std::string& relative, std::string& bytes);
// Every file below `relative` (a folder of the scratch folder) and its bytes,
// by path relative to that folder.
std::vector<std::pair<std::string, std::string>> ScratchFiles(const std::string& relative);

// Drops everything the run log would print.
void SilenceRunLog();

// Reads an input front to back; past its end every field is empty or zero.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte();
    std::uint32_t Number(int bytes);  // little-endian, 1 to 4 bytes
    // The bytes up to the next LF (which is consumed), or the rest.
    std::string Line();
    // A 16-bit little-endian length, then that many bytes (or the rest).
    std::string Block();
    std::string Rest();

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The lines of `text` split at LF, each without the CRs at its end.
std::vector<std::string> LinesOf(const std::string& text);

// Whether `needles` appear in `haystack` in the same order (not necessarily
// next to each other).
bool IsSubsequence(const std::vector<std::string>& needles, const std::vector<std::string>& haystack);

[[noreturn]] void PropertyFailed(const char* file, int line, const char* what);

// `text` between double quotes, its quotes and backslashes escaped, as Steam
// writes a value in its text files (libraryfolders.vdf, appmanifest_<id>.acf).
std::string VdfQuoted(const std::string& text);

}  // namespace vt4::fuzz

#define VT4_FUZZ_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : ::vt4::fuzz::PropertyFailed(__FILE__, __LINE__, #condition))
