// The main of the window and preview tests: one Qt application for the whole run. Listing the
// tests needs no display, so the application is made only when tests run. Without a display
// the tests run on Qt's offscreen platform, where there is no OpenGL and the tests that draw
// skip themselves; `./tarvox test` gives them Xvfb.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    std::unique_ptr<QApplication> app;
    if (!listing) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The window keeps its settings; the tests' go to a folder of their own, never the user's.
        const std::string config = ::testing::TempDir() + "tarvox_qt_config_" + std::to_string(::getpid());
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        app = std::make_unique<QApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("TarvoxTests"));
        QCoreApplication::setApplicationName(QStringLiteral("TarvoxTests"));
    }
    const int result = RUN_ALL_TESTS();
    if (app) {
        std::error_code ignored;
        std::filesystem::remove_all(::testing::TempDir() + "tarvox_qt_config_" + std::to_string(::getpid()), ignored);
    }
    return result;
}
