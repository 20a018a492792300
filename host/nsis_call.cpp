#include "host/nsis_call.h"

#include <new>

#include "nsis/nsis_stack.h"

namespace pxhost {

NsisAnswer callNsisFunction(FARPROC function,
                            const std::vector<std::wstring>& entries,
                            int stringSize) {
  using pxps::nsis::StackEntry;
  const std::size_t bytes =
      offsetof(StackEntry, text) + stringSize * sizeof(wchar_t);
  StackEntry* top = nullptr;
  const auto freeStack = [&top](NsisAnswer* answer) {
    while (top) {
      if (answer) answer->stack.emplace_back(top->text);
      StackEntry* const next = top->next;
      GlobalFree(top);
      top = next;
    }
  };
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    auto* made = static_cast<StackEntry*>(GlobalAlloc(GPTR, bytes));
    if (!made) {
      freeStack(nullptr);
      throw std::bad_alloc();
    }
    entry->copy(made->text, stringSize - 1);
    made->next = top;
    top = made;
  }
  pxps::nsis::ExecFlags flags{};
  pxps::nsis::ExtraParameters extra{&flags, nullptr, nullptr, nullptr};
  // $0 to $R9, $CMDLINE, $INSTDIR, $OUTDIR, $EXEDIR, $LANGUAGE.
  constexpr int kVariables = 25;
  std::vector<wchar_t> variables(kVariables * stringSize, L'\0');
  reinterpret_cast<pxps::nsis::PluginFunction>(reinterpret_cast<void*>(
      function))(nullptr, stringSize, variables.data(), &top, &extra);
  NsisAnswer answer;
  answer.errorFlag = flags.execError != 0;
  freeStack(&answer);
  return answer;
}

}  // namespace pxhost
