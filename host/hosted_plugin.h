#pragma once
// A plug-in DLL loaded the way the installer engine loads it: identified
// through GetPluginInfo, then driven through its event callback.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/host_boundary.h"
#include "host/message_box_capture.h"
#include "host/reference_host.h"

namespace pxhost {

// Why a plug-in could not be hosted, in one line that names what is wrong.
class HostingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reference host claims the oldest version a plug-in must accept.
inline constexpr std::uint32_t kHostVersion = pxps::kMinimumHostVersion;

class HostedPlugin {
 public:
  struct Options {
    std::uint32_t hostVersion = kHostVersion;
    bool showRealBoxes = false;
  };

  // Loads the DLL, captures its message boxes and asks for its information
  // record. Throws HostingError when the file is no loadable DLL, has no
  // GetPluginInfo, or refuses the host version.
  explicit HostedPlugin(const std::string& dllPath)
      : HostedPlugin(dllPath, Options{}) {}
  HostedPlugin(const std::string& dllPath, const Options& options);
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  HMODULE module() const { return module_.get(); }
  const pxps::PluginInfo& info() const { return *info_; }

  std::uint32_t sendEvent(std::uint32_t event, void* hostRecord = nullptr,
                          std::uint32_t second = 0, std::uint32_t fourth = 0);
  std::uint32_t start(ReferenceHost& host) {
    return sendEvent(pxps::kStartEvent, &host.record());
  }
  std::uint32_t run() { return sendEvent(pxps::kRunEvent); }
  std::uint32_t end() { return sendEvent(pxps::kEndEvent); }

  const std::vector<CapturedBox>& boxes() const { return boxes_->boxes(); }
  void clearBoxes() { boxes_->clear(); }
  void whileBoxOpen(MessageBoxCapture::WhileOpen action) {
    boxes_->whileOpen(std::move(action));
  }

 private:
  struct ModuleUnloader {
    void operator()(HMODULE module) const { FreeLibrary(module); }
  };
  // Declared first, so the DLL is unloaded only after the redirections into
  // it are undone.
  std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleUnloader> module_;
  std::unique_ptr<MessageBoxCapture> boxes_;
  std::unique_ptr<pxps::PluginInfo> info_;
};

}  // namespace pxhost
