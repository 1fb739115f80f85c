// The hook's configuration vt4hook.ini.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

// The integer value of [section] key in the folder's vt4hook.ini; -1 when the
// file or the key is missing.
int ReadHookSetting(const std::wstring& gameDir, const std::wstring& section, const std::wstring& key);

// Sets [section] key=value in `text` (CR LF text), adding the key or the
// section when missing. Section and key compare case-sensitively.
void SetIniValue(std::string& text, const std::string& section, const std::string& key, const std::string& value);

struct HookConfig {
    std::string text;
    bool vt5Controls = false;
    bool trackPointer = false;
    bool fullCompany = false;
};

// True when the folder's vt4hook.ini opens with the first line of the
// template: the patch wrote it, whatever the game saved into it since.
bool IsPatchHookConfig(const std::wstring& gameDir, const std::string& templateText);

// True when the folder's vt4hook.ini is, byte for byte, a configuration an
// install run writes: BuildHookConfig of the template with the file's own
// switches, carried settings and decay, which also covers the values the game
// saves into it. Only such a file provably is the patch's when no install
// record says so.
bool IsHookConfigAsWritten(const std::wstring& gameDir, const std::string& templateText);

// The template with the component choices and the user's carried-over
// settings of the existing vt4hook.ini applied.
HookConfig BuildHookConfig(const std::wstring& gameDir, const std::string& templateText, bool vt5Controls,
                           bool fullCompany, bool texturesOn);

}  // namespace vt4
