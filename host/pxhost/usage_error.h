#pragma once
// A fault in what pxhost was given (its command line or a configuration
// file), told in one line that says what is wrong and where.

#include <stdexcept>

namespace pxhost {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pxhost
