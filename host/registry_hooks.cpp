#include "host/registry_hooks.h"

#include <algorithm>

#include "host/code_page.h"

namespace pxhost {
namespace {

std::string rootName(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return "HKLM";
  if (key == HKEY_CURRENT_USER) return "HKCU";
  if (key == HKEY_CLASSES_ROOT) return "HKCR";
  if (key == HKEY_USERS) return "HKU";
  return "";
}

// Registry data shown as text: UTF-16 up to its first NUL, never past its
// size.
std::string dataText(const BYTE* data, DWORD size) {
  if (!data) return "";
  const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
  const wchar_t* end = text + size / sizeof(wchar_t);
  return shownInAnsi(
      std::wstring_view(text, std::find(text, end, L'\0') - text));
}

std::string shownName(LPCWSTR name) { return name ? shownInAnsi(name) : ""; }

}  // namespace

const char* nameOf(RegistryFunction function) {
  switch (function) {
    case RegistryFunction::kOpenKey:
      return "RegOpenKeyExW";
    case RegistryFunction::kEnumKey:
      return "RegEnumKeyExW";
    case RegistryFunction::kQueryValue:
      return "RegQueryValueExW";
    case RegistryFunction::kCloseKey:
      return "RegCloseKey";
  }
  return "?";
}

RegistryHooks::RegistryHooks(HMODULE module) {
  const auto redirect = [module](const char* name, auto* replacement) {
    return std::make_unique<ImportRedirect>(
        module, "advapi32.dll", name, reinterpret_cast<void*>(replacement));
  };
  openKey_ = redirect("RegOpenKeyExW", &hookedOpenKey);
  enumKey_ = redirect("RegEnumKeyExW", &hookedEnumKey);
  queryValue_ = redirect("RegQueryValueExW", &hookedQueryValue);
  closeKey_ = redirect("RegCloseKey", &hookedCloseKey);
}

std::uint64_t RegistryHooks::count(RegistryFunction function) const {
  return counts_[static_cast<int>(function)];
}

void RegistryHooks::resetCounts() {
  std::fill(std::begin(counts_), std::end(counts_), 0);
}

// HKLM itself is read in the process's own view, the 32-bit one.
RegistryHooks::KnownKey RegistryHooks::knownKey(HKEY key) const {
  const std::string root = rootName(key);
  if (key == HKEY_LOCAL_MACHINE) return {root, RegistryView::k32Bit};
  if (!root.empty()) return {root, std::nullopt};
  const auto found = openKeys_.find(key);
  if (found == openKeys_.end()) return {"(unknown key)", std::nullopt};
  return found->second;
}

RegistryCall RegistryHooks::callOn(RegistryFunction function, HKEY key,
                                   std::string argument) const {
  KnownKey known = knownKey(key);
  RegistryCall call{function, std::move(known.path), std::move(argument)};
  call.view = known.view;
  return call;
}

std::optional<LONG> RegistryHooks::injected(const RegistryCall& call) const {
  return injector_ ? injector_(call) : std::nullopt;
}

void RegistryHooks::record(RegistryCall call) {
  ++counts_[static_cast<int>(call.function)];
  if (logging_) calls_.push_back(std::move(call));
}

// Every hooked call goes the same way: the injector may answer it; otherwise
// the real function does, and real fills in what the log shows of it.
template <class Real>
LONG RegistryHooks::handle(RegistryCall call, Real&& real) {
  if (const auto code = injected(call)) {
    call.result = *code;
  } else {
    call.result = real(call);
  }
  const LONG result = call.result;
  record(std::move(call));
  return result;
}

LONG WINAPI RegistryHooks::hookedOpenKey(HKEY parent, LPCWSTR subKey,
                                         DWORD options, REGSAM access,
                                         PHKEY result) {
  RegistryHooks& hooks = ActiveHooks<RegistryHooks>::serving();
  RegistryCall call =
      hooks.callOn(RegistryFunction::kOpenKey, parent, shownName(subKey));
  call.access = access;
  if (call.view) call.view = viewOpened(*call.view, access, hooks.windows64_);
  return hooks.handle(std::move(call), [&](RegistryCall& made) {
    const LONG code = hooks.openKey_->originalAs<decltype(&RegOpenKeyExW)>()(
        parent, subKey, options, access, result);
    // An open of the empty path under a root hands back the root itself,
    // which is no key of the module's to close.
    if (code == ERROR_SUCCESS && rootName(*result).empty()) {
      hooks.openKeys_[*result] = {made.argument.empty()
                                      ? made.keyPath
                                      : made.keyPath + "\\" + made.argument,
                                  made.view};
    }
    return code;
  });
}

LONG WINAPI RegistryHooks::hookedEnumKey(HKEY key, DWORD index, LPWSTR name,
                                         LPDWORD nameSize, LPDWORD reserved,
                                         LPWSTR className, LPDWORD classSize,
                                         PFILETIME lastWrite) {
  RegistryHooks& hooks = ActiveHooks<RegistryHooks>::serving();
  RegistryCall call =
      hooks.callOn(RegistryFunction::kEnumKey, key, std::to_string(index));
  if (nameSize) call.sizeGiven = *nameSize;
  return hooks.handle(std::move(call), [&](RegistryCall& made) {
    const LONG code = hooks.enumKey_->originalAs<decltype(&RegEnumKeyExW)>()(
        key, index, name, nameSize, reserved, className, classSize, lastWrite);
    if (code == ERROR_SUCCESS && name && nameSize) {
      made.data = shownInAnsi(std::wstring_view(name, *nameSize));
      made.dataSize = *nameSize;
    }
    return code;
  });
}

LONG WINAPI RegistryHooks::hookedQueryValue(HKEY key, LPCWSTR valueName,
                                            LPDWORD reserved, LPDWORD type,
                                            LPBYTE data, LPDWORD dataSize) {
  RegistryHooks& hooks = ActiveHooks<RegistryHooks>::serving();
  RegistryCall call =
      hooks.callOn(RegistryFunction::kQueryValue, key, shownName(valueName));
  if (dataSize) call.sizeGiven = *dataSize;
  return hooks.handle(std::move(call), [&](RegistryCall& made) {
    const LONG code =
        hooks.queryValue_->originalAs<decltype(&RegQueryValueExW)>()(
            key, valueName, reserved, type, data, dataSize);
    if (dataSize) made.dataSize = *dataSize;
    if (code == ERROR_SUCCESS && dataSize) {
      made.data = dataText(data, *dataSize);
    }
    return code;
  });
}

// Closes are never failed: a key the module closes is gone either way.
LONG WINAPI RegistryHooks::hookedCloseKey(HKEY key) {
  RegistryHooks& hooks = ActiveHooks<RegistryHooks>::serving();
  RegistryCall call = hooks.callOn(RegistryFunction::kCloseKey, key, "");
  hooks.openKeys_.erase(key);
  call.result = hooks.closeKey_->originalAs<decltype(&RegCloseKey)>()(key);
  const LONG result = call.result;
  hooks.record(std::move(call));
  return result;
}

}  // namespace pxhost
