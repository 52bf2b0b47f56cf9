// Closing the window program ends it, every time: at rest and while the title still loads.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "app/ui/window_process.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/demo_content.h"

namespace tarvox {
namespace {

TEST(WindowProcess, EveryCloseRequestEndsTheProgram) {
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "the window program needs the X display";
    packtest::ScratchFolder root;
    std::string error;
    ASSERT_TRUE(titlegen::WriteDemoInstall(root.Path(), error)) << error;
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + root.File("userdata"),
                                          "XDG_CONFIG_HOME=" + root.File("config")};

    for (int attempt = 0; attempt < 50; ++attempt) {
        SCOPED_TRACE("close request " + std::to_string(attempt + 1));
        uitest::WindowProcess window;
        ASSERT_TRUE(window.Start(std::string(TARVOX_BIN_DIR) + "/tarvox", env));
        const std::uint32_t id = window.WaitForWindow();
        if (id == 0) {
            const std::optional<int> ended = window.WaitForExit(0.0);
            FAIL() << "no window showed; "
                   << (ended ? "the program ended with " + std::to_string(*ended) : std::string("the program runs"));
        }
        // Half the requests come at once, while the title load runs; the others at rest.
        if (attempt % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_TRUE(uitest::SendCloseRequest(id));
        // An ignored request never ends the program; the bound is wide so that a loaded machine
        // still passes a program that ends as soon as it can.
        const std::optional<int> status = window.WaitForExit(30.0);
        ASSERT_TRUE(status.has_value()) << "the program was still running 30 s after the close request to " << id
                                        << "; shown: ["
                                        << uitest::CommandOutput("xdotool search --onlyvisible --pid " +
                                                                 std::to_string(window.Pid()) + " 2>/dev/null")
                                        << "]";
        EXPECT_EQ(*status, 0);
    }
}

}  // namespace
}  // namespace tarvox
