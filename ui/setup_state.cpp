#include "ui/setup_state.h"

namespace vt4::ui {

SetupWindowState Setup;

bool IsTicked(HWND checkbox) { return SendMessageW(checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetTicked(HWND checkbox, bool ticked) {
    SendMessageW(checkbox, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace vt4::ui
