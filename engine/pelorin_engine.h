#pragma once
// The module's one channel back to the host: parameters, variables and text
// expansion, over the host's message function and its two-call protocol.

#include <cstdint>
#include <string>

#include "engine/host_boundary.h"
#include "engine/host_buffer.h"

namespace pxps {

// All virtual, no subclass: the convention for the system's two objects.
class PelorinEngine {
 public:
  // Copies the host's record at once; later changes by the host do not
  // reach the proxy.
  explicit PelorinEngine(const HostRecord* record);
  virtual ~PelorinEngine() = default;

  virtual std::string getParameter(const std::string& group,
                                   const std::string& name);
  virtual std::string getVariable(const std::string& varname);
  virtual std::string parseText(const std::string& text);
  virtual void setVariable(const std::string& varname,
                           const std::string& value);

  // A variable's write with its buffers obtained. Writes that belong
  // together are all prepared first, so that running out of memory makes
  // none of them rather than some.
  struct PreparedWrite {
    HostBuffer name;
    HostBuffer value;
  };
  PreparedWrite prepareWrite(const std::string& varname,
                             const std::string& value) const;
  void send(PreparedWrite& write) const;

 private:
  std::uint32_t callHost(const char* message, void* data, void* extra) const;
  // Size query, then a fill call with the same data into a buffer of the
  // answered size.
  std::string readText(const char* message, void* data) const;

  HostRecord record_;
};

}  // namespace pxps
