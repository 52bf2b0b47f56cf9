// A conversion whose FBX manager cannot be made logs its line and writes nothing. The manager
// comes from the non-throwing operator new, which this test program replaces so that it can
// refuse allocations of the manager's size on the thread that asks for it.
#include <filesystem>
#include <gtest/gtest.h>
#include <new>

#include "app/convert_title.h"

namespace {
thread_local std::size_t tRefusedSize = 0;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tRefusedSize != 0 && size == tRefusedSize) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace tarvox::exporttest {
namespace {

TEST(ConvertStateFailure, ManagerThatCannotBeMadeLogsItsLineAndWritesNothing) {
    DiskTitle title;
    std::string error;
    ASSERT_TRUE(title.Load(StandardEntries(), error)) << error;
    const std::string path = TempPath("out.fbx");
    bool asked = false;
    ConvertChoices choices;
    choices.chooseFileName = [&](std::string& fileName) {
        asked = true;
        fileName = path;
        return true;
    };
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    tRefusedSize = sizeof(fbx::FbxManager);
    const ConvertOutcome outcome = ConvertCommand(title.Sources(), title.Actor("Knight.adr"), choices);
    tRefusedSize = 0;
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(outcome, ConvertOutcome::kFailed);
    EXPECT_EQ(capture.lines, std::vector<std::string>{"Failed to initialize convert state.\n"});
    EXPECT_FALSE(asked);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(std::filesystem::exists(path));

    // The same title converts once the manager can be made.
    capture.lines.clear();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertCommand(title.Sources(), title.Actor("Knight.adr"), choices), ConvertOutcome::kWritten);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace tarvox::exporttest
