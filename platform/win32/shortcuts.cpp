// Shortcuts through the shell's link object (IShellLinkW + IPersistFile). The
// calling thread has COM initialised.
#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

#include "platform/common/backend.h"
#include "platform/shortcuts.h"

namespace vt4::platform {
namespace {

// A shell link object holding `fields`; null when it cannot be created. Each
// setter only stores its value: a bad value shows when the link is saved.
IShellLinkW* NewShellLink(const ShortcutFields& fields) {
    IShellLinkW* link = nullptr;
    const HRESULT created = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                             reinterpret_cast<void**>(&link));
    if (FAILED(created) || link == nullptr) return nullptr;
    link->SetPath(fields.target.c_str());
    link->SetArguments(fields.arguments.c_str());
    link->SetWorkingDirectory(fields.workingDirectory.c_str());
    link->SetIconLocation(fields.iconPath.c_str(), fields.iconIndex);
    link->SetDescription(fields.description.c_str());
    return link;
}

}  // namespace

ShortcutError Backend::WriteShortcut(const std::wstring& path, const ShortcutFields& fields) {
    IShellLinkW* link = NewShellLink(fields);
    if (link == nullptr) return ShortcutError::CreateObject;

    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || file == nullptr) {
        link->Release();
        return ShortcutError::Save;
    }
    const HRESULT saved = file->Save(path.c_str(), TRUE);
    file->Release();
    link->Release();
    return SUCCEEDED(saved) ? ShortcutError::None : ShortcutError::Save;
}

ShortcutError ShortcutBytes(const std::wstring&, const ShortcutFields& fields, std::vector<unsigned char>& bytes) {
    bytes.clear();
    IShellLinkW* link = NewShellLink(fields);
    if (link == nullptr) return ShortcutError::CreateObject;

    // The link object saves itself into a stream in memory, the bytes
    // IPersistFile would have written to its file.
    IPersistStream* persist = nullptr;
    IStream* stream = nullptr;
    bool saved = SUCCEEDED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) &&
                 persist != nullptr && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
                 SUCCEEDED(persist->Save(stream, TRUE));
    HGLOBAL memory = nullptr;
    if (saved && SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
        STATSTG stat{};
        const void* data = nullptr;
        saved = SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && (data = GlobalLock(memory)) != nullptr;
        if (saved) {
            const auto* first = static_cast<const unsigned char*>(data);
            bytes.assign(first, first + stat.cbSize.QuadPart);
            GlobalUnlock(memory);
        }
    } else {
        saved = false;
    }
    if (stream) stream->Release();
    if (persist) persist->Release();
    link->Release();
    return saved && !bytes.empty() ? ShortcutError::None : ShortcutError::Save;
}

bool ComInitialize() {
    // S_FALSE (already initialised on this thread) also needs its
    // CoUninitialize; a thread in another apartment gets false.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void ComUninitialize() { CoUninitialize(); }

}  // namespace vt4::platform
