// The current user's registry through the registry functions.
#include <windows.h>

#include "platform/registry.h"

namespace vt4::platform {
namespace {

// Closes the key when it goes.
class Key {
public:
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

bool UserRegistryKeyExists(const std::wstring& key) {
    Key k;
    return RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, k.out()) == ERROR_SUCCESS;
}

RegistryRead ReadUserRegistryValue(const std::wstring& key, const std::wstring& name, RegistryValue& value) {
    Key k;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, k.out());
    if (opened == ERROR_FILE_NOT_FOUND) return RegistryRead::Missing;
    if (opened != ERROR_SUCCESS) return RegistryRead::Failed;
    DWORD type = 0, size = 0;
    LONG read = RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (read == ERROR_FILE_NOT_FOUND) return RegistryRead::Missing;
    if (read != ERROR_SUCCESS) return RegistryRead::Failed;
    std::vector<unsigned char> data(size);
    read = RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &size);
    if (read != ERROR_SUCCESS) return RegistryRead::Failed;
    data.resize(size);
    value.type = type;
    value.data = std::move(data);
    return RegistryRead::Found;
}

bool WriteUserRegistryValue(const std::wstring& key, const std::wstring& name, const RegistryValue& value) {
    Key k;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        k.out(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(k.get(), name.c_str(), 0, value.type, value.data.data(),
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

bool DeleteUserRegistryValue(const std::wstring& key, const std::wstring& name) {
    Key k;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, k.out());
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    const LONG deleted = RegDeleteValueW(k.get(), name.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool DeleteUserRegistryKeyIfEmpty(const std::wstring& key) {
    DWORD subkeys = 0, values = 0;
    {
        Key k;
        const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, k.out());
        if (opened == ERROR_FILE_NOT_FOUND) return true;
        if (opened != ERROR_SUCCESS) return false;
        if (RegQueryInfoKeyW(k.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS)
            return false;
    }
    if (subkeys != 0 || values != 0) return false;
    return RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str()) == ERROR_SUCCESS;
}

}  // namespace vt4::platform
