#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/host_boundary.h"
#include "engine/pelorin_engine.h"
#include "host/allocation_hooks.h"
#include "host/reference_host.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxhost::HostCall;
using pxhost::ReferenceHost;
using pxps::PelorinEngine;

std::string bytesAt(const void* address, std::size_t size) {
  return std::string(static_cast<const char*>(address), size);
}

// Every call carries the host's own context and a last argument of 1.
void expectWellFormed(const ReferenceHost& host) {
  for (const HostCall& call : host.calls()) {
    EXPECT_EQ(call.context, host.context()) << call.message;
    EXPECT_EQ(call.last, 1u) << call.message;
  }
}

// The proxy built into this test program, talking to the reference host.
class Proxy : public ::testing::Test {
 protected:
  void TearDown() override { expectWellFormed(host); }

  ReferenceHost host;
  PelorinEngine engine{&host.record()};
};

// The three reading operations, each set up so that the host's value is
// "abcde", with the message it must use.
struct ReadOperation {
  const char* message;
  std::function<std::string(PelorinEngine&)> read;
};
const ReadOperation kReads[] = {
    {"CM_GETPCPARAM",
     [](PelorinEngine& e) { return e.getParameter("Config", "Name"); }},
    {"CM_GETVARIABLE", [](PelorinEngine& e) { return e.getVariable("Var"); }},
    {"CM_PARSETEXT", [](PelorinEngine& e) { return e.parseText("%Var%"); }},
};

TEST_F(Proxy, ReadsInTwoCallsWithTheSameData) {
  host.setParameter("Config", "Name", "abcde");
  host.setVariable("Var", "abcde");
  for (const ReadOperation& op : kReads) {
    SCOPED_TRACE(op.message);
    host.clearCalls();
    EXPECT_EQ(op.read(engine), "abcde");
    const auto& calls = host.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, op.message);
    EXPECT_EQ(calls[1].message, op.message);
    EXPECT_EQ(calls[0].data, calls[1].data);
    EXPECT_NE(calls[0].data, 0u);
    EXPECT_EQ(calls[0].extra, 0u);
    EXPECT_EQ(calls[0].answer, 6u);
    EXPECT_NE(calls[1].extra, 0u);
  }
}

TEST_F(Proxy, ParamQueryCarriesOneZeroAreaThroughBothCalls) {
  struct Seen {
    pxps::ParamQuery query;
    std::string area;
  };
  std::vector<Seen> seen;
  host.setOverride([&](const char*, void* data,
                       void* extra) -> std::optional<std::uint32_t> {
    auto* query = static_cast<pxps::ParamQuery*>(data);
    seen.push_back({*query, bytesAt(query->zeroArea, 10)});
    if (!extra) {
      // The host may use the area; the proxy must hand it back as left.
      std::memset(query->zeroArea, 0x5A, 10);
      return 3;
    }
    std::memcpy(extra, "ab", 3);
    return 3;
  });
  EXPECT_EQ(engine.getParameter("Config", "Name"), "ab");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].area, std::string(10, '\0'));
  EXPECT_EQ(seen[1].area, std::string(10, '\x5A'));
  EXPECT_EQ(seen[0].query.zeroArea, seen[1].query.zeroArea);
  EXPECT_EQ(seen[0].query.group, seen[1].query.group);
  EXPECT_EQ(seen[0].query.name, seen[1].query.name);
  EXPECT_EQ(host.calls()[1].dataText, "Config.Name");
}

