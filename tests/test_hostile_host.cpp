// A host that answers the buffer protocol badly: absurd sizes, fills shorter
// than announced or without their NUL, and very long texts. The plug-in
// reports what it cannot serve, never reads or writes past a buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "detect/configuration.h"
#include "tests/fixtures/event_cycle.h"
#include "tests/fixtures/plugin_session.h"

namespace {

constexpr char kKey[] = "HKCU\\Software\\PxTest\\Product";
constexpr char kLabel[] = "InstallDir";
constexpr char kRawDefault[] = "%DefaultFolder%";
constexpr char kDefault[] = "C:\\Plug-ins by default";

void configureHost(pxhost::ReferenceHost& host) {
  pxtest::configure(host, kKey, kLabel, kRawDefault);
  host.setVariable("DefaultFolder", kDefault);
}

// The one answer the host gets wrong: the size it announces for one message
// about DefaultPath, and the bytes it then writes (without a NUL unless the
// bytes hold one).
struct BadAnswer {
  const char* name;
  const char* message;  // CM_GETPCPARAM for the parameter, CM_PARSETEXT for
                        // its expansion
  std::uint32_t size;
  std::string fill;
  // Either the box it brings about, or the InstallPath that results.
  const char* boxCaption;
  const char* boxText;
  std::string installPath;
};

void PrintTo(const BadAnswer& answer, std::ostream* out) {
  *out << answer.name;
}

constexpr char kDetectCaption[] = "C++ Exception: DetectInstallDir";

const BadAnswer kBadAnswers[] = {
    {"parameter size all ones", pxps::kGetParameterMessage, 0xFFFFFFFF, "",
     kDetectCaption, "std::bad_alloc", ""},
    {"parameter size 2 GiB", pxps::kGetParameterMessage, 0x7FFFFFFF, "",
     kDetectCaption, "std::bad_alloc", ""},
    {"expansion size all ones", pxps::kParseTextMessage, 0xFFFFFFFF, "",
     kDetectCaption, "std::bad_alloc", ""},
    {"expansion size 2 GiB", pxps::kParseTextMessage, 0x7FFFFFFF, "",
     kDetectCaption, "std::bad_alloc", ""},
    {"parameter filled short", pxps::kGetParameterMessage, 64,
     "%DefaultFolder%", nullptr, nullptr, kDefault},
    {"expansion filled short", pxps::kParseTextMessage, 300, "C:\\Short",
     nullptr, nullptr, "C:\\Short"},
    {"parameter filled without NUL", pxps::kGetParameterMessage, 15,
     "%DefaultFolder%", nullptr, nullptr, kDefault},
    {"expansion filled without NUL", pxps::kParseTextMessage, 10, "C:\\Exactly",
     nullptr, nullptr, "C:\\Exactly"},
    {"parameter announced but not filled", pxps::kGetParameterMessage, 32, "",
     pxps::kConfigurationBoxCaption, pxps::kConfigurationBoxText, ""},
};

// Whether a call is the one about DefaultPath that the bad answer replaces.
bool isAboutDefaultPath(const char* message, const void* data) {
  if (std::strcmp(message, pxps::kGetParameterMessage) == 0) {
    return std::strcmp(static_cast<const pxps::ParamQuery*>(data)->name,
                       "DefaultPath") == 0;
  }
  return std::strcmp(message, pxps::kParseTextMessage) == 0 &&
         std::strcmp(static_cast<const char*>(data), kRawDefault) == 0;
}

class HostileHost : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(HostileHost, IsReportedOrReadWithinTheBuffer) {
  const BadAnswer& bad = GetParam();
  pxtest::WatchedPlugin watched;
  std::size_t sizeQueries = 0;
  std::size_t fills = 0;
  const auto misbehave = [&](const char* message, void* data,
                             void* extra) -> std::optional<std::uint32_t> {
    if (std::strcmp(message, bad.message) != 0 ||
        !isAboutDefaultPath(message, data)) {
      return std::nullopt;
    }
    if (!extra) {
      ++sizeQueries;
      return bad.size;
    }
    ++fills;
    // The buffer must be exactly the size announced: the host may fill all
    // of it.
    EXPECT_EQ(watched.heap.blockSize(extra), bad.size);
    std::memcpy(extra, bad.fill.data(), bad.fill.size());
    return bad.size;
  };
  const pxtest::CycleRecord record = pxtest::runCycle(
      watched, {pxtest::Step::kStart, pxtest::Step::kRun, pxtest::Step::kEnd},
      configureHost, misbehave);

  EXPECT_EQ(sizeQueries, 1u);
  EXPECT_EQ(record.blocksLeft, 0u);
  EXPECT_EQ(watched.heap.guardViolations(), 0u);
  // A size no buffer can have is never followed by a fill call.
  EXPECT_EQ(fills, bad.size >= 0x7FFFFFFF ? 0u : 1u);
  if (bad.boxCaption) {
    ASSERT_EQ(record.boxes.size(), 1u);
    EXPECT_EQ(record.boxes[0].caption, bad.boxCaption);
    EXPECT_EQ(record.boxes[0].text, bad.boxText);
    EXPECT_TRUE(record.writes.empty());
  } else {
    EXPECT_TRUE(record.boxes.empty());
    ASSERT_EQ(record.writes.size(), 1u);
    EXPECT_EQ(record.writes[0].value, bad.installPath);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileHost,
                         ::testing::ValuesIn(kBadAnswers));

// Texts about the size of the host's own buffers (512) and far beyond: every
// character reaches the installer, and a key or value name that long is
// simply not found.
TEST(LongParameters, ReachInstallPathWhole) {
  pxtest::WatchedPlugin watched;
  for (const std::size_t length : {511u, 512u, 513u, 4096u}) {
    SCOPED_TRACE(length);
    std::string path = "C:\\";
    for (std::size_t i = path.size(); i < length; ++i) {
      path += static_cast<char>('a' + i % 26);
    }
    const std::string longName(length, 'k');
    const auto configure = [&](pxhost::ReferenceHost& host) {
      pxtest::configure(host, "HKCU\\Software\\" + longName, longName, path);
    };
    const pxtest::CycleRecord record = pxtest::runCycle(
        watched, {pxtest::Step::kStart, pxtest::Step::kRun, pxtest::Step::kEnd},
        configure);
    EXPECT_TRUE(record.boxes.empty());
    ASSERT_EQ(record.writes.size(), 1u);
    EXPECT_EQ(record.writes[0].value, path);
    EXPECT_EQ(record.blocksLeft, 0u);
    EXPECT_EQ(record.keysLeft, 0u);
  }
  EXPECT_EQ(watched.heap.guardViolations(), 0u);
}

}  // namespace
