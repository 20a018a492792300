#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/hosted_plugin.h"
#include "tests/support/shipped_dll.h"

namespace {

constexpr std::size_t kRecordSize = 5162;
constexpr std::size_t kGuardSize = 64;

using GetPluginInfoFunction = void(WINAPI*)(void*);

// The shipped DLL's own export, called on a raw byte image of the record so
// that the layout is checked independently of the module's struct.
class PluginInfoRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(pxhost::windowsPathFor(pxtest::shippedDllPath()).c_str());
    ASSERT_NE(module_, nullptr);
    getPluginInfo_ = reinterpret_cast<GetPluginInfoFunction>(
        GetProcAddress(module_, "GetPluginInfo"));
    ASSERT_NE(getPluginInfo_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  std::vector<std::uint8_t> callWith(std::uint32_t hostVersion) {
    std::vector<std::uint8_t> bytes(kRecordSize + kGuardSize, 0xCC);
    std::memcpy(bytes.data(), &hostVersion, 4);
    getPluginInfo_(bytes.data());
    return bytes;
  }

  HMODULE module_ = nullptr;
  GetPluginInfoFunction getPluginInfo_ = nullptr;
};

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes,
                                std::size_t offset, std::size_t length) {
  return {bytes.begin() + offset, bytes.begin() + offset + length};
}

TEST_F(PluginInfoRecord, FillsEveryFieldOfAnAcceptedRecord) {
  const auto bytes = callWith(0x10000);
  EXPECT_EQ(slice(bytes, 0, 4), (std::vector<std::uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(slice(bytes, 4, 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 3, 3, 0}));
  const char shortName[] = "pxPSPlugin";
  EXPECT_EQ(std::memcmp(&bytes[12], shortName, sizeof shortName), 0);
  for (std::size_t i = 12 + sizeof shortName; i < 273; ++i) {
    ASSERT_EQ(bytes[i], 0xCC) << "offset " << i;
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[273]), "Pelorin PSPlugin");
  EXPECT_EQ(bytes[534], 0);
  EXPECT_EQ(slice(bytes, 535, 4), (std::vector<std::uint8_t>{0, 0, 1, 0}));
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[800]),
               "Detects plugin directories of Photoshop compatible applications.");
  std::uint32_t handler = 0;
  std::memcpy(&handler, &bytes[5158], 4);
  EXPECT_NE(handler, 0u);
  for (std::size_t i = kRecordSize; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], 0xCC) << "offset " << i;
  }
}

}  // namespace
