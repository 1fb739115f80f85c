#include "tests/window/layout_check.h"

#include <gtest/gtest.h>

#include "tests/window/expected.h"

namespace vt4::window_test {
namespace {

int Scale(int units, int dpi) { return MulDiv(units, dpi, 96); }

BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
    auto* children = reinterpret_cast<std::vector<HWND>*>(parameter);
    if (GetParent(child) == GetAncestor(child, GA_PARENT)) children->push_back(child);
    return TRUE;
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool Dynamic(int id) { return id == Folder || id == Status || id == Log || id == Install; }

}  // namespace

void ExpectLayout(const SetupWindow& setup, int dpi) {
    HWND main = setup.window();
    RECT client = {};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, Scale(612, dpi));
    EXPECT_EQ(client.bottom, Scale(750, dpi));

    RECT frame = {};
    GetWindowRect(main, &frame);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
    EXPECT_EQ(TextOf(main), L"Vanteon 4 Hirelings Modernization Patch");
    const LONG style = GetWindowLongW(main, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);

    // Children in Z order, which is creation order and so the Tab order.
    std::vector<HWND> children;
    EnumChildWindows(main, CollectChild, reinterpret_cast<LPARAM>(&children));
    const std::vector<ExpectedControl> expected = ExpectedLayout();
    ASSERT_EQ(children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExpectedControl& want = expected[i];
        HWND child = children[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " (id " + std::to_string(want.id) + ")");
        EXPECT_EQ(_wcsicmp(ClassName(child).c_str(), want.className), 0) << Utf8(ClassName(child));
        EXPECT_EQ(GetDlgCtrlID(child), want.id);
        const DWORD childStyle = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        EXPECT_EQ(childStyle & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
        // An edit control takes WS_BORDER off its window style and draws the
        // border itself.
        const DWORD checked =
            _wcsicmp(want.className, L"Edit") == 0 ? kCheckedStyleBits & ~WS_BORDER : kCheckedStyleBits;
        EXPECT_EQ(childStyle & checked, want.style & checked) << std::hex << childStyle;
        if (!Dynamic(want.id)) {
            EXPECT_EQ(Utf8(TextOf(child)), Utf8(want.text));
        }
        RECT box = {};
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, Scale(want.x, dpi));
        EXPECT_EQ(box.top, Scale(want.y, dpi));
        EXPECT_EQ(box.right - box.left, Scale(want.width, dpi));
        EXPECT_EQ(box.bottom - box.top, Scale(want.height, dpi));
    }
}

}  // namespace vt4::window_test
