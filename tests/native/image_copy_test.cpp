// Payload bytes written to a file next to the program are copied by the kernel
// from the executable; the file must hold exactly the resource's bytes.
#include <gtest/gtest.h>

#include "core/payload.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

TEST(ImageCopy, PayloadWrittenBesideTheProgramHasTheResourceBytes) {
    // Beside the program, so that source and target share a file system.
    const std::wstring folder = platform::ModuleDirectory() + L"/image-copy-test";
    platform::MakeDirectory(folder);
    for (int id : {1000, static_cast<int>(PayloadDinput)}) {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(PayloadView(id, data, size));
        const std::wstring target = folder + L"/out.bin";
        ASSERT_TRUE(platform::WriteWholeFile(target, data, size));
        EXPECT_EQ(test::ReadBytes(target), test::Bytes(data, data + size)) << id;
        // A part of a resource, starting inside it, copies just as well.
        ASSERT_TRUE(platform::WriteWholeFile(target, data + 7, size / 3));
        EXPECT_EQ(test::ReadBytes(target), test::Bytes(data + 7, data + 7 + size / 3)) << id;
        platform::RemoveFile(target);
    }
    platform::RemoveEmptyDirectory(folder);
}

}  // namespace
}  // namespace vt4
