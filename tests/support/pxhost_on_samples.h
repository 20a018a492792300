#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/pxhost_process.h"
#include "tests/fixtures/registry_tree.h"

namespace pxtest {

// Every sample starts from a clean machine, and leaves one behind: the
// tree removes the editors' keys and the sample product's key at both ends.
class PxhostOnSamples : public ::testing::Test {
 protected:
  PxhostOnSamples() {
    registry_.alsoRemove(HKEY_CURRENT_USER, "Software\\Example Filters");
  }

  void importSample(const std::string& name) {
    ASSERT_EQ(pxtest::importSample(name), 0u) << name;
  }

  RegistryTree registry_;
};

}  // namespace pxtest
