// Checks the setup window's controls against the layout at a given dpi.
#pragma once

#include "tests/window/window_driver.h"

namespace vt4::window_test {

// Every child control in creation order: class, id, style, text (for the
// texts that do not change) and position and size scaled to `dpi`; the client
// area's size, and the window centred on the screen.
void ExpectLayout(const SetupWindow& setup, int dpi);

}  // namespace vt4::window_test