TEST_F(Proxy, EmptyNamesAreRaisedAsPlainTextsBeforeAnyCall) {
  const struct {
    std::function<void()> call;
    const char* raised;
  } cases[] = {
      {[&] { engine.getParameter("", ""); },
       "Invalid group passed to getParameter"},
      {[&] { engine.getParameter("", "Name"); },
       "Invalid group passed to getParameter"},
      {[&] { engine.getParameter("Config", ""); },
       "Invalid name passed to getParameter"},
      {[&] { engine.getVariable(""); },
       "Invalid varname passed to getVariable"},
      {[&] { engine.setVariable("", "value"); },
       "Invalid varname passed to setVariable"},
      {[&] { engine.setVariable("", ""); },
       "Invalid varname passed to setVariable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raised);
    try {
      c.call();
      ADD_FAILURE() << "nothing raised";
    } catch (const char* text) {
      EXPECT_STREQ(text, c.raised);
    } catch (...) {
      ADD_FAILURE() << "raised something other than a plain text";
    }
  }
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(Proxy, EmptyTextIsParsedWithoutTheHost) {
  EXPECT_EQ(engine.parseText(""), "");
  EXPECT_TRUE(host.calls().empty());
}

// Hosts that answer oddly: the result never reaches past the answered size
// and never past the first NUL; an answer of 0 ends the read at once.
TEST_F(Proxy, ResultIsTheAnsweredBytesUpToTheFirstNul) {
  const struct {
    std::uint32_t answer;
    std::string written;
    const char* result;
  } cases[] = {
      {0, "", ""},
      {4, "abcd", "abcd"},  // no NUL at all
      {10, std::string("ab\0", 3), "ab"},
      {10, "", ""},  // nothing written: the buffer came zero-filled
      {1, std::string(1, '\0'), ""},
      {3, std::string("a\0c", 3), "a"},
  };
  for (const ReadOperation& op : kReads) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << op.message << ", answer " << c.answer << ", "
                   << c.written.size() << " bytes written");
      host.clearCalls();
      std::string bufferOnArrival;
      host.setOverride(
          [&](const char*, void*, void* extra) -> std::optional<std::uint32_t> {
            if (extra) {
              bufferOnArrival = bytesAt(extra, c.answer);
              std::memcpy(extra, c.written.data(), c.written.size());
            }
            return c.answer;
          });
      EXPECT_EQ(op.read(engine), c.result);
      EXPECT_EQ(host.calls().size(), c.answer == 0 ? 1u : 2u);
      if (c.answer != 0) {
        EXPECT_EQ(bufferOnArrival, std::string(c.answer, '\0'));
      }
    }
  }
}

// What the host finds in each buffer: the text up to its inner NUL, then
// only NULs to the buffer's end (the text's length and one).
TEST_F(Proxy, TextsAreSentOnlyUpToAnInnerNul) {
  const std::string inner("ab\0cd", 5);
  const std::string sent("ab\0\0\0\0", 6);
  const struct {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"getParameter", [&] { engine.getParameter(inner, inner); }},
      {"getVariable", [&] { engine.getVariable(inner); }},
      {"parseText", [&] { engine.parseText(inner); }},
      {"setVariable", [&] { engine.setVariable(inner, inner); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> buffers;
    host.setOverride([&](const char* message, void* data,
                         void* extra) -> std::optional<std::uint32_t> {
      if (std::strcmp(message, "CM_GETPCPARAM") == 0) {
        const auto* query = static_cast<const pxps::ParamQuery*>(data);
        buffers.push_back(bytesAt(query->group, sent.size()));
        buffers.push_back(bytesAt(query->name, sent.size()));
      } else {
        buffers.push_back(bytesAt(data, sent.size()));
      }
      if (std::strcmp(message, "CM_SETVARIABLE") == 0) {
        buffers.push_back(bytesAt(extra, sent.size()));
      }
      return 0;
    });
    c.call();
    EXPECT_FALSE(buffers.empty());
    for (const std::string& buffer : buffers) EXPECT_EQ(buffer, sent);
  }
}

TEST_F(Proxy, EmptyValueIsSentAsOneNul) {
  std::optional<char> firstValueByte;
  host.setOverride(
      [&](const char*, void*, void* extra) -> std::optional<std::uint32_t> {
        if (extra) firstValueByte = *static_cast<const char*>(extra);
        return 0;  // a refused write goes unnoticed
      });
  engine.setVariable("InstallPath", "");
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].message, "CM_SETVARIABLE");
  EXPECT_EQ(host.calls()[0].dataText, "InstallPath");
  EXPECT_EQ(firstValueByte, '\0');
}

// The same protocol as the shipped DLL speaks it in a run, with the size of
// every buffer it hands over read from its own heap.
class ShippedProxy : public ::testing::Test {
 protected:
  struct Seen {
    std::string message;
    std::optional<std::size_t> dataSize{}, extraSize{}, areaSize{};
    std::string area{};
  };

  ShippedProxy() {
    session.host.setVariable("Vendor", "Pelorin");
    session.host.setOverride([this](
                                 const char* message, void* data,
                                 void* extra) -> std::optional<std::uint32_t> {
      Seen s{message, heap.blockSize(data), heap.blockSize(extra)};
      if (s.message == "CM_GETPCPARAM") {
        const auto* query = static_cast<const pxps::ParamQuery*>(data);
        s.dataSize = heap.blockSize(query->group);
        s.extraSize = heap.blockSize(extra);
        s.areaSize = heap.blockSize(query->zeroArea);
        s.area = bytesAt(query->zeroArea, 10);
      }
      seen.push_back(s);
      return misbehaviour ? misbehaviour(message, data, extra) : std::nullopt;
    });
  }

  pxtest::RegistryTree registry;
  pxtest::PluginSession session{"HKCU\\Software\\PxTest", "InstallDir",
                                "C:\\%Vendor%"};
  pxhost::AllocationHooks heap{session.plugin.module()};
  std::vector<Seen> seen;
  ReferenceHost::Override misbehaviour;
};

