// Regedit exports read as regedit reads them, every value form and
// encoding, and a malformed line refused in one line naming file and line.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/machine_facts.h"
#include "host/machine_file.h"
#include "host/registry_machine.h"
#include "tests/fixtures/regedit_import.h"

namespace {

using pxhost::MachineFileError;
using pxhost::RegistryMachine;

const char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

std::string utf16(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()),
                     text.size() * sizeof(wchar_t));
}

RegistryMachine machineOf(const std::string& bytes) {
  RegistryMachine machine;
  pxhost::readMachineText(bytes, "machine.reg", machine);
  return machine;
}

const pxhost::MachineValue* valueAt(const RegistryMachine& machine,
                                    const wchar_t* name) {
  const pxhost::MachineKey* key =
      machine.find(*machine.root(HKEY_CURRENT_USER), {L"Software", L"PxFile"});
  return key ? key->value(name) : nullptr;
}

TEST(MachineFile, ReadsEveryValueFormRegeditWrites) {
  const std::string file = std::string(kHeader) +
                           "[HKEY_CURRENT_USER\\Software\\PxFile]\r\n"
                           "@=\"default\"\r\n"
                           "\"Quoted \\\"name\\\"\"=\"C:\\\\Folder\"\r\n"
                           "\"Number\"=dword:0000002a\r\n"
                           "\"Binary\"=hex:01,ff,\\\r\n"
                           "  10\r\n"
                           "\"Expand\"=hex(2):25,00,00,00\r\n"
                           "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
                           "\"QWord\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                           "\"None\"=hex(0):\r\n"
                           "\"Empty\"=\"\"\r\n";
  const RegistryMachine machine = machineOf(pxtest::utf16RegFile(file));
  const struct {
    const wchar_t* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {L"", REG_SZ, utf16(std::wstring(L"default", 8))},
      {L"Quoted \"name\"", REG_SZ, utf16(std::wstring(L"C:\\Folder", 10))},
      {L"Number", REG_DWORD, std::string("\x2a\0\0\0", 4)},
      {L"Binary", REG_BINARY, "\x01\xff\x10"},
      {L"Expand", REG_EXPAND_SZ, std::string("%\0\0\0", 4)},
      {L"Multi", REG_MULTI_SZ, std::string("a\0\0\0\0\0", 6)},
      {L"QWord", REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8)},
      {L"None", REG_NONE, ""},
      {L"Empty", REG_SZ, std::string("\0\0", 2)},
  };
  for (const auto& c : cases) {
    const pxhost::MachineValue* value = valueAt(machine, c.name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, c.type);
    EXPECT_EQ(value->bytes, c.bytes);
  }
  // Written back as regedit would, and read again, it is the same machine.
  const std::string written = pxhost::machineFileBytes(machine);
  EXPECT_EQ(pxhost::machineFileBytes(machineOf(written)), written);
}

TEST(MachineFile, EachEncodingAndVersionGivesTheSameMachine) {
  const std::string keys =
      "[HKEY_CURRENT_USER\\Software\\PxFile]\r\n"
      "\"Text\"=\"Caf\xC3\xA9\"\r\n";
  const std::string expected = pxhost::machineFileBytes(
      machineOf(pxtest::utf16RegFile(std::string(kHeader) + keys)));
  // REGEDIT4 files are in the ANSI code page, or UTF-8 when they are that.
  std::string ansi =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\PxFile]\r\n"
      "\"Text\"=\"Caf\xE9\"\r\n";
  for (const std::string& file : {std::string(kHeader) + keys,
                                  "\xEF\xBB\xBF" + std::string(kHeader) + keys,
                                  "REGEDIT4\n\n" + keys, ansi}) {
    if (file == ansi && GetACP() != 1252) continue;
    EXPECT_EQ(pxhost::machineFileBytes(machineOf(file)), expected) << file;
  }
}

TEST(MachineFile, LaterLinesAndFilesOverrideAndDeletionsRemove) {
  RegistryMachine machine;
  pxhost::readMachineText(std::string(kHeader) +
                              "[HKEY_CURRENT_USER\\Software\\PxFile\\Old]\r\n"
                              "[HKEY_CURRENT_USER\\Software\\PxFile]\r\n"
                              "\"Kept\"=\"first\"\r\n"
                              "\"Dropped\"=\"x\"\r\n",
                          "first.reg", machine);
  pxhost::readMachineText(std::string(kHeader) +
                              "[-HKEY_CURRENT_USER\\Software\\PxFile\\Old]\r\n"
                              "\"Ignored\"=\"a value under a removed key\"\r\n"
                              "[HKEY_CURRENT_USER\\Software\\PxFile]\r\n"
                              "\"Kept\"=\"second\"\r\n"
                              "\"Dropped\"=-\r\n",
                          "second.reg", machine);
  EXPECT_EQ(valueAt(machine, L"Kept")->bytes,
            utf16(std::wstring(L"second", 7)));
  EXPECT_EQ(valueAt(machine, L"Dropped"), nullptr);
  EXPECT_EQ(valueAt(machine, L"Ignored"), nullptr);
  EXPECT_EQ(machine.find(*machine.root(HKEY_CURRENT_USER),
                         {L"Software", L"PxFile", L"Old"}),
            nullptr);
}

