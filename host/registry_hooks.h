#pragma once
// Watches a module's registry reads: its imports of the four registry
// functions it reads with (the wide-character ones) are redirected to versions
// that log each call, count the keys it opens and closes, and can answer a call
// with a failure instead.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/active_hooks.h"
#include "host/import_redirect.h"
#include "host/registry_view.h"

namespace pxhost {

enum class RegistryFunction { kOpenKey, kEnumKey, kQueryValue, kCloseKey };

const char* nameOf(RegistryFunction function);

struct RegistryCall {
  RegistryFunction function;
  // Texts in the ANSI code page, as the host shows them.
  std::string keyPath;   // the key the call was made on, as a path
  std::string argument;  // the sub-key opened, the value queried, the index
  LONG result = ERROR_SUCCESS;
  std::string data{};  // the sub-key name enumerated, or the value's text
  DWORD dataSize = 0;  // size answered by an enumeration or a query
  // Buffer size the caller offered an enumeration (characters) or a query
  // (bytes), as it was when the call arrived.
  DWORD sizeGiven = 0;
  REGSAM access = 0;  // the access an open asked for
  // For a call on HKLM or a key below it: the view the call reached.
  std::optional<RegistryView> view{};
};

class RegistryHooks {
 public:
  explicit RegistryHooks(HMODULE module);
  RegistryHooks(const RegistryHooks&) = delete;
  RegistryHooks& operator=(const RegistryHooks&) = delete;

  // Asked before every call is made; a code returned is the call's answer
  // and the real function is not called.
  using Injector = std::function<std::optional<LONG>(const RegistryCall&)>;
  void setInjector(Injector injector) { injector_ = std::move(injector); }

  // Keep the per-call log (off, only counting, for long runs).
  void setLogging(bool on) { logging_ = on; }
  const std::vector<RegistryCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  std::uint64_t count(RegistryFunction function) const;
  void resetCounts();
  // Keys opened through the module and not yet closed.
  std::size_t openKeys() const { return openKeys_.size(); }

 private:
  static LONG WINAPI hookedOpenKey(HKEY parent, LPCWSTR subKey, DWORD options,
                                   REGSAM access, PHKEY result);
  static LONG WINAPI hookedEnumKey(HKEY key, DWORD index, LPWSTR name,
                                   LPDWORD nameSize, LPDWORD reserved,
                                   LPWSTR className, LPDWORD classSize,
                                   PFILETIME lastWrite);
  static LONG WINAPI hookedQueryValue(HKEY key, LPCWSTR valueName,
                                      LPDWORD reserved, LPDWORD type,
                                      LPBYTE data, LPDWORD dataSize);
  static LONG WINAPI hookedCloseKey(HKEY key);

  // A key as the log shows it: its path and, below HKLM, its view.
  struct KnownKey {
    std::string path;
    std::optional<RegistryView> view;
  };
  KnownKey knownKey(HKEY key) const;
  RegistryCall callOn(RegistryFunction function, HKEY key,
                      std::string argument) const;
  std::optional<LONG> injected(const RegistryCall& call) const;
  void record(RegistryCall call);
  template <class Real>
  LONG handle(RegistryCall call, Real&& real);

  ActiveHooks<RegistryHooks> active_{this};
  Injector injector_;
  bool logging_ = true;
  std::vector<RegistryCall> calls_;
  std::uint64_t counts_[4] = {};
  bool windows64_ = runsOn64BitWindows();
  std::map<HKEY, KnownKey> openKeys_;
  // Last, so the redirections are undone before anything they use goes.
  std::unique_ptr<ImportRedirect> openKey_, enumKey_, queryValue_, closeKey_;
};

}  // namespace pxhost
