#pragma once
// A set of an enumeration's values, for an enumeration whose values count
// from 0: as many as `count` says, with no upper limit on it.

#include <cstddef>
#include <cstdint>

namespace pxps {

template <class Enum, std::size_t count>
class EnumSet {
 public:
  static constexpr EnumSet of(Enum value) {
    EnumSet set;
    set.add(value);
    return set;
  }

  constexpr void add(Enum value) { word(value) |= bit(value); }
  constexpr bool has(Enum value) const {
    return (words_[index(value) / kBits] & bit(value)) != 0;
  }
  constexpr bool empty() const {
    for (const std::uint32_t w : words_) {
      if (w) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kBits = 32;
  static constexpr std::size_t index(Enum value) {
    return static_cast<std::size_t>(value);
  }
  static constexpr std::uint32_t bit(Enum value) {
    return std::uint32_t{1} << (index(value) % kBits);
  }
  constexpr std::uint32_t& word(Enum value) {
    return words_[index(value) / kBits];
  }

  std::uint32_t words_[(count + kBits - 1) / kBits] = {};
};

}  // namespace pxps
