#include "engine/host_buffer.h"

#include <algorithm>

namespace pxps {

HostBuffer::HostBuffer(std::size_t size)
    : bytes_(new char[size]()), size_(size) {}

HostBuffer HostBuffer::fromText(const std::string& text) {
  HostBuffer buffer(text.size() + 1);
  const auto end = std::find(text.begin(), text.end(), '\0');
  std::copy(text.begin(), end, buffer.data());
  return buffer;
}

std::string HostBuffer::text() const {
  const char* begin = bytes_.get();
  return std::string(begin, std::find(begin, begin + size_, '\0'));
}

}  // namespace pxps
