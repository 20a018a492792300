/*
 * Reads regedit export text into a RegistryMachine and writes one back out. Reading first decodes
 * the whole file into UTF-16 lines, whatever its encoding, then applies them in order: a key line
 * selects the current key and the value lines after it change that key. Comment lines go to the
 * recorded facts instead. The machine is altered as lines are read, so a fault halfway leaves the
 * earlier lines' changes in it. Writing walks the key tree and picks for each value a form that
 * the reader turns back into the same type and bytes.
 */
#include "host/machine_file.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "base/ascii_text.h"
#include "host/code_page.h"

namespace pxhost {
namespace {

constexpr wchar_t kVersion5Header[] = L"Windows Registry Editor Version 5.00";
constexpr wchar_t kVersion4Header[] = L"REGEDIT4";

// Goes by size and not by a terminator, so NULs inside or at the end of the text are kept. On
// Windows wchar_t is two bytes, low byte first, which is the layout of both registry strings and
// the file itself.
std::string bytesOf(const std::wstring& wide) {
  return std::string(reinterpret_cast<const char*>(wide.data()),
                     wide.size() * sizeof(wchar_t));
}

struct RootName {
  const wchar_t* longName;
  const wchar_t* shortName;
  HKEY key;
};
// Either name is accepted on reading, but only the long one is written. The order here is also the
// order in which the roots are written.
const RootName kRootNames[] = {
    {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_USERS", L"HKU", HKEY_USERS},
    {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG},
};

bool sameName(const std::wstring& a, const wchar_t* b) {
  return _wcsicmp(a.c_str(), b) == 0;
}

using pxps::isBlank;
using pxps::trimmed;

// Gives -1 for anything that is no hexadecimal digit; callers must test for that before they use
// the result.
int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// One file's lines as regedit reads them, each value's continuation lines
// joined to it.
class MachineFileReader {
 public:
  // Only references are kept, so both the file name and the machine must outlive the reader.
  MachineFileReader(const std::string& fileName, RegistryMachine& machine)
      : fileName_(fileName), machine_(machine) {}

  void read(const std::string& bytes) {
    const std::vector<std::wstring> lines = decodedLines(bytes);
    if (lines.empty() ||
        (lines[0] != kVersion5Header && trimmed(lines[0]) != kVersion4Header)) {
      // Decoding may have left the number at the file's last line; the fault belongs to the first.
      lineNumber_ = 1;
      throw fault(
          "not a regedit export: the first line must be \"Windows Registry "
          "Editor Version 5.00\" or \"REGEDIT4\"");
    }
    version4_ = lines[0] != kVersion5Header;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      lineNumber_ = i + 1;
      std::wstring line(trimmed(lines[i]));
      // Checked ahead of the continuation loop, so a comment that ends in a backslash does not
      // swallow the next line.
      if (!line.empty() && line[0] == L';') {
        recordedFact(std::wstring(trimmed(line.substr(1))));
        continue;
      }
      if (line.empty()) continue;
      if (line[0] == L'[') {
        keyLine(line);
        continue;
      }
      // A value's data may go on over lines that end in a backslash.
      while (!line.empty() && line.back() == L'\\') {
        line.pop_back();
        // lineNumber_ stays at the value's first line while i moves on, so a fault anywhere in a
        // value of many lines names the line it starts on.
        if (++i == lines.size()) {
          throw fault("the last line ends in '\\', continuing nothing");
        }
        line += trimmed(lines[i]);
      }
      if (!line.empty()) valueLine(line);
    }
  }

 private:
  void recordedFact(const std::wstring& comment) {
    try {
      // The result is ignored because an ordinary comment, which gives false, is no error. Only a
      // known fact with a bad value throws; for "recorded: windows 48" the text after the last
      // space is shown as found '48'.
      readRecordedLine(comment, machine_.facts());
    } catch (const std::invalid_argument& error) {
      throw fault(std::string(error.what()) + ", found " +
                  shown(comment.substr(comment.rfind(L' ') + 1)));
    }
  }

  // Returns the error for the caller to throw, in the form "file:line: what". lineNumber_ must be
  // set before the call.
  MachineFileError fault(const std::string& what) const {
    return MachineFileError(fileName_ + ":" + std::to_string(lineNumber_) +
                            ": " + what);
  }

  std::string shown(const std::wstring& text) const {
    return "'" + ansiAsRegistryGivesIt(text) + "'";
  }

  std::vector<std::wstring> decodedLines(const std::string& bytes) {
    std::vector<std::wstring> lines;
    const auto split = [&lines](const std::wstring& text) {
      std::wstringstream stream(text);
      std::wstring line;
      while (std::getline(stream, line, L'\n')) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
      }
    };
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
      std::wstring text((bytes.size() - 2) / 2, L'\0');
      // The bytes can be copied as they stand, because the file's byte order is that of wchar_t in
      // memory.
      std::copy(bytes.begin() + 2, bytes.begin() + 2 + text.size() * 2,
                reinterpret_cast<char*>(text.data()));
      split(text);
      return lines;
    }
    // UTF-16 in the other byte order or without regedit's mark, which read
    // as UTF-8 would be called no export at all.
    if (startsAsUtf16(bytes)) {
      lineNumber_ = 1;
      throw fault(
          "UTF-16 without regedit's byte-order mark or in big-endian order "
          "(save it as regedit does, UTF-16LE with the mark, or as UTF-8)");
    }
    const bool bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    const std::string text = bom ? bytes.substr(3) : bytes;
    // Line by line, so that a byte that is no UTF-8 is named by its line;
    // a REGEDIT4 file in the ANSI code page is read in that code page.
    const bool ansi =
        !bom && !utf16FromUtf8(text) && text.rfind("REGEDIT4", 0) == 0;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
      lineNumber_ = lines.size() + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // One choice holds for the whole file, so lines are never read in a mixture of encodings. A
      // REGEDIT4 file that is valid UTF-8 throughout, plain ASCII included, is read as UTF-8.
      const std::optional<std::wstring> utf16 =
          ansi ? utf16FromAnsi(line) : utf16FromUtf8(line);
      if (!utf16) {
        throw fault(
            "not UTF-8 (regedit's own files are UTF-16 with a byte-order "
            "mark; save this one as either)");
      }
      lines.push_back(*utf16);
    }
    return lines;
  }

  void keyLine(const std::wstring& line) {
    const std::size_t close = line.find(L']');
    if (close == std::wstring::npos) throw fault("key line without ']'");
    if (close + 1 != line.size()) {
      throw fault("text after the key's ']': " + shown(line.substr(close + 1)));
    }
    // For [-HKLM\A] the ']' is at index 8, so the path is the 6 characters from index 2, "HKLM\A";
    // without the minus it would start at index 1.
    const bool removal = line.size() > 1 && line[1] == L'-';
    const std::wstring path =
        line.substr(removal ? 2 : 1, close - (removal ? 2 : 1));
    std::vector<std::wstring> names;
    std::wstringstream stream(path);
    std::wstring name;
    while (std::getline(stream, name, L'\\')) names.push_back(name);
    // getline yields no last empty piece after a closing backslash, and nothing at all for an
    // empty path. The added empty name lets the check below catch the first case and makes
    // names[0] exist in the second.
    if (path.empty() || path.back() == L'\\') names.push_back(L"");
    HKEY root = nullptr;
    for (const RootName& r : kRootNames) {
      if (sameName(names[0], r.longName) || sameName(names[0], r.shortName)) {
        root = r.key;
      }
    }
    if (!root) {
      throw fault("key " + shown(path) +
                  " starts with no root key (HKEY_LOCAL_MACHINE, "
                  "HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS, "
                  "HKEY_CURRENT_CONFIG)");
    }
    names.erase(names.begin());
    // Catches doubled and trailing backslashes, which would otherwise ask for a key without a
    // name.
    for (const std::wstring& n : names) {
      if (n.empty()) throw fault("key " + shown(path) + " has an empty name");
    }
    if (removal) {
      machine_.removeKey(root, names);
      // The values that follow are still parsed, so their mistakes are reported, but valueLine
      // then drops them.
      key_ = nullptr;
    } else {
      key_ = &machine_.makeKey(root, names);
    }
    keySeen_ = true;
  }

  // A quoted text from at, its escapes undone; at ends after the quote.
  std::wstring quotedText(const std::wstring& line, std::size_t& at) const {
    std::wstring text;
    // Starts one past at, which must be on the opening quote. For "a\"b"=1 the text is a"b and at
    // ends on the '='.
    for (++at; at < line.size(); ++at) {
      wchar_t c = line[at];
      if (c == L'"') {
        ++at;
        return text;
      }
      if (c == L'\\') {
        // Keeps line[at] within the line; leaving the loop here ends in the missing quote fault.
        if (++at == line.size()) break;
        switch (line[at]) {
          case L'\\':
          case L'"':
            c = line[at];
            break;
          case L'n':
            c = L'\n';
            break;
          case L'r':
            c = L'\r';
            break;
          case L'0':
            c = L'\0';
            break;
          default:
            throw fault("unknown escape '\\" +
                        ansiAsRegistryGivesIt(std::wstring(1, line[at])) +
                        "' in a quoted text (write '\\\\' for a backslash)");
        }
      }
      text += c;
    }
    throw fault("a quoted text without its closing '\"'");
  }

  void valueLine(const std::wstring& line) {
    std::size_t at = 0;
    std::wstring name;
    if (line[0] == L'@') {
      // The name stays empty, which is how a key's default value is stored and how the writer
      // knows to put '@' again.
      at = 1;
    } else if (line[0] == L'"') {
      name = quotedText(line, at);
    } else {
      throw fault("expected [KEY], \"name\"=value or @=value, found " +
                  shown(line));
    }
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size() || line[at] != L'=') {
      throw fault("value " + shown(name) + " without '=' after its name");
    }
    ++at;
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::wstring data = line.substr(at);
    if (!keySeen_) throw fault("a value before any [KEY] line");
    // Parsed before key_ is looked at, so malformed data is a fault even under a removed key. at
    // now points to the start of the data, where quotedText needs it.
    std::optional<MachineValue> value = valueFrom(data, line, at);
    // Values under a key just removed go nowhere, as regedit has it.
    if (!key_) return;
    if (!value) {
      key_->values.erase(name);
      return;
    }
    value->name = name;
    // Assigning replaces a value already there, so the last of several lines for one name wins.
    key_->values[name] = std::move(*value);
  }

  // The value data form, or nothing for a deletion.
  std::optional<MachineValue> valueFrom(const std::wstring& data,
                                        const std::wstring& line,
                                        std::size_t at) const {
    MachineValue value;
    // Only a bare minus deletes; "-" in quotes is an ordinary text.
    if (data == L"-") return std::nullopt;
    if (!data.empty() && data[0] == L'"') {
      std::wstring text = quotedText(line, at);
      if (!trimmed(line.substr(at)).empty()) {
        throw fault("text after the closing '\"': " + shown(line.substr(at)));
      }
      value.type = REG_SZ;
      // The closing NUL is part of the stored data, so even an empty text has two bytes.
      value.bytes = bytesOf(text + L'\0');
      return value;
    }
    if (data.rfind(L"dword:", 0) == 0) {
      const std::wstring digits = data.substr(6);
      // Eight digits fill a DWORD exactly, so the sum below cannot overflow. Fewer are taken as if
      // padded on the left: "1f" gives 1 * 16 + 15 = 31.
      if (digits.empty() || digits.size() > 8) {
        throw fault("dword: takes 1 to 8 hexadecimal digits, found " +
                    shown(digits));
      }
      DWORD number = 0;
      for (wchar_t c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) {
          throw fault("dword: takes hexadecimal digits, found " +
                      shown(digits));
        }
        number = number * 16 + static_cast<DWORD>(digit);
      }
      value.type = REG_DWORD;
      value.bytes.assign(reinterpret_cast<const char*>(&number), 4);
      return value;
    }
    if (data.rfind(L"hex", 0) == 0) {
      std::size_t colon = data.find(L':');
      // Plain hex: keeps this type; a type in brackets replaces it below.
      value.type = REG_BINARY;
      if (colon == std::wstring::npos) {
        throw fault("unknown value form " + shown(data));
      }
      const std::wstring form = data.substr(3, colon - 3);
      if (!form.empty()) {
        // The form includes its brackets, so 3 characters mean one digit and 10 mean eight, the
        // most a DWORD type can hold. "hex(b):" gives the form "(b)" and type 11.
        if (form.size() < 3 || form[0] != L'(' || form.back() != L')' ||
            form.size() > 10) {
          throw fault(
              "expected hex: or hex(N): with N a hexadecimal type, "
              "found " +
              shown(data.substr(0, colon + 1)));
        }
        value.type = 0;
        for (std::size_t i = 1; i + 1 < form.size(); ++i) {
          const int digit = hexDigit(form[i]);
          if (digit < 0) {
            throw fault("the type of hex(N): is hexadecimal, found " +
                        shown(form));
          }
          value.type = value.type * 16 + static_cast<DWORD>(digit);
        }
      }
      value.bytes = hexBytes(data.substr(colon + 1));
      const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ ||
                        value.type == REG_MULTI_SZ;
      // REGEDIT4 writes a string type's bytes in the ANSI code page.
      if (version4_ && text) {
        // String data is held as UTF-16 bytes from either file version, so nothing after this has
        // to know which one it came from.
        value.bytes = bytesOf(utf16FromAnsi(value.bytes));
      }
      return value;
    }
    throw fault("unknown value form " + shown(data) +
                " (expected \"text\", dword:, hex: or hex(N):, or - to "
                "delete)");
  }

  std::string hexBytes(const std::wstring& list) const {
    std::string bytes;
    // No data is a valid value of zero bytes, and the writer produces it for one. Returning here
    // also means list is not empty when its last character is read below.
    if (trimmed(list).empty()) return bytes;
    std::wstringstream stream(list);
    std::wstring item;
    while (std::getline(stream, item, L',')) {
      item = trimmed(item);
      // A single digit is accepted as a whole byte, so "1,ff" gives the bytes 01 and ff. An empty
      // item between two commas is refused.
      if (item.empty() || item.size() > 2 || hexDigit(item[0]) < 0 ||
          (item.size() == 2 && hexDigit(item[1]) < 0)) {
        throw fault("hex data holds " + shown(item) +
                    " where a byte of two hexadecimal digits belongs");
      }
      int byte = hexDigit(item[0]);
      if (item.size() == 2) byte = byte * 16 + hexDigit(item[1]);
      bytes += static_cast<char>(byte);
    }
    // getline gives no empty item after a last comma, so the loop alone would let it pass. It
    // usually means that a continuation line is missing.
    if (list.back() == L',') throw fault("hex data ends in ','");
    return bytes;
  }

  const std::string& fileName_;
  RegistryMachine& machine_;
  std::size_t lineNumber_ = 0;
  // Set from the first line before any value is read, since it decides how the bytes of string
  // types are taken.
  bool version4_ = false;
  bool keySeen_ = false;
  // Points into the machine's own tree and is replaced at each key line. It is null both before
  // the first key and after a removal; keySeen_ tells the two apart.
  MachineKey* key_ = nullptr;
};

