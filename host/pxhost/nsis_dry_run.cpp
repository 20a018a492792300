#include "host/pxhost/nsis_dry_run.h"

#include <memory>

#include "base/ascii_text.h"
#include "detect/configuration.h"
#include "host/code_page.h"
#include "host/hosted_plugin.h"
#include "host/message_box_capture.h"
#include "host/nsis_call.h"
#include "host/pxhost/decision.h"
#include "host/pxhost/fault_report.h"
#include "host/pxhost/usage_error.h"
#include "host/registry_hooks.h"
#include "nsis/find_call.h"
#include "nsis/switches.h"

namespace pxhost {
namespace {

// What each popped text is, as the script pops them.
std::vector<std::string> labelled(const std::vector<std::wstring>& popped) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < popped.size(); ++i) {
    std::string label;
    if (i == 0) {
      label = "answer";
    } else if (popped[0] != pxps::nsis::kFoundWord) {
      label = "error";
    } else if (i == 1) {
      label = "chosen folder";
    } else if (i == 2) {
      label = "lines";
    } else {
      label = "line " + std::to_string((i - 3) / 2 + 1) +
              ((i - 3) % 2 ? " name" : " folder");
    }
    lines.push_back("    " + label + ": " +
                    quoted(ansiShowingEveryCharacter(popped[i])));
  }
  return lines;
}

// The first switch whose value the ANSI code page cannot hold, shown with
// each such character as <U+XXXX>; empty when the host can take them all.
std::string switchBeyondTheCodePage(const std::vector<std::wstring>& switches) {
  for (const std::wstring& entry : switches) {
    if (!ansiFromUtf16(entry).fault.empty()) {
      return ansiShowingEveryCharacter(entry);
    }
  }
  return {};
}

}  // namespace

NsisPlugin::NsisPlugin(const std::string& dllPath)
    : module_(LoadLibraryA(dllPath.c_str())) {
  if (!module_) {
    throw HostingError(dllPath + ": cannot be loaded (Windows error " +
                       std::to_string(GetLastError()) + ")");
  }
}

NsisPlugin::~NsisPlugin() { FreeLibrary(module_); }

void configureFromSwitches(const std::vector<std::wstring>& switches,
                           ReferenceHost& host) {
  for (const std::wstring& entry : switches) {
    const pxps::nsis::Switch taken = pxps::nsis::switchFrom(entry);
    const AnsiConversion value = ansiFromUtf16(taken.value);
    for (const pxps::ConfigParameterRow& parameter : pxps::kConfigParameters) {
      if (taken.hasValue && value.fault.empty() &&
          pxps::readBySearch(parameter) &&
          pxps::equalIgnoringAsciiCase(ansiFromUtf16(taken.name).text,
                                       parameter.name)) {
        host.setParameter("Config", parameter.name, value.text);
      }
    }
  }
}

int nsisDryRun(HMODULE plugin, const std::vector<std::wstring>& switches,
               ReferenceHost& host, bool trace, Report& report) {
  const FARPROC find = GetProcAddress(plugin, "Find");
  if (!find) throw UsageError("the DLL exports no Find: it is no nsPxPS.dll");
  std::vector<std::wstring> entries = switches;
  std::vector<pxps::nsis::Switch> taken;
  for (const std::wstring& entry : switches) {
    taken.push_back(pxps::nsis::switchFrom(entry));
  }
  entries.push_back(L"/END");

  MessageBoxCapture boxes(plugin);
  std::unique_ptr<RegistryHooks> registry;
  if (trace) registry = std::make_unique<RegistryHooks>(plugin);
  const NsisAnswer answer = [&] {
    const RoutineInProgress routine("Find");
    return callNsisFunction(find, entries);
  }();
  report.event("nsPxPS::Find, error flag", answer.errorFlag, {},
               registry ? &registry->calls() : nullptr, boxes.boxes());
  report.lines({"  popped, in order:"});
  report.lines(labelled(answer.stack));

  // The same call in this program, from the same sources, and the
  // decision that explains it; the module's code here shows its boxes
  // through this program's imports.
  std::vector<std::wstring> expected;
  {
    MessageBoxCapture ownBoxes(GetModuleHandleA(nullptr));
    expected =
        pxps::nsis::poppedTexts(pxps::nsis::answerFind(taken), kNsisStringSize);
  }
  const bool found =
      answer.stack.size() > 1 && answer.stack[0] == pxps::nsis::kFoundWord;
  const std::string beyond = switchBeyondTheCodePage(switches);
  if (found && !beyond.empty()) {
    report.lines(
        {"  no decision to explain it: pxhost takes texts in the "
         "ANSI code page (" +
         std::to_string(ansiCodePage()) + "), which lacks a letter of " +
         beyond});
  } else if (found) {
    const Decision decision = decide(host);
    report.lines(decision.lines);
    report.hints(decision.hints);
  }
  if (answer.stack != expected) {
    report.lines({"  the DLL disagrees: the module's own code answers"});
    report.lines(labelled(expected));
    report.result("Find's answer disagrees with the decision", 1);
    return 1;
  }
  if (!boxes.boxes().empty()) {
    report.result("the plug-in showed a message box", 1);
    return 1;
  }
  if (!found) {
    report.result("Find answered an error: the script gets no folder", 1);
    return 1;
  }
  report.result("Find answered the folders as decided, no message box", 0);
  return 0;
}

}  // namespace pxhost
