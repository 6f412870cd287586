// DesktopShortcuts against Debian's xdg-desktop-portal and our backend behind it, on a session
// bus of each case's own.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "base/testing/temp_folder.h"
#include "platform/input/input_sources.h"
#include "platform/input/testing/shortcuts_backend.h"
#include "platform/portal/testing/desktop_portal.h"

namespace nubrel::platform::input {
namespace {

using namespace std::chrono_literals;
using portal::testing::DesktopPortal;
using portal::testing::TestSessionBus;
using testing::RequestedShortcut;
using testing::ShortcutsBackend;

constexpr auto kLimit = 20s;

struct Change {
  std::string device;
  std::uint16_t code = 0;
  bool pressed = false;
  friend bool operator==(const Change&, const Change&) = default;
};
void PrintTo(const Change& change, std::ostream* out) {
  *out << change.device << ":" << change.code << (change.pressed ? " down" : " up");
}
Change press(std::uint16_t code) { return {DesktopShortcuts::kDevice, code, true}; }
Change release(std::uint16_t code) { return {DesktopShortcuts::kDevice, code, false}; }

const ShortcutRequest kTalk{"common:17+16+120", "Common PTT", "CTRL+SHIFT+F9", {17, 16, 120}};
const ShortcutRequest kNext{"next:17+121", "Next network", "CTRL+F10", {17, 121}};

// What the source hands on, as its run thread gives it.
class Recorder {
 public:
  void add(const InputChange& change) {
    const auto* key = std::get_if<KeyChange>(&change);
    if (key == nullptr) return;
    std::lock_guard lock(mutex_);
    changes_.push_back({std::string(key->device), key->code, key->pressed});
    arrived_.notify_all();
  }
  void bound(const std::vector<BoundShortcut>& shortcuts) {
    std::lock_guard lock(mutex_);
    bound_.push_back(shortcuts);
    arrived_.notify_all();
  }
  // Every change so far once there are at least `count`.
  std::vector<Change> changes(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kLimit, [&] { return changes_.size() >= count; });
    return changes_;
  }
  std::optional<std::vector<BoundShortcut>> bound_where(
      const std::function<bool(const std::vector<BoundShortcut>&)>& done) {
    std::unique_lock lock(mutex_);
    std::optional<std::vector<BoundShortcut>> found;
    arrived_.wait_for(lock, kLimit, [&] {
      if (!bound_.empty() && done(bound_.back())) found = bound_.back();
      return found.has_value();
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Change> changes_;
  std::vector<std::vector<BoundShortcut>> bound_;
};

class DesktopShortcutsOnThePortal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/libexec/xdg-desktop-portal"))
      GTEST_SKIP() << "needs xdg-desktop-portal";
    ASSERT_TRUE(bus_.running());
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }

  void TearDown() override {
    runner_.request_stop();
    if (runner_.joinable()) runner_.join();
  }

  // Opens and runs the source on a thread of its own, as the input engine does.
  bool start() {
    std::promise<bool> opened;
    auto answer = opened.get_future();
    runner_ = std::jthread([this, &opened](std::stop_token stop) {
      auto shortcuts = DesktopShortcuts::open();
      source_ = shortcuts.ok() ? shortcuts->get() : nullptr;
      opened.set_value(shortcuts.ok());
      if (!shortcuts.ok()) return;
      ChangeSink sink = [this](const InputChange& change) { recorder_.add(change); };
      BoundSink bound = [this](const std::vector<BoundShortcut>& list) { recorder_.bound(list); };
      (*shortcuts)->run(stop, sink, bound);
      ran_out_ = true;
    });
    return answer.get();
  }

  // kTalk alone bound and active, its three codes down.
  bool holding_talk() {
    if (!backend_->running() || !portal_->running() || !start()) return false;
    source_->bind({kTalk});
    if (!bound_at_backend({kTalk})) return false;
    backend_->activate(kTalk.id);
    return recorder_.changes(3).size() == 3;
  }

  // The backend's latest binding once it asks for these shortcuts.
  std::optional<std::vector<RequestedShortcut>> bound_at_backend(
      const std::vector<ShortcutRequest>& shortcuts) {
    return backend_->wait_for_bind([&](const auto& list) {
      return std::equal(list.begin(), list.end(), shortcuts.begin(), shortcuts.end(),
                        [](const auto& asked, const auto& sent) { return asked.id == sent.id; });
    });
  }

  nubrel::testing::TempFolder folder_;
  TestSessionBus bus_{folder_ / "bus"};
  std::optional<ShortcutsBackend> backend_{std::in_place, bus_.address()};
  std::optional<DesktopPortal> portal_{std::in_place, bus_.address(), folder_ / "portal",
                                       std::vector{ShortcutsBackend::backend()}};
  Recorder recorder_;
  DesktopShortcuts* source_ = nullptr;
  std::atomic<bool> ran_out_ = false;
  std::jthread runner_;
};

TEST_F(DesktopShortcutsOnThePortal,
       ActivationsHoldTheShortcutsCodesUntilTheLastOneThatSharesThemEnds) {
  ASSERT_TRUE(backend_->running() && portal_->running());
  ASSERT_TRUE(start());
  source_->bind({kTalk, kNext});
  auto requested = bound_at_backend({kTalk, kNext});
  ASSERT_TRUE(requested);
  EXPECT_EQ(*requested, (std::vector<RequestedShortcut>{{kTalk.id, "Common PTT", "CTRL+SHIFT+F9"},
                                                        {kNext.id, "Next network", "CTRL+F10"}}));
  EXPECT_TRUE(recorder_.bound_where([](const auto& list) {
    return list == std::vector<BoundShortcut>{{kTalk.id, "CTRL+SHIFT+F9", true},
                                              {kNext.id, "CTRL+F10", true}};
  }));

  backend_->activate(kTalk.id);
  EXPECT_EQ(recorder_.changes(3), (std::vector<Change>{press(17), press(16), press(120)}));
  EXPECT_TRUE(source_->keys_down().test(120) && source_->keys_down().test(16));
  backend_->activate(kNext.id);
  backend_->deactivate(kTalk.id);
  EXPECT_EQ(recorder_.changes(6), (std::vector<Change>{press(17), press(16), press(120), press(121),
                                                       release(120), release(16)}));
  EXPECT_TRUE(source_->keys_down().test(17))
      << "Ctrl went up under the shortcut that still holds it";
  backend_->deactivate(kNext.id);
  EXPECT_EQ(recorder_.changes(8).back(), release(17));
  EXPECT_TRUE(source_->keys_down().none());
}

TEST_F(DesktopShortcutsOnThePortal, UnknownRepeatedOrUnmatchedSignalsChangeNothing) {
  ASSERT_TRUE(backend_->running() && portal_->running());
  ASSERT_TRUE(start());
  source_->bind({kTalk, kNext});
  ASSERT_TRUE(bound_at_backend({kTalk, kNext}));
  backend_->deactivate(kNext.id);
  backend_->activate("common:17+16+999");
  backend_->activate(kTalk.id);
  backend_->activate(kTalk.id);
  backend_->deactivate(kTalk.id);
  backend_->deactivate(kTalk.id);
  // The marker: whatever came before it has arrived when its press does.
  backend_->activate(kNext.id);
  EXPECT_EQ(recorder_.changes(8),
            (std::vector<Change>{press(17), press(16), press(120), release(120), release(16),
                                 release(17), press(17), press(121)}));
}

TEST_F(DesktopShortcutsOnThePortal, ANewSetReleasesWhatLeftItAndReportsTheTriggersTheDesktopChose) {
  ASSERT_TRUE(holding_talk());

  backend_->assign(kNext.id, "Ctrl+Alt+P");
  source_->bind({kNext});
  ASSERT_TRUE(bound_at_backend({kNext}));
  EXPECT_EQ(recorder_.changes(6), (std::vector<Change>{press(17), press(16), press(120),
                                                       release(120), release(16), release(17)}));
  EXPECT_TRUE(recorder_.bound_where([](const auto& list) {
    return list == std::vector<BoundShortcut>{{kNext.id, "Ctrl+Alt+P", false}};
  }));
  // Changed later in the desktop's settings; a description in its own words is still ours.
  backend_->change_trigger(kNext.id, "Ctrl + F10");
  EXPECT_TRUE(recorder_.bound_where([](const auto& list) {
    return list == std::vector<BoundShortcut>{{kNext.id, "Ctrl + F10", true}};
  }));
}

TEST_F(DesktopShortcutsOnThePortal, APortalThatLeavesTheBusReleasesWhatItHeldAndEndsTheRun) {
  ASSERT_TRUE(holding_talk());
  portal_.reset();
  EXPECT_EQ(recorder_.changes(6), (std::vector<Change>{press(17), press(16), press(120),
                                                       release(120), release(16), release(17)}));
  EXPECT_TRUE(recorder_.bound_where([](const auto& list) { return list.empty(); }));
  runner_.join();
  EXPECT_TRUE(ran_out_);
}

TEST_F(DesktopShortcutsOnThePortal, WithoutTheInterfaceOrWithoutAPortalThereIsNoSource) {
  portal_.reset();
  EXPECT_FALSE(start()) << "no portal on the bus";
  runner_.join();
  backend_.reset();
  DesktopPortal without_backend(bus_.address(), folder_ / "bare", {});
  ASSERT_TRUE(without_backend.running());
  auto opened = DesktopShortcuts::open();
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "global_shortcuts_unavailable");
}

}  // namespace
}  // namespace nubrel::platform::input
