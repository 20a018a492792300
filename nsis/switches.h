#pragma once
// A plug-in call's switches, as NSIS plug-ins take them: entries of the form
// /NAME=value on top of the stack, in the order the script wrote them.

#include <string>
#include <vector>

#include "nsis/nsis_stack.h"

namespace pxps::nsis {

struct Switch {
  std::wstring name;  // without its slash
  std::wstring value;
  bool hasValue;  // false for a bare /NAME
};

// An entry as a switch: its name after the slash up to the first '=', and
// the value after that.
Switch switchFrom(const std::wstring& entry);

// Whether the entry ends the switches: /END, in any letter case.
bool endsSwitches(const std::wstring& entry);

// Pops the switches: every entry that starts with a slash, up to and with
// the entry /END, or up to the first entry that does not start with one,
// which stays on the stack for the script.
std::vector<Switch> popSwitches(Stack& stack);

// Pops what is left of the switches, as popSwitches would, without taking
// any memory: after a failure among them, the script's own entries are on
// top again.
void dropSwitches(Stack& stack) noexcept;

}  // namespace pxps::nsis
