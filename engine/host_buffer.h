#pragma once
// A zero-filled byte buffer handed to the host for the length of one call.

#include <cstddef>
#include <memory>
#include <string>

namespace pxps {

class HostBuffer {
 public:
  // size zero-filled bytes; throws std::bad_alloc, never yields a missing
  // buffer.
  explicit HostBuffer(std::size_t size);

  // The text's characters up to its first NUL, then NUL padding: the buffer
  // always ends in a NUL.
  static HostBuffer fromText(const std::string& text);

  char* data() noexcept { return bytes_.get(); }

  // The content up to its first NUL, never beyond the buffer.
  std::string text() const;

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

}  // namespace pxps
