// Every mutating operation of the runs that install, replace and remove
// texture bundles fails in turn: a failed install leaves the folder as it was
// (an older bundle installed and listed, the user's own files untouched), a
// switch-off removal may only have removed textures, and an uninstall goes on
// and loses nothing.
#include <gtest/gtest.h>

#include "install/install_run.h"
#include "tests/support/bundle_support.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::SweptRun;
using test::TempDir;

Components Textures(bool on) {
    Components components;
    components.hdTextures = on;
    return components;
}

// A second bundle: one file dropped, one changed, one added.
std::vector<test::TextureFile> NewerTextures() {
    std::vector<test::TextureFile> files = test::SampleTextures(1);
    files.erase(files.begin() + 1);
    files[0].content = test::TextureBytes(77, 60000);
    files.push_back({"vt4patch-hd-normals/terrain/sand_n.dds", test::TextureBytes(78, 9000)});
    return files;
}

TEST(TextureFaults, EveryOperationOfEveryTextureRunFailsInTurn) {
    // Two parts with stored, LZMS (where the bundle writer can compress) and
    // copy entries; a newer bundle of one part.
    TempDir bundle, newer;
    ASSERT_EQ(test::MakeBundle(bundle.path(), test::SampleTextures(1),
                               {"3.0.0", 0x21, test::CanCompress() ? 60000u : 80000u, true})
                  .size(),
              2u);
    test::MakeBundle(newer.path(), NewerTextures(), {"3.0.0", 0x22, 0, true});
    const std::wstring first = bundle.path();
    auto installed = [first](const std::wstring& folder) {
        ASSERT_EQ(RunInstall(folder, Textures(true), test::Unasked(first)), RunResult::Success);
    };
    auto installedAndUsersOwn = [installed](const std::wstring& folder) {
        installed(folder);
        // A file of the user's own where the newer bundle puts one.
        test::WriteText(folder + L"/vt4patch-hd-normals/terrain/sand_n.dds", "the user's own");
    };
    auto usersOwnTexture = [](const std::wstring& folder) {
        test::WriteText(folder + L"/vt4patch-hd-textures/terrain/sand.dds", "the user's own");
    };

    const test::Scenario scenarios[] = {
        {"first install with textures", usersOwnTexture, Textures(true), {}, test::Injection::Fail, first},
        {"replacement by a newer bundle",
         installedAndUsersOwn,
         Textures(true),
         {},
         test::Injection::Fail,
         newer.path()},
        {"textures switched off", installedAndUsersOwn, Textures(false), {}, test::Injection::Fail, first},
        {"uninstall with textures", installed, Components{}, {}, test::Injection::Fail, first, SweptRun::Uninstall},
        {"first install with textures, allocation failure",
         usersOwnTexture,
         Textures(true),
         {},
         test::Injection::Throw,
         first},
    };
    for (const test::Scenario& scenario : scenarios) test::RunEveryFailurePoint(scenario);
}

}  // namespace
}  // namespace vt4
