#pragma once
// Our own host side of the installer-engine contract: it holds parameter
// groups and installer variables, answers the plug-in's four messages from
// them and records every call it receives.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/host_boundary.h"

namespace pxhost {

// One message received from the plug-in, as it arrived and as answered.
struct HostCall {
  std::uint32_t context = 0;  // the first argument, as the plug-in sent it
  std::string message;
  std::uintptr_t data = 0;
  std::uintptr_t extra = 0;
  std::uint32_t last = 0;
  std::uint32_t answer = 0;
  // What the data and extra buffers held when the call arrived (for
  // CM_GETPCPARAM: group and name; for CM_SETVARIABLE: name and value).
  std::string dataText;
  std::string extraText;
  // What a fill call found in its buffer after the answer: the text given
  // back, never read past the answered size.
  std::string answerText;
};

class ReferenceHost {
 public:
  ReferenceHost();
  ~ReferenceHost();
  ReferenceHost(const ReferenceHost&) = delete;
  ReferenceHost& operator=(const ReferenceHost&) = delete;

  void setParameter(const std::string& group, const std::string& name,
                    const std::string& value);
  void setVariable(const std::string& name, const std::string& value);
  std::optional<std::string> variable(const std::string& name) const;
  const std::map<std::string, std::string>& variables() const {
    return variables_;
  }
  // Parameter groups by name, each its parameters by name.
  const std::map<std::string, std::map<std::string, std::string>>& parameters()
      const {
    return parameters_;
  }

  // %Name% references to known variables replaced by their values; any other
  // text, unknown references included, left as it is.
  std::string expand(const std::string& text) const;

  // The value the plug-in must give back as the first argument of each call.
  std::uint32_t context() const;

  // The start record handed over with the start event: this host's context
  // and message function, the other bytes a recognisable filler.
  pxps::HostRecord& record() { return record_; }

  const std::vector<HostCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  // Tests of a misbehaving host: when set, it is asked first and may answer
  // (and fill) a call itself; returning nothing leaves the call to the host.
  using Override = std::function<std::optional<std::uint32_t>(
      const char* message, void* data, void* extra)>;
  void setOverride(Override override) { override_ = std::move(override); }

 private:
  static std::uint32_t WINAPI messageFunction(std::uint32_t context,
                                              const char* message, void* data,
                                              void* extra, std::uint32_t last);
  std::uint32_t answer(const char* message, void* data, void* extra);
  std::optional<std::string> valueAsked(const char* message, void* data) const;
  std::string filledText(const HostCall& fill) const;

  pxps::HostRecord record_{};
  std::map<std::string, std::map<std::string, std::string>> parameters_;
  std::map<std::string, std::string> variables_;
  std::vector<HostCall> calls_;
  Override override_;
};

// The %Name% references a text still holds once expanded: a name between
// two '%' with no blank, slash or backslash in it, which no variable
// defined.
std::vector<std::string> unexpandedReferences(const std::string& text);

}  // namespace pxhost
