// The log list: whole lines in the order they were logged, from the window's thread and from
// others at once, without the logging threads waiting on the window.
#include "app/ui/log_list_sink.h"

#include <QListWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/log.h"
#include "app/ui/ui_test_support.h"

namespace tarvox {
namespace {

using uitest::LogLines;

TEST(LogListSink, ThreadsLoggingAtOnceGiveWholeLinesInEachThreadsOrder) {
    QListWidget list;
    LogListSink sink(&list);
    constexpr int kLines = 300;
    std::atomic<int> running{2};
    auto writer = [&running](char name) {
        for (int i = 0; i < kLines; ++i) Log("thread %c line %03d of a line long enough to be cut", name, i);
        --running;
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    // The window logs too while the threads wait for nothing but the log's lock.
    int windowLines = 0;
    ASSERT_TRUE(uitest::WaitUntil([&] {
        Log("window line %03d", windowLines++);
        return running == 0;
    }));
    a.join();
    b.join();
    const std::size_t total = static_cast<std::size_t>(2 * kLines + windowLines);
    ASSERT_TRUE(uitest::WaitUntil([&] { return static_cast<std::size_t>(list.count()) == total; }));

    std::map<char, std::vector<std::string>> byThread;
    for (const std::string& line : LogLines(&list)) byThread[line[0] == 'w' ? 'w' : line.at(7)].push_back(line);
    for (char name : {'a', 'b'}) {
        std::vector<std::string> expected;
        char text[96];
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(text, sizeof text, "thread %c line %03d of a line long enough to be cut", name, i);
            expected.emplace_back(text);
        }
        EXPECT_EQ(byThread[name], expected) << name;
    }
    EXPECT_EQ(byThread['w'].size(), static_cast<std::size_t>(windowLines));
}

TEST(LogListSink, AWindowLineFollowsTheLinesOtherThreadsLoggedBeforeIt) {
    QListWidget list;
    LogListSink sink(&list);
    std::thread job([] { Log("from the job"); });
    job.join();
    // The job's line waits for the window's thread; the window's own line comes after it.
    Log("from the window");
    EXPECT_EQ(LogLines(&list), (std::vector<std::string>{"from the job", "from the window"}));
}

TEST(LogListSink, AnEmptyFormattingAppendsAnEmptyLine) {
    QListWidget list;
    LogListSink sink(&list);
    const char* empty = "";
    Log("%s", empty);
    Log("Loaded materials_3.xml.");
    EXPECT_EQ(LogLines(&list), (std::vector<std::string>{"", "Loaded materials_3.xml."}));
}

TEST(LogListSink, LinesGoBackWhereTheyWentOnceTheListHasGone) {
    std::vector<std::string> before;
    LogSink previous = SetLogSink([&before](const std::string& line) { before.push_back(line); });
    {
        QListWidget list;
        LogListSink sink(&list);
        Log("shown");
        EXPECT_EQ(LogLines(&list), std::vector<std::string>{"shown"});
    }
    Log("after the window");
    SetLogSink(std::move(previous));
    EXPECT_EQ(before, std::vector<std::string>{"after the window"});
}

}  // namespace
}  // namespace tarvox
