#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/hosted_plugin.h"
#include "host/pe_image.h"
#include "host/proc_address.h"
#include "plugin/module_identity.h"
#include "tests/fixtures/shipped_dll.h"
#include "version_numbers.h"

namespace {

// The record's layout written out as the host sees it, independently of the
// module's own struct.
constexpr std::size_t kRecordSize = 5162;
constexpr std::size_t kHandlerOffset = 5158;
constexpr std::size_t kGuardSize = 64;
constexpr std::uint8_t kFiller = 0xCC;

struct TextField {
  const char* name;
  std::size_t offset;
  std::size_t width;
  const char* text;
};
// author and legalNotice are ours to choose; their shape is checked below.
constexpr TextField kTextFields[] = {
    {"shortName", 12, 261, "pxPSPlugin"},
    {"fullName", 273, 261, "Pelorin PSPlugin"},
    {"author", 539, 261, PXPS_AUTHOR},
    {"description", 800, 4097,
     "Detects plugin directories of Photoshop compatible applications."},
    {"legalNotice", 4897, 261, PXPS_LEGAL_NOTICE},
};

using Bytes = std::vector<std::uint8_t>;
using RawGetPluginInfo = void(WINAPI*)(void* record);

Bytes filledWith(std::uint32_t hostVersion, std::size_t size) {
  Bytes bytes(size, kFiller);
  std::memcpy(bytes.data(), &hostVersion, sizeof hostVersion);
  return bytes;
}

// What an accepted call must leave: each field written, the text fields'
// tails and everything past the record as the host filled them.
Bytes expectedRecord(std::uint32_t hostVersion, std::uint32_t handler) {
  Bytes bytes = filledWith(hostVersion, kRecordSize + kGuardSize);
  const std::uint8_t words[] = {0, 0, 0, 0, 0x00, 0x03, 0x03, 0x00};
  std::memcpy(&bytes[4], words, sizeof words);
  for (const TextField& field : kTextFields) {
    std::memcpy(&bytes[field.offset], field.text, std::strlen(field.text) + 1);
  }
  bytes[534] = 0;
  // major.minor.patch as the bytes patch, minor, major, 0.
  const std::uint8_t pluginVersion[] = {PXPS_VERSION_PATCH, PXPS_VERSION_MINOR,
                                        PXPS_VERSION_MAJOR, 0x00};
  std::memcpy(&bytes[535], pluginVersion, sizeof pluginVersion);
  std::memcpy(&bytes[kHandlerOffset], &handler, sizeof handler);
  return bytes;
}

std::uint32_t handlerIn(const Bytes& bytes) {
  std::uint32_t handler = 0;
  std::memcpy(&handler, &bytes[kHandlerOffset], sizeof handler);
  return handler;
}

// Names the first byte that differs, so a failure says which field is wrong.
std::optional<std::size_t> firstDifference(const Bytes& actual,
                                           const Bytes& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] != expected[i]) return i;
  }
  return std::nullopt;
}

bool liesInCodeOf(HMODULE module, std::uint32_t address) {
  const IMAGE_NT_HEADERS* nt = pxhost::ntHeadersOf(module);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  const auto base = reinterpret_cast<std::uintptr_t>(module);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const std::uintptr_t begin = base + section->VirtualAddress;
    const std::uintptr_t end = begin + section->Misc.VirtualSize;
    if (address >= begin && address < end) {
      return (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
    }
  }
  return false;
}

// The shipped DLL's own export, called on raw bytes.
class PluginInfoRecord : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(getPluginInfo_, nullptr); }

  Bytes callWith(std::uint32_t hostVersion) {
    Bytes bytes = filledWith(hostVersion, kRecordSize + kGuardSize);
    getPluginInfo_(bytes.data());
    return bytes;
  }

  pxhost::HostedPlugin plugin_{pxtest::shippedDllPath()};
  RawGetPluginInfo getPluginInfo_ =
      pxhost::procAddress<RawGetPluginInfo>(plugin_.module(), "GetPluginInfo");
};

TEST_F(PluginInfoRecord, VersionGateIsAnUnsignedTestAt0x10000) {
  const struct {
    std::uint32_t hostVersion;
    bool accepted;
  } cases[] = {{0, false},      {0xFFFF, false},    {0x10000, true},
               {0x10001, true}, {0x80000000, true}, {0xFFFFFFFF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "hostVersion 0x" << std::hex << c.hostVersion);
    const Bytes bytes = callWith(c.hostVersion);
    const Bytes expected =
        c.accepted ? expectedRecord(c.hostVersion, handlerIn(bytes))
                   : filledWith(c.hostVersion, kRecordSize + kGuardSize);
    const auto differs = firstDifference(bytes, expected);
    EXPECT_FALSE(differs) << "first wrong byte at offset " << *differs;
    if (c.accepted) {
      EXPECT_TRUE(liesInCodeOf(plugin_.module(), handlerIn(bytes)));
    }
  }
  EXPECT_TRUE(plugin_.boxes().empty());
}

TEST_F(PluginInfoRecord, HandlerIsTheOneTheHostDrivesEventsThrough) {
  const Bytes bytes = callWith(0x10000);
  EXPECT_EQ(handlerIn(bytes),
            reinterpret_cast<std::uintptr_t>(plugin_.info().eventsHandler));
}

TEST_F(PluginInfoRecord, SecondCallGivesTheSameRecord) {
  Bytes first = callWith(0x10000);
  const Bytes once = first;
  getPluginInfo_(first.data());
  EXPECT_EQ(first, once);
  EXPECT_EQ(callWith(0x10000), once);
}

// Guard bytes catch writes past the record; a no-access page right after its
// last byte also catches reads.
TEST_F(PluginInfoRecord, TouchesNothingPastTheHandler) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  const std::size_t usable = (kRecordSize + page - 1) / page * page;
  auto* region = static_cast<std::uint8_t*>(VirtualAlloc(
      nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(region, nullptr);
  DWORD oldProtection = 0;
  ASSERT_TRUE(
      VirtualProtect(region + usable, page, PAGE_NOACCESS, &oldProtection));
  std::uint8_t* record = region + usable - kRecordSize;
  const Bytes before = filledWith(0x10000, kRecordSize);
  std::memcpy(record, before.data(), kRecordSize);

  getPluginInfo_(record);

  const Bytes after(record, record + kRecordSize);
  Bytes expected = expectedRecord(0x10000, handlerIn(after));
  expected.resize(kRecordSize);
  EXPECT_EQ(after, expected);
  VirtualFree(region, 0, MEM_RELEASE);
}

TEST(PluginIdentity, AuthorAndNoticeNameTheAuthor) {
  const std::string author = PXPS_AUTHOR;
  const std::string notice = PXPS_LEGAL_NOTICE;
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(author, parts,
                               std::regex(R"((.+) \((https?://[^ ()]+)\))")))
      << author;
  EXPECT_NE(notice.find(parts[1].str()), std::string::npos) << notice;
  EXPECT_TRUE(std::regex_search(notice, std::regex(R"(\b(19|20)\d\d\b)")))
      << notice;
  EXPECT_EQ(notice.find('\n'), std::string::npos);
}

}  // namespace
