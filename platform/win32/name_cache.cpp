#include "platform/name_cache.h"

namespace vt4::platform {

FolderNameCache::FolderNameCache() = default;
FolderNameCache::~FolderNameCache() = default;

}  // namespace vt4::platform
