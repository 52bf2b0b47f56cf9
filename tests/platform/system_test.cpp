#include <cstdlib>
#include <gtest/gtest.h>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace tarvox {
namespace {

// Sets or removes an environment variable for one test and puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserDataFolder, FollowsTheDataHomeThenHome) {
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/data/home", "/home/u", "\\data\\home"},
        {"/data/home/", "/home/u", "\\data\\home"},
        {"relative/data", "/home/u", "\\home\\u\\.local\\share"},  // not absolute: ignored
        {"", "/home/u", "\\home\\u\\.local\\share"},
        {std::nullopt, "/home/u/", "\\home\\u\\.local\\share"},
        {std::nullopt, "/", "\\.local\\share"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(UserDataFolder(), c.expected)
            << c.dataHome.value_or("(unset)") << " / " << c.home.value_or("(unset)");
    }
}

TEST(Clock, DoesNotGoBackwards) {
    const std::uint32_t first = TimeGetTime();
    const std::uint32_t second = TimeGetTime();
    // Unsigned difference: also right across the 32-bit wrap. A clock that stepped back would
    // show up as a difference in the upper half.
    EXPECT_LT(static_cast<std::uint32_t>(second - first), 0x80000000u);
}

TEST(ThreadId, IsNonzeroStableAndDistinctPerThread) {
    const std::uint32_t self = CurrentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(CurrentThreadId(), self);

    std::vector<std::uint32_t> ids(4);
    std::vector<std::thread> threads;
    std::latch allThere(static_cast<std::ptrdiff_t>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // All threads stay alive until each has its id, so no id can be handed on.
        threads.emplace_back([&ids, &allThere, i] {
            ids[i] = CurrentThreadId();
            allThere.arrive_and_wait();
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::uint32_t> distinct(ids.begin(), ids.end());
    distinct.insert(self);
    EXPECT_EQ(distinct.size(), ids.size() + 1);
    EXPECT_EQ(distinct.count(0u), 0u);
}

TEST(DebugOutput, WritesTheTextAsItIsToStandardError) {
    testing::internal::CaptureStderr();
    OutputDebugText("line one\n");
    OutputDebugText("");
    OutputDebugText(nullptr);
    OutputDebugText("no end");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\nno end");
}

}  // namespace
}  // namespace tarvox