// Writes keys, values and their data as regedit does.
class MachineFileWriter {
 public:
  std::wstring text;

  void key(const std::wstring& path, const MachineKey& key) {
    // Written even for a key without values, so that empty keys survive a round trip. A key's
    // values come before its subkeys, because the next header would claim any value that followed
    // it.
    text += L"[" + path + L"]\r\n";
    for (const auto& [name, value] : key.values) valueLine(value);
    text += L"\r\n";
    for (const auto& [name, subKey] : key.subKeys) {
      // The parameter hides the method of the same name, hence this->.
      this->key(path + L"\\" + subKey->name, *subKey);
    }
  }

 private:
  static std::wstring escaped(const std::wstring& raw) {
    std::wstring out;
    for (wchar_t c : raw) {
      // Only these two characters are escaped; quotedText undoes both.
      if (c == L'\\' || c == L'"') out += L'\\';
      out += c;
    }
    return out;
  }

  // A text regedit can write in quotes: one NUL, at its end, and no line
  // break that would split the line.
  static bool quotable(const MachineValue& value, std::wstring& textOut) {
    if (value.type != REG_SZ || value.bytes.size() % 2 != 0 ||
        value.bytes.size() < 2) {
      return false;
    }
    std::wstring wide(value.bytes.size() / 2, L'\0');
    std::memcpy(wide.data(), value.bytes.data(), value.bytes.size());
    // Without a final NUL the quoted form would not do, since the reader adds one and the data
    // would come back two bytes longer.
    if (wide.back() != L'\0') return false;
    wide.pop_back();
    for (wchar_t c : wide) {
      if (c == L'\0' || c == L'\r' || c == L'\n') return false;
    }
    textOut = wide;
    return true;
  }

