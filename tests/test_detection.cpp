#include <gtest/gtest.h>

#include "tests/support/plugin_session.h"
#include "tests/support/registry_tree.h"

namespace {

using pxtest::PluginSession;
using pxtest::RegistryTree;

TEST(Detection, HigherPaintShopProVersionBeatsPhotoshop) {
  RegistryTree registry;
  registry.addPhotoshop("7.0", "C:\\PS7\\Plug-Ins");
  registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP9\\Filters");
  PluginSession session("HKCU\\Software\\PxTest", "InstallDir", "C:\\Default");
  session.startRunEnd();
  EXPECT_EQ(session.installPath(), "C:\\PSP9\\Filters\\%ProductName%");
  EXPECT_TRUE(session.plugin.boxes().empty());
}

}  // namespace
