// The YAML settings of Lutris and Bottles that say where their prefixes lie.
// Only the few plain "key: value" lines needed are read; nothing else of YAML.
#pragma once

#include <string>
#include <string_view>

namespace vt4 {

// The "prefix" of the "game" section of a Lutris game file
// (~/.config/lutris/games/<game>.yml); empty when it names none.
std::wstring LutrisGamePrefix(std::string_view yml);

// The "custom_bottles_path" of Bottles' data.yml: the folder that holds the
// bottles besides the default one; empty when none is set.
std::wstring BottlesCustomPath(std::string_view yml);

}  // namespace vt4
