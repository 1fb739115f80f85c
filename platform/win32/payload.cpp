// The payload embedded as RCDATA resources of the program's own image.
#include <windows.h>

#include "platform/common/backend.h"
#include "platform/payload.h"

namespace vt4::platform {

bool Backend::FindPayload(int id, const unsigned char*& data, std::size_t& size) {
    const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!resource) return false;
    const DWORD length = SizeofResource(nullptr, resource);
    const HGLOBAL loaded = LoadResource(nullptr, resource);
    if (!loaded) return false;
    const void* locked = LockResource(loaded);
    if (!locked) return false;
    // Resource memory belongs to the loaded image and is never freed.
    data = static_cast<const unsigned char*>(locked);
    size = length;
    return true;
}

}  // namespace vt4::platform
