#pragma once
// The rows of a constant table, as its users walk them: the count comes
// from the array the rows are written in, never from a number typed beside
// it, so a row added or dropped needs no other edit.

#include <cstddef>

namespace pxps {

template <class Row>
class Rows {
 public:
  constexpr Rows() = default;
  template <std::size_t count>
  constexpr Rows(const Row (&rows)[count]) : rows_(rows), count_(count) {}

  constexpr const Row* begin() const { return rows_; }
  constexpr const Row* end() const { return rows_ + count_; }
  constexpr std::size_t size() const { return count_; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr const Row& operator[](std::size_t i) const { return rows_[i]; }

 private:
  const Row* rows_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace pxps
