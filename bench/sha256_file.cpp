// Prints the SHA-256 of each file the way sha256sum does, through the
// program's own streaming file digest.
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/runlog.h"
#include "platform/entry.h"

int ConsoleMain(const std::vector<std::wstring>& args) {
    int status = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string digest;
        if (vt4::Sha256File(args[i], digest)) {
            vt4::LogPrint(L"%hs  %ls\n", digest.c_str(), args[i].c_str());
        } else {
            vt4::LogError(L"error: could not hash %ls\n", args[i].c_str());
            status = 1;
        }
    }
    return status;
}
