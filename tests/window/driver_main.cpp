// The window test driver: drives the setup program of this build under Wine.
//   vt4windowtests --setup=<exe> --console=<exe> --stand-in=<exe> --work=<folder>
//                  [--planted=<dll> --probe=<exe>] [--shots=<folder>] [--cabinet=<dll>] [gtest options]
// Paths may be Unix paths; they are reached through Wine's Z: drive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/window/window_driver.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    using vt4::window_test::FromHostPath;
    vt4::window_test::DriverPaths& paths = vt4::window_test::Paths;
    const struct {
        const char* name;
        std::wstring* value;
    } options[] = {{"--setup=", &paths.setup},     {"--console=", &paths.console}, {"--stand-in=", &paths.standIn},
                   {"--planted=", &paths.planted}, {"--probe=", &paths.probe},     {"--work=", &paths.work},
                   {"--shots=", &paths.shots},     {"--cabinet=", &paths.cabinet}};
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (const auto& option : options) {
            const std::size_t length = std::strlen(option.name);
            if (std::strncmp(argv[i], option.name, length) == 0) {
                *option.value = FromHostPath(argv[i] + length);
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "vt4windowtests: unknown argument %s\n", argv[i]);
            return 64;
        }
    }
    if (paths.setup.empty() || paths.console.empty() || paths.standIn.empty() || paths.work.empty()) {
        std::fprintf(stderr, "vt4windowtests: --setup, --console, --stand-in and --work are needed\n");
        return 64;
    }
    // Positions are checked in the setup window's own pixels.
    SetProcessDPIAware();
    vt4::window_test::SetLogPixels(96);
    vt4::window_test::LinkFallbackFont();
    return RUN_ALL_TESTS();
}
