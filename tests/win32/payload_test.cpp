// The payload as RCDATA resources of the test program's own image (the same
// resource script as the setup program's).
#include <gtest/gtest.h>

#include "tests/support/fault_table.h"
#include "platform/payload.h"
#include "platform/whole_files.h"
#include "tools/sample/sample_release.h"

namespace vt4 {
namespace {

using platform::Bytes;

Bytes View(int id) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!platform::FindPayload(id, data, size)) return Bytes{'m', 'i', 's', 's', 'i', 'n', 'g'};
    return Bytes(data, data + size);
}

class Resources : public testing::Test {
protected:
    void TearDown() override { test::fault::Reset(); }
};

TEST_F(Resources, ProxyDllsAreFoundWithTheirSizesAndBytes) {
    const Bytes dinput = View(101);
    EXPECT_EQ(dinput.size(), sample::DinputSize);
    EXPECT_EQ(dinput, sample::ProxyDll("dinput.dll", sample::DinputSize));
    const Bytes ddraw = View(105);
    EXPECT_EQ(ddraw.size(), sample::DdrawSize);
    EXPECT_EQ(ddraw, sample::ProxyDll("ddraw.dll", sample::DdrawSize));
}

TEST_F(Resources, TheViewIsTheSameMemoryEveryTime) {
    const unsigned char* first = nullptr;
    const unsigned char* second = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(platform::FindPayload(1000, first, size));
    EXPECT_GT(size, 0u);
    ASSERT_TRUE(platform::FindPayload(1000, second, size));
    EXPECT_EQ(first, second);
}

TEST_F(Resources, OnlyPresentRcdataIdsAreFound) {
    // 1 is the application manifest: a resource, but not of type RCDATA.
    for (const int id : {0, 1, 100, 107, 999, 1021, 65535}) {
        SCOPED_TRACE(id);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(this);
        std::size_t size = 12345;
        EXPECT_FALSE(platform::FindPayload(id, data, size));
        EXPECT_EQ(data, reinterpret_cast<const unsigned char*>(this));
        EXPECT_EQ(size, 12345u);
    }
}

TEST_F(Resources, HiddenPayloadIsMissingUntilReset) {
    test::fault::HidePayload(105);
    EXPECT_EQ(View(105), (Bytes{'m', 'i', 's', 's', 'i', 'n', 'g'}));
    EXPECT_EQ(View(101).size(), sample::DinputSize);
    test::fault::Reset();
    EXPECT_EQ(View(105).size(), sample::DdrawSize);
}

}  // namespace
}  // namespace vt4
