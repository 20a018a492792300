/*
 * Brings a plug-in DLL up in a fixed order and throws HostingError at the first step that fails.
 * The path is converted and the file's headers are checked before the loader sees it; then
 * GetPluginInfo is looked up, message boxes are redirected, and the plug-in fills the record that
 * info_ keeps. A finished object therefore holds a non-null event callback, which is what
 * sendEvent relies on. Errors quote the path as the caller gave it, not the converted one.
 */
#include "host/hosted_plugin.h"

#include <cstdio>
#include <cstring>

#include "host/dll_file_check.h"
#include "host/proc_address.h"
#include "host/windows_path.h"

namespace pxhost {
namespace {

// The system's own words for an error, without the line end it adds.
std::string systemText(DWORD error) {
  char text[512] = {};
  // Inserts are ignored because no arguments are passed for a message that holds %1. On failure
  // the length is 0, so the result is empty and loadFailureText falls back to the bare code.
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, text, sizeof text, nullptr);
  std::string words(text, length);
  // The full stop goes too, since the caller puts the code in brackets after the words.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' ||
                            words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

// The loader's reasons that remain once the file's headers have passed, in
// words that say what to look at; the code is kept for a search.
std::string loadFailureText(DWORD error) {
  const std::string code = "Windows error " + std::to_string(error);
  switch (error) {
    case ERROR_MOD_NOT_FOUND:
      return "a DLL it needs cannot be found (" + code + ")";
    case ERROR_PROC_NOT_FOUND:
      return "a DLL it needs lacks a function it imports (" + code + ")";
    case ERROR_DLL_INIT_FAILED:
      return "its load entry point reported failure (" + code + ")";
    case ERROR_BAD_EXE_FORMAT:
      return "its headers are sound but the image is damaged or truncated, "
             "so Windows cannot map it (" +
             code + ")";
    case ERROR_ACCESS_DENIED:
      return "access to the file is denied (" + code + ")";
    default: {
      const std::string words = systemText(error);
      return words.empty() ? code : words + " (" + code + ")";
    }
  }
}

}  // namespace

HostedPlugin::HostedPlugin(const std::string& dllPath, const Options& options) {
  const std::string path = windowsPathFor(dllPath);
  if (const auto fault = whyNotA32BitDll(path)) {
    throw HostingError(dllPath + ": " + *fault);
  }
  // No error dialogs from the loader: a bad file is reported, not shown.
  const UINT oldMode =
      SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  module_.reset(LoadLibraryExA(path.c_str(), nullptr, 0));
  // The error mode belongs to the whole process, so it is put back before anything here can throw.
  SetErrorMode(oldMode);
  if (!module_) {
    throw HostingError(
        dllPath + ": cannot be loaded: " + loadFailureText(GetLastError()));
  }
  const auto getPluginInfo =
      procAddress<pxps::GetPluginInfoFunction>(module(), "GetPluginInfo");
  if (!getPluginInfo) {
    throw HostingError(dllPath + ": has no export named GetPluginInfo");
  }
  // Must come before the first call into the plug-in, so that a box GetPluginInfo shows is
  // captured too.
  boxes_ = std::make_unique<MessageBoxCapture>(module(), options.showRealBoxes);
  info_ = std::make_unique<pxps::PluginInfo>();
  // Zeroed so that a callback the plug-in never sets reads as null, which is how a refusal is
  // recognised below.
  std::memset(info_.get(), 0, sizeof *info_);
  info_->hostVersion = options.hostVersion;
  getPluginInfo(info_.get());
  if (!info_->eventsHandler) {
    char version[16];
    std::snprintf(version, sizeof version, "0x%X", options.hostVersion);
    throw HostingError(dllPath + ": refused host version " + version +
                       " (GetPluginInfo gave no event callback)");
  }
}

HostedPlugin::~HostedPlugin() = default;

std::uint32_t HostedPlugin::sendEvent(std::uint32_t event, void* hostRecord,
                                      std::uint32_t second,
                                      std::uint32_t fourth) {
  // The callback takes second ahead of hostRecord; sendEvent orders them otherwise so that the
  // record can be given alone.
  return info_->eventsHandler(event, second, hostRecord, fourth);
}

}  // namespace pxhost
