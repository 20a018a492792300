#include "nsis/nsis_stack.h"

#include <cwchar>

namespace pxps::nsis {

Stack::Stack(StackEntry** top, int stringSize) noexcept
    : top_(top), stringSize_(stringSize > 0 ? stringSize : 0) {}

const wchar_t* Stack::topText() const noexcept {
  if (!top_ || !*top_ || stringSize_ == 0) return nullptr;
  // Never beyond the entry, should the installer's text lack its NUL.
  (*top_)->text[stringSize_ - 1] = L'\0';
  return (*top_)->text;
}

std::optional<std::wstring> Stack::peek() const {
  const wchar_t* const text = topText();
  if (!text) return std::nullopt;
  return std::wstring(text);
}

void Stack::drop() noexcept {
  if (!top_ || !*top_) return;
  StackEntry* const entry = *top_;
  *top_ = entry->next;
  GlobalFree(entry);
}

namespace {

// Makes `count` entries, fill(i, text) writing the i-th (in pop order) into
// an entry's zeroed text of room characters, and pushes them all, the first
// on top; or none when memory runs out.
template <class Fill>
bool pushMade(StackEntry** top, std::size_t room, std::size_t count,
              Fill fill) noexcept {
  const std::size_t entryBytes =
      offsetof(StackEntry, text) + room * sizeof(wchar_t);
  StackEntry* made = nullptr;  // the entries made, the first text's on top
  StackEntry* bottom = nullptr;
  for (std::size_t i = count; i-- > 0;) {
    auto* entry = static_cast<StackEntry*>(GlobalAlloc(GPTR, entryBytes));
    if (!entry) {
      while (made) {
        StackEntry* const next = made->next;
        GlobalFree(made);
        made = next;
      }
      return false;
    }
    fill(i, entry->text);
    entry->next = made;
    if (!bottom) bottom = entry;
    made = entry;
  }
  if (!bottom) return true;
  bottom->next = *top;
  *top = made;
  return true;
}

}  // namespace

bool Stack::pushInPopOrder(
    const std::vector<std::wstring>& texts) const noexcept {
  if (!top_ || stringSize_ == 0) return false;
  const std::size_t room = stringSize_;
  return pushMade(top_, room, texts.size(), [&](std::size_t i, wchar_t* to) {
    const std::wstring& text = texts[i];
    wmemcpy(to, text.c_str(), text.size() < room ? text.size() : room - 1);
  });
}

bool Stack::pushInPopOrder(const wchar_t* first,
                           const char* second) const noexcept {
  if (!top_ || stringSize_ == 0) return false;
  const std::size_t room = stringSize_;
  return pushMade(top_, room, 2, [&](std::size_t i, wchar_t* to) {
    if (i == 0) {
      for (std::size_t k = 0; first[k] && k + 1 < room; ++k) to[k] = first[k];
    } else {
      for (std::size_t k = 0; second[k] && k + 1 < room; ++k) {
        to[k] = static_cast<unsigned char>(second[k]);
      }
    }
  });
}

}  // namespace pxps::nsis
