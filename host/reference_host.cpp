#include "host/reference_host.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace pxhost {
namespace {

// Each host's context value is its own address; the plug-in hands it back on
// every call, and only live hosts are answered.
std::set<ReferenceHost*>& liveHosts() {
  static std::set<ReferenceHost*> hosts;
  return hosts;
}

std::string textAt(const void* address) {
  return address ? std::string(static_cast<const char*>(address)) : "";
}

}  // namespace

ReferenceHost::ReferenceHost() {
  std::memset(&record_, 0xA5, sizeof record_);
  record_.hostContext = context();
  record_.hostCallback = &ReferenceHost::messageFunction;
  liveHosts().insert(this);
}

ReferenceHost::~ReferenceHost() { liveHosts().erase(this); }

std::uint32_t ReferenceHost::context() const {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this));
}

void ReferenceHost::setParameter(const std::string& group,
                                 const std::string& name,
                                 const std::string& value) {
  parameters_[group][name] = value;
}

void ReferenceHost::setVariable(const std::string& name,
                                const std::string& value) {
  variables_[name] = value;
}

std::optional<std::string> ReferenceHost::variable(
    const std::string& name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

std::string ReferenceHost::expand(const std::string& text) const {
  std::string expanded;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('%', pos);
    const std::size_t close =
        open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) break;
    expanded.append(text, pos, open - pos);
    const auto value = variable(text.substr(open + 1, close - open - 1));
    if (value) {
      expanded += *value;
      pos = close + 1;
    } else {
      // Not a known variable: keep the first '%' and look again from the
      // second, which may open a reference of its own.
      expanded += '%';
      pos = open + 1;
    }
  }
  expanded.append(text, pos, std::string::npos);
  return expanded;
}

std::uint32_t WINAPI ReferenceHost::messageFunction(std::uint32_t context,
                                                    const char* message,
                                                    void* data, void* extra,
                                                    std::uint32_t last) {
  auto* host =
      reinterpret_cast<ReferenceHost*>(static_cast<std::uintptr_t>(context));
  if (liveHosts().count(host) == 0) return 0;
  HostCall call;
  call.context = context;
  call.message = textAt(message);
  call.data = reinterpret_cast<std::uintptr_t>(data);
  call.extra = reinterpret_cast<std::uintptr_t>(extra);
  call.last = last;
  if (call.message == pxps::kGetParameterMessage) {
    const auto* query = static_cast<const pxps::ParamQuery*>(data);
    if (query) call.dataText = textAt(query->group) + "." + textAt(query->name);
  } else {
    call.dataText = textAt(data);
  }
  if (call.message == pxps::kSetVariableMessage) call.extraText = textAt(extra);
  call.answer = host->answer(message, data, extra);
  if (extra && call.message != pxps::kSetVariableMessage) {
    call.answerText = host->filledText(call);
  }
  host->calls_.push_back(std::move(call));
  return host->calls_.back().answer;
}

std::string ReferenceHost::filledText(const HostCall& fill) const {
  // The buffer is as large as the size query before it answered; a host
  // that answered more than that has written past it, so read no further.
  const auto query = std::find_if(
      calls_.rbegin(), calls_.rend(), [&fill](const HostCall& call) {
        return call.message == fill.message && call.data == fill.data &&
               call.extra == 0;
      });
  if (query == calls_.rend()) return "";
  const char* filled = reinterpret_cast<const char*>(fill.extra);
  return std::string(filled,
                     strnlen(filled, std::min(fill.answer, query->answer)));
}

std::optional<std::string> ReferenceHost::valueAsked(const char* message,
                                                     void* data) const {
  const std::string name = textAt(message);
  if (name == pxps::kGetParameterMessage) {
    const auto* query = static_cast<const pxps::ParamQuery*>(data);
    const auto group = parameters_.find(textAt(query->group));
    if (group == parameters_.end()) return std::nullopt;
    const auto value = group->second.find(textAt(query->name));
    if (value == group->second.end()) return std::nullopt;
    return value->second;
  }
  if (name == pxps::kGetVariableMessage) return variable(textAt(data));
  if (name == pxps::kParseTextMessage) return expand(textAt(data));
  return std::nullopt;
}

std::uint32_t ReferenceHost::answer(const char* message, void* data,
                                    void* extra) {
  if (override_) {
    if (const auto answered = override_(message, data, extra)) return *answered;
  }
  if (textAt(message) == pxps::kSetVariableMessage) {
    setVariable(textAt(data), textAt(extra));
    return 1;
  }
  const auto value = valueAsked(message, data);
  if (!value) return 0;
  const auto needed = static_cast<std::uint32_t>(value->size() + 1);
  // The size query and the fill call are answered alike; only the fill call
  // carries a buffer, of the size answered before.
  if (extra) std::memcpy(extra, value->c_str(), needed);
  return needed;
}

std::vector<std::string> unexpandedReferences(const std::string& text) {
  std::vector<std::string> found;
  std::size_t open = text.find('%');
  while (open != std::string::npos) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && name.find_first_of("\\/ ") == std::string::npos) {
      found.push_back(name);
      open = text.find('%', close + 1);
    } else {
      open = close;
    }
  }
  return found;
}

}  // namespace pxhost