TEST_F(ShippedProxy, RunReadsInPairsIntoBuffersOfTheAnsweredSize) {
  const std::size_t before = heap.liveBlocks();
  session.startRunEnd();
  EXPECT_EQ(session.installPath(), "C:\\Pelorin");
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(heap.liveBlocks(), before);  // buffers and proxy all released

  const auto& calls = session.host.calls();
  expectWellFormed(session.host);
  ASSERT_EQ(calls.size(), seen.size());
  ASSERT_FALSE(calls.empty());
  std::vector<std::string> parameters;
  std::size_t i = 0;
  // Pairs for the parameters supplied: up to the first size answered 0.
  for (; i + 1 < calls.size() && calls[i].answer != 0; i += 2) {
    SCOPED_TRACE(testing::Message() << "call " << i << ": " << calls[i].message
                                    << " " << calls[i].dataText);
    ASSERT_NE(calls[i].message, "CM_SETVARIABLE");
    EXPECT_EQ(calls[i].extra, 0u);
    EXPECT_EQ(calls[i + 1].message, calls[i].message);
    EXPECT_EQ(calls[i + 1].data, calls[i].data);
    EXPECT_EQ(seen[i + 1].extraSize, calls[i].answer);
    EXPECT_EQ(seen[i].dataSize, calls[i].message == "CM_GETPCPARAM"
                                    ? sizeof "Config"
                                    : calls[i].dataText.size() + 1);
    if (calls[i].message == "CM_GETPCPARAM") {
      parameters.push_back(calls[i].dataText);
      EXPECT_EQ(seen[i].areaSize, 10u);
      EXPECT_EQ(seen[i].area, std::string(10, '\0'));
    }
  }
  EXPECT_EQ(parameters, (std::vector<std::string>{"Config.InstallPathKey",
                                                  "Config.InstallPathLabel",
                                                  "Config.DefaultPath"}));
  // The optional parameters, not supplied: a size query each, nothing more.
  for (const char* name :
       {"Config.Editors", "Config.PluginArchitecture",
        "Config.PathListVariable", "Config.NameListVariable"}) {
    ASSERT_LT(i, calls.size());
    EXPECT_EQ(calls[i].message, "CM_GETPCPARAM");
    EXPECT_EQ(calls[i].dataText, name);
    EXPECT_EQ(calls[i].extra, 0u);
    EXPECT_EQ(calls[i].answer, 0u);
    ++i;
  }
  ASSERT_EQ(i + 1, calls.size());
  EXPECT_EQ(calls[i].message, "CM_SETVARIABLE");
  EXPECT_EQ(calls[i].dataText, "InstallPath");
  EXPECT_EQ(seen[i].dataSize, sizeof "InstallPath");
  EXPECT_EQ(seen[i].extraSize, sizeof "C:\\Pelorin");
}

TEST_F(ShippedProxy, AnswerWithoutNulGivesTheAnsweredLetters) {
  misbehaviour = [](const char* message, void* data,
                    void* extra) -> std::optional<std::uint32_t> {
    if (std::strcmp(message, "CM_PARSETEXT") != 0 ||
        std::strcmp(static_cast<const char*>(data), "C:\\%Vendor%") != 0) {
      return std::nullopt;
    }
    if (extra) std::memcpy(extra, "C:\\P", 4);
    return 4;
  };
  session.startRunEnd();
  EXPECT_EQ(session.installPath(), "C:\\P");
}

// Each allocation of a run failed in turn: the host never gets a missing
// buffer, and every buffer made before the failure is released.
TEST_F(ShippedProxy, FailedAllocationNeverReachesTheHost) {
  const std::size_t before = heap.liveBlocks();
  for (std::uint64_t nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
    session.host.clearCalls();
    heap.resetCounters();
    heap.failOnly(nth);
    session.startRunEnd();
    heap.failNone();
    const auto& calls = session.host.calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_NE(calls[i].data, 0u) << calls[i].message;
      if (calls[i].message == "CM_SETVARIABLE") {
        EXPECT_NE(calls[i].extra, 0u);
      } else if (calls[i].extra == 0 && calls[i].answer != 0 &&
                 i + 1 < calls.size() && calls[i + 1].data == calls[i].data) {
        // A size query whose buffer could not be made ends the read there.
        EXPECT_NE(calls[i + 1].extra, 0u) << "fill call without a buffer";
      }
    }
    EXPECT_EQ(heap.liveBlocks(), before);
    if (heap.failures() == 0) break;  // past the run's last allocation
    session.plugin.clearBoxes();
  }
}

}  // namespace