  void valueLine(const MachineValue& value) {
    std::wstring line =
        value.name.empty() ? L"@=" : L"\"" + escaped(value.name) + L"\"=";
    std::wstring quoted;
    // A REG_SZ that cannot be quoted falls through to the hexadecimal form and comes out as
    // hex(1):, with its bytes unchanged.
    if (quotable(value, quoted)) {
      text += line + L"\"" + escaped(quoted) + L"\"\r\n";
      return;
    }
    wchar_t form[32];
    // A REG_DWORD of any other length cannot be written as dword: and becomes hex(4): below, which
    // keeps its real size.
    if (value.type == REG_DWORD && value.bytes.size() == 4) {
      DWORD number = 0;
      std::memcpy(&number, value.bytes.data(), 4);
      swprintf(form, 32, L"dword:%08lx", static_cast<unsigned long>(number));
      text += line + form + L"\r\n";
      return;
    }
    if (value.type == REG_BINARY) {
      line += L"hex:";
    } else {
      swprintf(form, 32, L"hex(%lx):", static_cast<unsigned long>(value.type));
      line += form;
    }
    // Lines of at most about 80 characters, continued with a backslash.
    for (std::size_t i = 0; i < value.bytes.size(); ++i) {
      swprintf(form, 32, L"%02x", static_cast<unsigned char>(value.bytes[i]));
      line += form;
      // Stops before the comma, since the reader refuses data that ends in one.
      if (i + 1 == value.bytes.size()) break;
      line += L',';
      // Measured after the comma. A continued line starts with 2 spaces and each byte adds 3
      // characters, so it breaks after 25 bytes, at 77, and the backslash makes 78. The reader
      // trims the spaces when it joins the lines.
      if (line.size() > 76) {
        text += line + L"\\\r\n";
        line = L"  ";
      }
    }
    text += line + L"\r\n";
  }
};

}  // namespace

