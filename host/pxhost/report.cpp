#include "host/pxhost/report.h"

#include <algorithm>
#include <cstring>

#include "candidates/editor_search.h"
#include "host/code_page.h"
#include "host/pe_image.h"
#include "host/registry_view.h"

namespace pxhost {
namespace {

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// A text field of the record: up to its NUL, never past its width, since a
// foreign plug-in may fill it to the end.
template <std::size_t Width>
std::string field(const char (&text)[Width]) {
  return std::string(text, strnlen(text, Width));
}

const char* errorName(LONG code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "ERROR_SUCCESS";
    case ERROR_FILE_NOT_FOUND:
      return "ERROR_FILE_NOT_FOUND";
    case ERROR_PATH_NOT_FOUND:
      return "ERROR_PATH_NOT_FOUND";
    case ERROR_ACCESS_DENIED:
      return "ERROR_ACCESS_DENIED";
    case ERROR_INVALID_HANDLE:
      return "ERROR_INVALID_HANDLE";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "ERROR_NOT_ENOUGH_MEMORY";
    case ERROR_INVALID_PARAMETER:
      return "ERROR_INVALID_PARAMETER";
    case ERROR_MORE_DATA:
      return "ERROR_MORE_DATA";
    case ERROR_NO_MORE_ITEMS:
      return "ERROR_NO_MORE_ITEMS";
    default:
      return "";
  }
}

std::string resultText(LONG code) {
  const std::string name = errorName(code);
  return std::to_string(code) + (name.empty() ? "" : " " + name);
}

// The key a call was made on, its root followed by the view below HKLM:
// "HKLM (32-bit view)\Software\Adobe".
std::string keyText(const RegistryCall& call) {
  if (!call.view) return call.keyPath;
  const std::size_t rootEnd =
      std::min(call.keyPath.find('\\'), call.keyPath.size());
  return call.keyPath.substr(0, rootEnd) + " (" + nameOf(*call.view) + ")" +
         call.keyPath.substr(rootEnd);
}

std::string moduleFileName(HMODULE module) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, sizeof path);
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// The callback as an offset into the module that gave it: the same in every
// run of one build, unlike its address.
std::string callbackText(const void* callback, HMODULE module) {
  if (!callback) return "none";
  const auto base = reinterpret_cast<std::uintptr_t>(module);
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(callback) - base;
  if (reinterpret_cast<std::uintptr_t>(callback) < base ||
      offset >= ntHeadersOf(module)->OptionalHeader.SizeOfImage) {
    return "outside " + moduleFileName(module) + " (an address given)";
  }
  return moduleFileName(module) + "+" + hex(static_cast<std::uint32_t>(offset));
}

}  // namespace

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void Report::line(const std::string& text) { writeText(out_, text + "\n"); }

void Report::header(const std::string& dllPath) {
  line("pxhost: dry run of " + dllPath);
  line(pxps::windowsHas64BitView()
           ? "on 64-bit Windows: HKLM\\Software has a 32-bit view, the "
             "plug-in's own, and a 64-bit view"
           : "on 32-bit Windows: HKLM has one view, the 32-bit one");
}

void Report::replayedMachine(const std::vector<std::string>& machinePaths) {
  std::string files;
  for (const std::string& path : machinePaths) {
    files += (files.empty() ? "" : ", ") + path;
  }
  line("registry: the machine of " + files +
       ", replayed; this machine's registry is neither read nor written");
}

void Report::replayedFacts(const MachineFacts& facts,
                           const std::optional<bool>& windows64Flag,
                           const std::optional<unsigned>& codePageFlag,
                           unsigned ownCodePage, bool arm64) {
  if (facts.windowsBits) {
    const bool recorded64 = *facts.windowsBits == 64;
    const std::string recorded =
        "a " + std::to_string(*facts.windowsBits) + "-bit Windows";
    if (!windows64Flag) {
      line("  recorded in the file: " + recorded + ", replayed as such");
    } else if (*windows64Flag != recorded64) {
      line(std::string("  --windows ") + (*windows64Flag ? "64" : "32") +
           " contradicts the file, which records " + recorded +
           ": replayed as --windows says");
    }
  }
  const std::string own =
      " (this Windows' own is " + std::to_string(ownCodePage) + ")";
  if (facts.ansiCodePage) {
    const std::string recorded =
        "ANSI code page " + std::to_string(*facts.ansiCodePage);
    if (!codePageFlag) {
      line("  recorded in the file: " + recorded + ", replayed as such" +
           (*facts.ansiCodePage == ownCodePage ? "" : own));
    } else if (*codePageFlag != *facts.ansiCodePage) {
      line("  --code-page " + std::to_string(*codePageFlag) +
           " contradicts the file, which records " + recorded +
           ": replayed as --code-page says");
    }
  }
  if (!facts.disk.paths.empty() || !facts.disk.knownFolders.empty()) {
    line("  recorded in the file: " + std::to_string(facts.disk.paths.size()) +
         " paths on the disk and " +
         std::to_string(facts.disk.knownFolders.size()) + " known folders");
  }
  if (arm64) line("  replayed as a 64-bit Windows on an ARM64 processor");
}

// Where the replay's line would be: whoever made the capture sees the file
// it went to.
void Report::capturedMachine(const std::string& capturePath) {
  line(
      "registry: this machine's, read only; every key and value the "
      "plug-in could read is captured in " +
      capturePath + ", for --machine");
}

void Report::unrecordedPaths(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    line("disk: the machine files record nothing of " +
         quoted(shownInAnsi(path)) + ", taken as missing");
  }
}

