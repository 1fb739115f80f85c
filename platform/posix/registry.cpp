// The native build has no registry of its own.
#include "platform/registry.h"

namespace vt4::platform {

bool UserRegistryKeyExists(const std::wstring&) { return false; }
RegistryRead ReadUserRegistryValue(const std::wstring&, const std::wstring&, RegistryValue&) {
    return RegistryRead::Failed;
}
bool WriteUserRegistryValue(const std::wstring&, const std::wstring&, const RegistryValue&) { return false; }
bool DeleteUserRegistryValue(const std::wstring&, const std::wstring&) { return false; }
bool DeleteUserRegistryKeyIfEmpty(const std::wstring&) { return false; }

}  // namespace vt4::platform
