// The install record: whatever the file holds reads without harm, and what
// was read, written back and read again gives the same keys and values.
#include <cstdint>
#include <string>

#include "core/install_record.h"
#include "core/text.h"
#include "fuzz_support.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string name = WideToUtf8(InstallRecordName);
    fuzz::ClearScratch();
    fuzz::WriteScratchFile(name, std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring path = fuzz::ScratchPath(name);

    InstallRecord read;
    VT4_FUZZ_REQUIRE(ReadInstallRecord(path, read));

    const std::wstring copyPath = fuzz::ScratchPath("copy.ini");
    fuzz::WriteScratchFile("copy.ini", InstallRecordText(read));
    InstallRecord again;
    VT4_FUZZ_REQUIRE(ReadInstallRecord(copyPath, again));
    VT4_FUZZ_REQUIRE(again == read);

    // A record the program wrote is written again byte for byte.
    std::string first, second;
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("copy.ini", first));
    fuzz::WriteScratchFile("copy.ini", InstallRecordText(again));
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("copy.ini", second));
    VT4_FUZZ_REQUIRE(first == second);
    ReadRecordSwitch(fuzz::ScratchPath(""), "hd_movies");
    return 0;
}
