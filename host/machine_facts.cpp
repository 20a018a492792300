/*
 * Turns machine facts into comment lines and back. Both directions walk kMachineFacts, so a new
 * row is written and read without a change here, while disk facts go through functions of their
 * own.
 */
#include "host/machine_facts.h"

#include <stdexcept>

#include "host/code_page.h"

namespace pxhost {

std::vector<std::wstring> recordedLines(const MachineFacts& facts) {
  std::vector<std::wstring> lines;
  const std::wstring prefix = utf16FromAnsi(kRecordedPrefix);
  for (const MachineFactRow& row : kMachineFacts) {
    // Tests whether the fact is known, not whether it is nonzero, so "windows-arm64 0" is written
    // as well.
    if (const auto& value = facts.*row.value) {
      lines.push_back(prefix + utf16FromAnsi(row.name) + L" " +
                      std::to_wstring(*value));
    }
  }
  for (const std::wstring& line : diskFactLines(facts.disk)) {
    lines.push_back(prefix + line);
  }
  return lines;
}

bool readRecordedLine(const std::wstring& comment, MachineFacts& facts) {
  const std::wstring prefix(kRecordedPrefix,
                            kRecordedPrefix + sizeof kRecordedPrefix - 1);
  if (comment.compare(0, prefix.size(), prefix) != 0) return false;
  const std::wstring fact = comment.substr(prefix.size());
  if (readDiskFactLine(fact, facts.disk)) return true;
  for (const MachineFactRow& row : kMachineFacts) {
    const std::string name = row.name;
    // The name must be followed by a space, so a row does not match a longer name that merely
    // begins with its own.
    if (fact.size() <= name.size() || fact[name.size()] != L' ' ||
        fact.compare(0, name.size(), std::wstring(name.begin(), name.end())) !=
            0) {
      continue;
    }
    const std::wstring text = fact.substr(name.size() + 1);
    unsigned value = 0;
    // Nine digits at most keep an accepted number within 32 bits. Longer text may wrap value, but
    // digits is already false and the throw follows.
    bool digits = !text.empty() && text.size() <= 9;
    for (const wchar_t c : text) {
      digits = digits && c >= L'0' && c <= L'9';
      value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (!digits || !row.accepts(value)) {
      throw std::invalid_argument("recorded " + name + " takes " +
                                  row.accepted);
    }
    facts.*row.value = value;
    return true;
  }
  return true;
}

}  // namespace pxhost
