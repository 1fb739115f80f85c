#include <clocale>

#include "platform/entry.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    std::vector<std::wstring> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) args.push_back(vt4::platform::Utf8ToWide(argv[i]));
    return ConsoleMain(args);
}
