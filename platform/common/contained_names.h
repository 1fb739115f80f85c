// The names of a contained path, split and checked the same way by both backends.
#pragma once

#include <string>
#include <vector>

namespace vt4::platform::contained {

// The names of `relative` between its separators ('\' or '/'); false when it
// is empty, absolute, holds a colon, a control character, or an empty, "." or
// ".." name.
bool SplitNames(const std::wstring& relative, std::vector<std::wstring>& names);

// `folder` joined with `name` by one backslash, unless the folder is empty or
// ends with a separator.
std::wstring Join(const std::wstring& folder, const std::wstring& name);

}  // namespace vt4::platform::contained
