// The main window's controls: what they are, where they sit, and their texts.
#pragma once

#include <string>

namespace vt4::ui {

// The client area in units of 96 dpi.
inline constexpr int ClientWidthUnits = 612;
inline constexpr int ClientHeightUnits = 750;

// A length in units of 96 dpi on a screen of `dpi`, rounded.
int ScaleToDpi(int units, int dpi);

// Creates every control of the main window once, with the start-up folder and
// choices; the status line, the Install caption and the enabled states are
// left to the first state refresh.
void BuildControls(const std::wstring& folder, bool vt5Controls, bool fullCompany, bool hdMovies, bool hdTextures);

}  // namespace vt4::ui