void Report::captureAlone(const std::string& capturePath,
                          const CaptureSummary& summary) {
  line("capture: " + capturePath + " written: " + std::to_string(summary.keys) +
       " keys and " + std::to_string(summary.values) +
       " values that pxPSPlugin could read on this " +
       std::to_string(summary.facts.windowsBits.value_or(0)) +
       "-bit Windows (ANSI code page " +
       std::to_string(summary.facts.ansiCodePage.value_or(0)) +
       "); nothing was changed");
  line(
      "  no configuration given, so no earlier installation is in it (with "
      "--config FILE.ini, the one it names is)");
  line("send " + capturePath + " back to whoever asked for it");
}

void Report::information(const pxps::PluginInfo& info, HMODULE module) {
  line("information record (host version " + hex(info.hostVersion) +
       " accepted):");
  line("  shortName      " + quoted(field(info.shortName)));
  line("  fullName       " + quoted(field(info.fullName)));
  line("  versionWord    " + hex(info.versionWord));
  line("  pluginVersion  " + hex(info.pluginVersion));
  line("  author         " + quoted(field(info.author)));
  line("  description    " + quoted(field(info.description)));
  line("  legalNotice    " + quoted(field(info.legalNotice)));
  line("  eventsHandler  " +
       callbackText(reinterpret_cast<const void*>(info.eventsHandler), module));
}

void Report::hostCall(std::size_t number, const HostCall& call) {
  std::string text = "    " + std::to_string(number) + ". " + call.message +
                     " " + quoted(call.dataText) + ", extra ";
  if (call.message == pxps::kSetVariableMessage) {
    text += call.extra ? quoted(call.extraText) : "0";
  } else {
    text += call.extra ? "buffer" : "0";
  }
  text += ", last " + std::to_string(call.last) + " -> " +
          std::to_string(call.answer);
  if (call.extra && call.message != pxps::kSetVariableMessage) {
    text += ", filled " + quoted(call.answerText);
  }
  line(text);
}

void Report::registryCall(std::size_t number, const RegistryCall& call) {
  std::string text = "    " + std::to_string(number) + ". " +
                     nameOf(call.function) + " [" + keyText(call) + "]";
  switch (call.function) {
    case RegistryFunction::kOpenKey:
    case RegistryFunction::kQueryValue:
      text += " " + quoted(call.argument);
      break;
    case RegistryFunction::kEnumKey:
      text += " index " + call.argument;
      break;
    case RegistryFunction::kCloseKey:
      break;
  }
  text += " -> " + resultText(call.result);
  if (call.function == RegistryFunction::kEnumKey &&
      call.result == ERROR_SUCCESS) {
    text += ", " + quoted(call.data);
  } else if (call.function == RegistryFunction::kQueryValue) {
    if (call.result == ERROR_SUCCESS) {
      text +=
          ", " + std::to_string(call.dataSize) + " bytes " + quoted(call.data);
    } else if (call.result == ERROR_MORE_DATA) {
      text += ", the data needs " + std::to_string(call.dataSize) + " bytes";
    }
  }
  line(text);
}

void Report::boxes(const std::vector<CapturedBox>& boxes) {
  if (boxes.empty()) {
    line("  message boxes: none");
    return;
  }
  line("  message boxes: " + std::to_string(boxes.size()));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const CapturedBox& box = boxes[i];
    line("    " + std::to_string(i + 1) + ". caption " + quoted(box.caption) +
         ", type " + hex(box.type) +
         (box.owner ? ", an owner window" : ", no owner window"));
    line("       text " + quoted(box.text));
    if (box.notShown) {
      line(
          "       --show-boxes could not show it (MessageBoxA failed: "
          "Windows error " +
          std::to_string(box.notShownError) + ")");
    }
  }
}

void Report::event(const std::string& label, std::uint32_t answer,
                   const std::vector<HostCall>& calls,
                   const std::vector<RegistryCall>* registry,
                   const std::vector<CapturedBox>& shown) {
  line(label + " -> " + std::to_string(answer));
  line("  host calls: " +
       (calls.empty() ? std::string("none") : std::to_string(calls.size())));
  for (std::size_t i = 0; i < calls.size(); ++i) hostCall(i + 1, calls[i]);
  if (registry) {
    line("  registry calls: " + (registry->empty()
                                     ? std::string("none")
                                     : std::to_string(registry->size())));
    for (std::size_t i = 0; i < registry->size(); ++i) {
      registryCall(i + 1, (*registry)[i]);
    }
  }
  boxes(shown);
}

void Report::hints(const std::vector<std::string>& hints) {
  for (const std::string& hint : hints) line("  hint: " + hint);
}

void Report::lines(const std::vector<std::string>& lines) {
  for (const std::string& text : lines) line(text);
}

void Report::variables(const ReferenceHost& host) {
  line("final variables:");
  const auto installPath = host.variable("InstallPath");
  if (installPath) {
    line("  InstallPath = " + quoted(*installPath));
    const std::string expanded = host.expand(*installPath);
    if (expanded != *installPath) {
      line("    as the installer expands it: " + quoted(expanded));
    }
  } else {
    line("  InstallPath (not set)");
  }
  for (const auto& [name, value] : host.variables()) {
    if (name != "InstallPath") line("  " + name + " = " + quoted(value));
  }
}

void Report::result(const std::string& outcome, int status) {
  line("result: " + outcome + " (exit status " + std::to_string(status) + ")");
}

}  // namespace pxhost
