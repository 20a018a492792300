#include "tests/support/observed_session.h"

#include <gtest/gtest.h>

#include "engine/host_boundary.h"

namespace pxtest {

std::vector<std::string> callLines(const pxhost::ReferenceHost& host) {
  std::vector<std::string> lines;
  for (const pxhost::HostCall& call : host.calls()) {
    if (call.message == pxps::kSetVariableMessage) {
      lines.push_back(call.message + " " + call.dataText + " = " +
                      call.extraText);
    } else if (call.extra == 0) {
      lines.push_back(call.message + " " + call.dataText + ": size " +
                      std::to_string(call.answer));
    } else {
      lines.push_back(call.message + " " + call.dataText + ": fill");
    }
  }
  return lines;
}

std::vector<std::string> expectedReadLines(const std::string& name,
                                           const std::string& raw,
                                           const std::string& expanded) {
  const std::string query =
      std::string(pxps::kGetParameterMessage) + " Config." + name + ": ";
  if (raw.empty()) return {query + "size 0"};
  // An empty raw text is never sent for expansion; any other is, and its
  // expansion is fetched even when it comes back empty (a lone NUL).
  const std::string parse = std::string(pxps::kParseTextMessage) + " " + raw;
  return {query + "size " + std::to_string(raw.size() + 1), query + "fill",
          parse + ": size " + std::to_string(expanded.size() + 1),
          parse + ": fill"};
}

std::vector<std::string> installPathWrites(const pxhost::ReferenceHost& host) {
  std::vector<std::string> writes;
  for (const pxhost::HostCall& call : host.calls()) {
    if (call.message == pxps::kSetVariableMessage &&
        call.dataText == "InstallPath") {
      writes.push_back(call.extraText);
    }
  }
  return writes;
}

std::vector<std::string> openedKeyPaths(const pxhost::RegistryHooks& hooks) {
  std::vector<std::string> paths;
  for (const pxhost::RegistryCall& call : hooks.calls()) {
    if (call.function == pxhost::RegistryFunction::kOpenKey) {
      paths.push_back(call.argument.empty()
                          ? call.keyPath
                          : call.keyPath + "\\" + call.argument);
    }
  }
  return paths;
}

std::uint64_t registryCallCount(const pxhost::RegistryHooks& hooks) {
  using pxhost::RegistryFunction;
  std::uint64_t total = 0;
  for (const auto function :
       {RegistryFunction::kOpenKey, RegistryFunction::kEnumKey,
        RegistryFunction::kQueryValue, RegistryFunction::kCloseKey}) {
    total += hooks.count(function);
  }
  return total;
}

void expectOneBox(const std::vector<pxhost::CapturedBox>& boxes,
                  const std::string& caption, const std::string& text) {
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].type, 0u);
}

}  // namespace pxtest
