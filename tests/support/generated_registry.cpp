#include "tests/support/generated_registry.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace pxtest {
namespace {

class Dice {
 public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  std::size_t below(std::size_t n) { return rng_() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T& oneOf(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::mt19937 rng_;
};

// Version texts as the standard conversion would and would not read them.
// clang-format off
const char* const kVersionTexts[] = {
    // ordinary
    "7.0", "8.0", "5.5", "10", "10.0", "9.5", "7", "007", "+3", "-0", "0",
    "-1", "  7.5", " 8", "8.0 Beta", "5.", ".5", "-.5", "1.5e1",
    // forms a C library reads but a decimal reader must not
    "nan", "NaN", "inf", "-inf", "INFINITY", "0x10", "0X1p4",
    // beyond single precision, or at its edges
    "1e39", "-1e39", "1e-50", "1e400", "-1e400", "3.4028235e38",
    "3.4028236e38", "16777217", "1.17549435e-38", "8e-46", "6.9999999999",
    "7.000000001",
    // no number, or a number and then something else
    "CS", "CS6", "1e", "1e+", "e5", "-", "+", "7,5", "6..0", "7.0.1", "1_000"};
// clang-format on

// Texts that all read as 7: the same version reached in many ways.
const char* const kSevens[] = {
    "7",     "7.0",     "7.00",        "07",           " 7",   "7e0",
    "70e-1", "0.7e1",   "7.0 Beta",    "7x",           "+7",   "7,5",
    "7.",    "007.000", "7.000000001", "6.9999999999", "7.0.1"};

const char* const kPaintShopProDecoys[] = {
    "paint shop pro 8",        "PAINT SHOP PRO 9", "Paint Shop Pro",
    "Paint Shop Pro9",         "Paint Shop Pro ",  "Jasc Animation Shop 3",
    "Paint Shop Photo Pro X3", "Paint  Shop Pro 9"};

const char kSeparators[] = {' ', '-', '_', 'X', '.', '7'};

const DWORD kTypes[] = {REG_SZ,        REG_SZ,       REG_SZ,
                        REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD,
                        REG_BINARY,    REG_QWORD,    REG_NONE};

bool isStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string randomCase(Dice& dice, std::string text) {
  if (!dice.chance(25)) return text;
  for (char& c : text) {
    c = static_cast<char>(dice.chance(50) ? std::toupper(c) : std::tolower(c));
  }
  return text;
}

std::string longName(Dice& dice, const std::string& prefix) {
  std::string name = prefix;
  switch (dice.below(3)) {
    case 0:
      name += "8.";
      name.append(255 - name.size(), '0');  // reads as 8
      break;
    case 1:
      name += "1";
      name.append(255 - name.size(), '0');  // beyond float: infinity
      break;
    default:
      while (name.size() < 255) name += static_cast<char>('a' + dice.below(26));
  }
  return name;
}

std::string versionText(Dice& dice, const std::string& prefix) {
  if (dice.chance(6)) return longName(dice, prefix);
  if (dice.chance(25)) {
    return prefix + std::to_string(dice.below(20)) + "." +
           std::to_string(dice.below(10));
  }
  return prefix + dice.oneOf(kVersionTexts);
}

// A folder text of printable characters, exactly length long.
std::string folderText(Dice& dice, std::size_t length) {
  std::string text = "C:\\Gen\\" + std::to_string(dice.below(100000)) + "\\";
  while (text.size() < length) text += static_cast<char>('a' + dice.below(26));
  text.resize(length);
  return text;
}

GeneratedValue makeValue(Dice& dice, const std::string& name) {
  GeneratedValue value;
  value.name = randomCase(dice, name);
  value.type = dice.oneOf(kTypes);
  // Sizes around the 512-byte buffer, or short data.
  const bool nearBuffer = dice.chance(30);
  const std::size_t size = nearBuffer ? 510 + dice.below(4) : dice.below(40);
  if (isStringType(value.type)) {
    const bool terminated = dice.chance(70) && size > 0;
    value.bytes = folderText(dice, size - (terminated ? 1 : 0));
    if (value.type == REG_MULTI_SZ && value.bytes.size() > 8) {
      value.bytes[value.bytes.size() / 2] = '\0';  // a list of two texts
    } else if (dice.chance(10) && value.bytes.size() > 4) {
      value.bytes[3] = '\0';
    }
    if (terminated) value.bytes += '\0';
  } else if (value.type == REG_DWORD || value.type == REG_QWORD) {
    const std::size_t width = value.type == REG_DWORD ? 4 : 8;
    for (std::size_t i = 0; i < width; ++i) {
      value.bytes += dice.chance(70) ? static_cast<char>('A' + dice.below(26))
                                     : static_cast<char>(dice.below(256));
    }
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      value.bytes += static_cast<char>(dice.below(256));
    }
  }
  return value;
}

// Registry names are unique regardless of case.
class NameSet {
 public:
  bool add(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    return names_.insert(upper).second;
  }

