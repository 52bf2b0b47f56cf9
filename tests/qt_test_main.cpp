// The main of the window and preview tests: one Qt application for the whole run. Listing the
// tests needs no display, so the application is made only when tests run. Running them needs a
// display with OpenGL 3.3 (`./tarvox test` gives them Xvfb with Mesa): without one the run fails
// at once and says why, so that a broken display set-up can never pass as skipped drawing tests.
#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM"); }

// Whether a context of the version the preview asks for can be made current.
bool OpenGlWorks(std::string& why) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    const std::string platform = QGuiApplication::platformName().toStdString();
    if (!context.create()) {
        why = "no OpenGL context can be made on the \"" + platform + "\" platform";
        return false;
    }
    const QSurfaceFormat made = context.format();
    if (made.majorVersion() * 10 + made.minorVersion() < 33) {
        why = "the \"" + platform + "\" platform offers OpenGL " + std::to_string(made.majorVersion()) + "." +
              std::to_string(made.minorVersion()) + ", not 3.3";
        return false;
    }
    QOffscreenSurface surface;
    surface.setFormat(made);
    surface.create();
    if (!context.makeCurrent(&surface)) {
        why = "the OpenGL context of the \"" + platform + "\" platform cannot be made current";
        return false;
    }
    context.doneCurrent();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    if (listing) return RUN_ALL_TESTS();

    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "%s: no display: the window and preview tests need one with OpenGL 3.3 "
                     "(`./tarvox test` runs them under Xvfb)\n",
                     argv[0]);
        return 1;
    }
    // The window keeps its settings; the tests' go to a folder of their own, never the user's.
    const std::string config = ::testing::TempDir() + "tarvox_qt_config_" + std::to_string(::getpid());
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TarvoxTests"));
    QCoreApplication::setApplicationName(QStringLiteral("TarvoxTests"));
    std::string why;
    if (!OpenGlWorks(why)) {
        std::fprintf(stderr, "%s: %s: the window and preview tests need OpenGL 3.3\n", argv[0], why.c_str());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return result;
}
