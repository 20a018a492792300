// The guide's tables for installer authors hold every row of the module's
// own tables: each family Editors accepts, each registration's key and each
// registration's names. A row added to the module and not to the guide
// fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "candidates/editor_layouts.h"

namespace {

std::string guideText() {
  std::ifstream file(PXPS_GUIDE_FILE, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every table row of the guide that starts with `| cell |`, joined.
std::string rowsOf(const std::string& guide, const std::string& cell) {
  std::string rows;
  for (std::size_t start = guide.find("\n| " + cell + " |");
       start != std::string::npos;
       start = guide.find("\n| " + cell + " |", start + 1)) {
    rows += guide.substr(start + 1, guide.find('\n', start + 1) - start);
  }
  return rows;
}

TEST(GuideTables, TheEditorsRowNamesEveryFamilyAndSpelling) {
  const std::string editors = rowsOf(guideText(), "`Editors`");
  ASSERT_FALSE(editors.empty());
  for (const pxps::EditorFamilyRow& family : pxps::kEditorFamilies) {
    EXPECT_NE(editors.find(std::string("`") + family.candidateName + "`"),
              std::string::npos)
        << family.candidateName;
    if (family.otherSpelling) {
      EXPECT_NE(editors.find(std::string("`") + family.otherSpelling + "`"),
                std::string::npos)
          << family.otherSpelling;
    }
  }
}

TEST(GuideTables, EveryRegistrationHasItsKeyAndItsNames) {
  const std::string guide = guideText();
  for (const pxps::EditorRegistration& registration :
       pxps::kEditorRegistrations) {
    SCOPED_TRACE(registration.key);
    EXPECT_NE(guide.find(std::string("| `") + registration.key),
              std::string::npos);
    EXPECT_NE(guide.find(std::string("\"") + registration.names->prefix),
              std::string::npos)
        << registration.names->prefix;
  }
}

TEST(GuideTables, EveryArchitectureIsNamed) {
  const std::string architecture = rowsOf(guideText(), "`PluginArchitecture`");
  for (const pxps::ArchitectureRow& row : pxps::kPluginArchitectures) {
    EXPECT_NE(architecture.find(std::string("`") + row.name + "`"),
              std::string::npos)
        << row.name;
  }
}

}  // namespace