 private:
  std::set<std::string> names_;
};

void addVersionKey(std::vector<GeneratedVersionKey>& keys, NameSet& names,
                   GeneratedVersionKey key) {
  if (!key.name.empty() && names.add(key.name)) keys.push_back(std::move(key));
}

GeneratedVersionKey photoshopKey(Dice& dice, const std::string& name) {
  GeneratedVersionKey key;
  key.name = name;
  if (dice.chance(85)) key.folder = makeValue(dice, "PluginPath");
  if (dice.chance(15)) key.otherValue = makeValue(dice, "PluginPath2");
  return key;
}

GeneratedVersionKey jascKey(Dice& dice, const std::string& name) {
  GeneratedVersionKey key;
  key.name = name;
  key.hasFilterKey = dice.chance(85);
  key.filterKeyName = randomCase(dice, "ImageProcessingFilter");
  if (key.hasFilterKey && dice.chance(85)) {
    key.folder = makeValue(dice, "Directory1");
  }
  if (dice.chance(15)) key.otherValue = makeValue(dice, "Directory2");
  return key;
}

std::string paintShopProName(Dice& dice, const std::string& version) {
  return std::string("Paint Shop Pro") + dice.oneOf(kSeparators) + version;
}

// A plain REG_SZ folder: for the many candidates of one version, whose
// winner must be told apart by its path.
GeneratedValue plainFolder(Dice& dice, const char* name) {
  return {name, REG_SZ, folderText(dice, 20) + '\0'};
}

void addManySevens(Dice& dice, GeneratedRegistry& generated,
                   NameSet& photoshopNames, NameSet& jascNames) {
  const std::size_t count = 17 + dice.below(6);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string seven =
        std::string(dice.oneOf(kSevens)) + " r" + std::to_string(i);
    if (dice.chance(60)) {
      GeneratedVersionKey key;
      key.name = seven;
      key.folder = plainFolder(dice, "PluginPath");
      addVersionKey(generated.photoshop, photoshopNames, key);
    } else {
      GeneratedVersionKey key;
      key.name = "Paint Shop Pro " + seven;
      key.hasFilterKey = true;
      key.filterKeyName = "ImageProcessingFilter";
      key.folder = plainFolder(dice, "Directory1");
      addVersionKey(generated.jasc, jascNames, key);
    }
  }
}

void addPreviousInstall(Dice& dice, GeneratedRegistry& generated) {
  const bool underUser = dice.chance(50);
  generated.previousRoot = underUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  const std::string prefix = underUser ? "HKCU\\" : "HKLM\\";
  generated.previousKey = "Software\\PxTest\\Prev";
  if (dice.chance(80)) generated.previous = makeValue(dice, "InstallDir");
  const std::string keyTexts[] = {
      prefix + generated.previousKey,
      prefix + generated.previousKey,
      prefix + generated.previousKey,
      prefix + "SOFTWARE\\pxtest\\PREV",
      "hkcu\\" + generated.previousKey,
      "HKEY_CURRENT_USER\\" + generated.previousKey,
      "HKCU/" + generated.previousKey,
      prefix + "Software\\PxTest\\Elsewhere",
      std::string(underUser ? "HKLM\\" : "HKCU\\") + generated.previousKey,
      "HKCU",
  };
  generated.installPathKey = dice.oneOf(keyTexts);
  const char* const labels[] = {"InstallDir", "InstallDir", "INSTALLDIR",
                                "installdir", "Missing"};
  generated.installPathLabel = dice.oneOf(labels);
}

void writeVersionKey(RegistryTree& tree, HKEY root, const std::string& parent,
                     const GeneratedVersionKey& key, bool jasc) {
  const std::string path = parent + "\\" + key.name;
  tree.addKey(root, path);
  const std::string valuePath =
      jasc && key.hasFilterKey ? path + "\\" + key.filterKeyName : path;
  if (jasc && key.hasFilterKey) tree.addKey(root, valuePath);
  for (const auto* value : {&key.folder, &key.otherValue}) {
    if (*value) {
      tree.setValue(root, valuePath, (*value)->name, (*value)->type,
                    (*value)->bytes);
    }
  }
}

std::string printable(const std::string& bytes) {
  std::ostringstream out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out << c;
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  return out.str();
}

void describeKeys(std::ostringstream& out, const char* title,
                  const std::vector<GeneratedVersionKey>& keys) {
  for (const GeneratedVersionKey& key : keys) {
    out << title << " [" << printable(key.name) << "]";
    if (!key.filterKeyName.empty()) {
      out << (key.hasFilterKey ? " filter " + key.filterKeyName : " no filter");
    }
    if (key.folder) {
      out << " " << key.folder->name << " type " << key.folder->type << " ("
          << key.folder->bytes.size() << ") [" << printable(key.folder->bytes)
          << "]";
    }
    out << "\n";
  }
}

}  // namespace

