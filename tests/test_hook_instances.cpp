// The reference host's three kinds of hooks share one way for a replacement
// to find its instance: the instance made last serves, instances may go in
// any order, and a second instance on a module already watched is refused.
// Shown on this program's own imports, beside the shipped DLL's.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "base/failure_guard.h"
#include "base/registry.h"
#include "host/allocation_hooks.h"
#include "host/message_box_capture.h"
#include "host/registry_hooks.h"
#include "tests/fixtures/shipped_dll.h"

namespace {

// One call through this program's import that the hooks of each kind see,
// and how many of them an instance has seen.
struct RegistryKind {
  using Hooks = pxhost::RegistryHooks;
  static void call() {
    pxps::openKeyForReading(HKEY_CURRENT_USER, L"Software");
  }
  static std::uint64_t seen(const Hooks& hooks) {
    return hooks.count(pxhost::RegistryFunction::kOpenKey);
  }
};

struct MessageBoxKind {
  using Hooks = pxhost::MessageBoxCapture;
  static void call() { pxps::showFailureBox("text", "caption"); }
  static std::uint64_t seen(const Hooks& hooks) { return hooks.boxes().size(); }
};

struct AllocationKind {
  using Hooks = pxhost::AllocationHooks;
  // The compiler takes malloc and free to touch no memory but their block,
  // so it would keep the counters read before them: the fences make it read
  // them afresh.
  static void call() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    void* volatile block = std::malloc(8);
    std::free(block);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  static std::uint64_t seen(const Hooks& hooks) { return hooks.attempts(); }
};

template <class Kind>
class HookInstances : public ::testing::Test {};
using Kinds = ::testing::Types<RegistryKind, MessageBoxKind, AllocationKind>;
TYPED_TEST_SUITE(HookInstances, Kinds);

TYPED_TEST(HookInstances, TheLastMadeServesWhateverOrderTheyGoIn) {
  using Hooks = typename TypeParam::Hooks;
  const HMODULE self = GetModuleHandleA(nullptr);
  // Loaded bare: a hosted plug-in would come with a capture of its own.
  const HMODULE shipped = LoadLibraryA(pxtest::shippedDllPath().c_str());
  ASSERT_NE(shipped, nullptr);
  auto dll = std::make_unique<Hooks>(shipped);
  Hooks program(self);
  TypeParam::call();
  EXPECT_GE(TypeParam::seen(program), 1u);
  EXPECT_EQ(TypeParam::seen(*dll), 0u);

  // The one made first goes first; the one left still serves.
  dll.reset();
  const std::uint64_t before = TypeParam::seen(program);
  TypeParam::call();
  EXPECT_GT(TypeParam::seen(program), before);
  FreeLibrary(shipped);
}

TYPED_TEST(HookInstances, ASecondOnAWatchedModuleIsRefused) {
  using Hooks = typename TypeParam::Hooks;
  const HMODULE self = GetModuleHandleA(nullptr);
  Hooks first(self);
  EXPECT_THROW(Hooks second(self), std::logic_error);
  const std::uint64_t before = TypeParam::seen(first);
  TypeParam::call();
  EXPECT_GT(TypeParam::seen(first), before);
}

}  // namespace