std::string machineFileBytes(const RegistryMachine& machine,
                             const std::vector<std::wstring>& comments) {
  MachineFileWriter writer;
  writer.text = std::wstring(kVersion5Header) + L"\r\n\r\n";
  for (const std::wstring& comment : comments) {
    writer.text += L"; " + comment + L"\r\n";
  }
  if (!comments.empty()) writer.text += L"\r\n";
  for (const RootName& root : kRootNames) {
    const auto found = machine.roots().find(root.key);
    // A root the machine does not hold is left out of the file.
    if (found == machine.roots().end()) continue;
    for (const auto& [name, subKey] : found->second.subKeys) {
      writer.key(std::wstring(root.longName) + L"\\" + subKey->name, *subKey);
    }
  }
  // The two leading bytes are the UTF-16LE mark, by which decodedLines recognises this encoding
  // when the file is read back.
  return "\xFF\xFE" + bytesOf(writer.text);
}

void readMachineText(const std::string& bytes, const std::string& fileName,
                     RegistryMachine& machine) {
  MachineFileReader(fileName, machine).read(bytes);
}

void readMachineFile(const std::string& path, RegistryMachine& machine) {
  // The runtime would say only "Permission denied".
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A failed query is passed over on purpose: opening the file below then fails and gives the
  // reason.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw MachineFileError(path + ": is a directory, not a machine file");
  }
  // Binary mode keeps the bytes as they are; text mode would translate line ends, which breaks
  // UTF-16.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw MachineFileError(path + ": machine file cannot be read (" +
                           std::strerror(errno) + ")");
  }
  // The extra brackets around the first argument keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)),
                          std::istreambuf_iterator<char>());
  readMachineText(bytes, path, machine);
}

}  // namespace pxhost
