#include "engine/pelorin_engine.h"

#include <cstring>

#include "base/call_off.h"
#include "engine/host_buffer.h"

namespace pxps {

PelorinEngine::PelorinEngine(const HostRecord* record) {
  std::memcpy(&record_, record, sizeof record_);
}

// The host may end or replace the connection before it answers: the work
// is then called off, whatever the answer.
std::uint32_t PelorinEngine::callHost(const char* message, void* data,
                                      void* extra) const {
  const CallOffWatch watch;
  const std::uint32_t answer = record_.hostCallback(
      record_.hostContext, message, data, extra, /*one=*/1);
  watch.raiseIfCalledOff();
  return answer;
}

std::string PelorinEngine::readText(const char* message, void* data) const {
  const std::uint32_t needed = callHost(message, data, /*extra=*/nullptr);
  if (needed == 0) return {};
  HostBuffer answer(needed);
  callHost(message, data, answer.data());
  return answer.text();
}

// Empty names are raised as plain texts, before anything is allocated or sent.
std::string PelorinEngine::getParameter(const std::string& group,
                                        const std::string& name) {
  if (group.empty()) throw "Invalid group passed to getParameter";
  if (name.empty()) throw "Invalid name passed to getParameter";
  HostBuffer groupBuffer = HostBuffer::fromText(group);
  HostBuffer nameBuffer = HostBuffer::fromText(name);
  HostBuffer zeroArea(kParamQueryZeroAreaSize);
  ParamQuery query{groupBuffer.data(), nameBuffer.data(),
                   reinterpret_cast<std::uint8_t*>(zeroArea.data())};
  return readText(kGetParameterMessage, &query);
}

std::string PelorinEngine::getVariable(const std::string& varname) {
  if (varname.empty()) throw "Invalid varname passed to getVariable";
  HostBuffer nameBuffer = HostBuffer::fromText(varname);
  return readText(kGetVariableMessage, nameBuffer.data());
}

std::string PelorinEngine::parseText(const std::string& text) {
  if (text.empty()) return {};
  HostBuffer textBuffer = HostBuffer::fromText(text);
  return readText(kParseTextMessage, textBuffer.data());
}

void PelorinEngine::setVariable(const std::string& varname,
                                const std::string& value) {
  PreparedWrite write = prepareWrite(varname, value);
  send(write);
}

PelorinEngine::PreparedWrite PelorinEngine::prepareWrite(
    const std::string& varname, const std::string& value) const {
  if (varname.empty()) throw "Invalid varname passed to setVariable";
  return {HostBuffer::fromText(varname), HostBuffer::fromText(value)};
}

void PelorinEngine::send(PreparedWrite& write) const {
  // The host's answer is not used: a refused write goes unnoticed.
  callHost(kSetVariableMessage, write.name.data(), write.value.data());
}

}  // namespace pxps