GeneratedRegistry generateRegistry(std::uint32_t seed) {
  Dice dice(seed);
  GeneratedRegistry generated;
  generated.seed = seed;
  generated.defaultPath =
      dice.chance(10) ? folderText(dice, 600)
                      : "C:\\Default\\" + std::to_string(dice.below(100));

  NameSet photoshopNames;
  NameSet jascNames;
  generated.photoshopKey = dice.chance(85);
  generated.jascKey = dice.chance(85);
  if (generated.photoshopKey) {
    for (std::size_t i = dice.below(7); i > 0; --i) {
      addVersionKey(generated.photoshop, photoshopNames,
                    photoshopKey(dice, versionText(dice, "")));
    }
  }
  if (generated.jascKey) {
    for (std::size_t i = dice.below(7); i > 0; --i) {
      const std::string name =
          dice.chance(25) ? dice.oneOf(kPaintShopProDecoys)
                          : paintShopProName(dice, versionText(dice, ""));
      addVersionKey(
          generated.jasc, jascNames,
          jascKey(dice, name.size() > 255 ? name.substr(0, 255) : name));
    }
  }
  if (generated.photoshopKey && generated.jascKey && dice.chance(12)) {
    addManySevens(dice, generated, photoshopNames, jascNames);
  }
  if (dice.chance(20)) {
    generated.misplacedPhotoshop.push_back(photoshopKey(dice, "99.0"));
    generated.misplacedJasc.push_back(jascKey(dice, "Paint Shop Pro 99"));
  }
  addPreviousInstall(dice, generated);
  return generated;
}

void writeRegistry(const GeneratedRegistry& generated, RegistryTree& tree) {
  if (generated.photoshopKey) {
    tree.addKey(HKEY_LOCAL_MACHINE, kGeneratedPhotoshopKey);
  }
  for (const auto& key : generated.photoshop) {
    writeVersionKey(tree, HKEY_LOCAL_MACHINE, kGeneratedPhotoshopKey, key,
                    false);
  }
  if (generated.jascKey) tree.addKey(HKEY_CURRENT_USER, kGeneratedJascKey);
  for (const auto& key : generated.jasc) {
    writeVersionKey(tree, HKEY_CURRENT_USER, kGeneratedJascKey, key, true);
  }
  for (const auto& key : generated.misplacedPhotoshop) {
    writeVersionKey(tree, HKEY_CURRENT_USER, kGeneratedPhotoshopKey, key,
                    false);
  }
  for (const auto& key : generated.misplacedJasc) {
    writeVersionKey(tree, HKEY_LOCAL_MACHINE, kGeneratedJascKey, key, true);
  }
  if (generated.previous) {
    tree.setValue(generated.previousRoot, generated.previousKey,
                  generated.previous->name, generated.previous->type,
                  generated.previous->bytes);
  }
}

std::string describe(const GeneratedRegistry& generated) {
  std::ostringstream out;
  out << "seed " << generated.seed << "\n";
  if (!generated.photoshopKey) out << "no Photoshop key\n";
  describeKeys(out, "Photoshop", generated.photoshop);
  if (!generated.jascKey) out << "no JASC key\n";
  describeKeys(out, "JASC", generated.jasc);
  out << "InstallPathKey [" << generated.installPathKey << "] label ["
      << generated.installPathLabel << "] default ["
      << printable(generated.defaultPath) << "]\n";
  if (generated.previous) {
    out << "previous " << generated.previous->name << " type "
        << generated.previous->type << " (" << generated.previous->bytes.size()
        << ") [" << printable(generated.previous->bytes) << "]\n";
  }
  return out.str();
}

}  // namespace pxtest
