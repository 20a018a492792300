#include "nsis/switches.h"

namespace pxps::nsis {

namespace {

bool isEnd(const wchar_t* entry) noexcept {
  for (std::size_t i = 0; i < 4; ++i) {
    if ((entry[i] | 0x20) != L"/end"[i]) return false;
  }
  return entry[4] == L'\0';
}

}  // namespace

bool endsSwitches(const std::wstring& entry) { return isEnd(entry.c_str()); }

Switch switchFrom(const std::wstring& entry) {
  const std::size_t equals = entry.find(L'=');
  Switch taken;
  taken.name = entry.substr(
      1, equals == std::wstring::npos ? std::wstring::npos : equals - 1);
  taken.hasValue = equals != std::wstring::npos;
  if (taken.hasValue) taken.value = entry.substr(equals + 1);
  return taken;
}

std::vector<Switch> popSwitches(Stack& stack) {
  std::vector<Switch> switches;
  for (;;) {
    const auto entry = stack.peek();
    if (!entry || entry->empty() || entry->front() != L'/') return switches;
    if (endsSwitches(*entry)) {
      stack.drop();
      return switches;
    }
    switches.push_back(switchFrom(*entry));
    stack.drop();
  }
}

void dropSwitches(Stack& stack) noexcept {
  for (;;) {
    const wchar_t* const entry = stack.topText();
    if (!entry || entry[0] != L'/') return;
    const bool end = isEnd(entry);
    stack.drop();
    if (end) return;
  }
}

}  // namespace pxps::nsis