// What a capture records of its machine rides on comment lines, which a
// later file overrides fact by fact and which regedit passes over.
TEST(MachineFile, RecordedFactsAreReadFromCommentLines) {
  RegistryMachine machine;
  pxhost::readMachineText(std::string(kHeader) +
                              "; recorded: windows 32\r\n"
                              ";recorded: ansi-code-page 1251\r\n"
                              "; recorded: a-fact-of-a-newer-pxhost 7\r\n"
                              "; a comment that records nothing\r\n",
                          "first.reg", machine);
  EXPECT_EQ(machine.facts().windowsBits, 32u);
  EXPECT_EQ(machine.facts().ansiCodePage, 1251u);
  pxhost::readMachineText(std::string(kHeader) + "; recorded: windows 64\r\n",
                          "second.reg", machine);
  EXPECT_EQ(machine.facts().windowsBits, 64u);
  EXPECT_EQ(machine.facts().ansiCodePage, 1251u);

  // Written back as comment lines after the header, which regedit takes.
  const std::string written =
      pxhost::machineFileBytes(machine, pxhost::recordedLines(machine.facts()));
  RegistryMachine again;
  pxhost::readMachineText(written, "written.reg", again);
  EXPECT_EQ(again.facts().windowsBits, 64u);
  EXPECT_EQ(again.facts().ansiCodePage, 1251u);
  EXPECT_EQ(pxtest::importRegFile(
                pxtest::temporaryFile("recorded-facts.reg", written)),
            0u);
}

TEST(MachineFile, AMalformedLineIsNamedByFileAndLine) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"[HKEY_CURRENT_USER\\Software", "key line without ']'"},
      {"[HKEY_CURRENT_USER\\Software] x", "text after the key's ']'"},
      {"[HKEY_NOWHERE\\Software]", "starts with no root key"},
      {"[HKEY_CURRENT_USER\\\\Software]", "has an empty name"},
      {"\"Name\"=\"no end", "without its closing '\"'"},
      {"\"Name\"=\"a\" b", "text after the closing '\"'"},
      {"\"Na\\qme\"=\"\"", "unknown escape '\\q'"},
      {"\"Name\"", "without '=' after its name"},
      {"Name=\"text\"", "expected [KEY], \"name\"=value or @=value"},
      {"\"Name\"=dword:123456789", "dword: takes 1 to 8 hexadecimal digits"},
      {"\"Name\"=dword:12g4", "dword: takes hexadecimal digits"},
      {"\"Name\"=hex:4g", "where a byte of two hexadecimal digits belongs"},
      {"\"Name\"=hex:123", "where a byte of two hexadecimal digits belongs"},
      {"\"Name\"=hex:01,", "hex data ends in ','"},
      {"\"Name\"=hex(zz):00", "the type of hex(N): is hexadecimal"},
      {"\"Name\"=hex[2]:00", "expected hex: or hex(N):"},
      {"\"Name\"=str:\"x\"", "unknown value form"},
      {"\"Name\"=hex:01,\\", "the last line ends in '\\'"},
      {"; recorded: windows 16", "recorded windows takes 32 or 64, found '16'"},
      {"; recorded: ansi-code-page 1252x",
       "recorded ansi-code-page takes a code page number, found '1252x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RegistryMachine machine;
    try {
      pxhost::readMachineText(std::string(kHeader) +
                                  "[HKEY_CURRENT_USER\\Software\\PxFile]\r\n" +
                                  c.line + "\r\n",
                              "bad.reg", machine);
      ADD_FAILURE() << "accepted";
    } catch (const MachineFileError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("bad.reg:4: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
  const struct {
    std::string file;
    const char* says;
  } files[] = {
      {"[HKEY_CURRENT_USER\\Software]\r\n", "bad.reg:1: not a regedit export"},
      {std::string(kHeader) + "\"Name\"=\"\"\r\n",
       "bad.reg:3: a value before any [KEY] line"},
      {std::string(kHeader) + "; caf\xE9\r\n", "bad.reg:3: not UTF-8"},
      {utf16(L"Windows Registry Editor Version 5.00\r\n"),
       "bad.reg:1: UTF-16 without regedit's byte-order mark"},
      {"\xFE\xFF" + utf16(L"Windows Registry Editor Version 5.00\r\n"),
       "bad.reg:1: UTF-16 without regedit's byte-order mark or in big-endian"},
  };
  for (const auto& f : files) {
    RegistryMachine machine;
    try {
      pxhost::readMachineText(f.file, "bad.reg", machine);
      ADD_FAILURE() << "accepted: " << f.file;
    } catch (const MachineFileError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(f.says, 0), 0u) << error.what();
    }
  }
}

}  // namespace
