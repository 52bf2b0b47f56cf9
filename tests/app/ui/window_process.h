// The window program as a user runs it: a real `tarvox` process on the test's display, found by
// its window and asked to close the way a window manager's close button asks.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace tarvox::uitest {

// The output of a shell command, empty when it fails.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) out += chunk;
    ::pclose(pipe);
    return out;
}

// Sends the window the WM_DELETE_WINDOW request of the WM_PROTOCOLS message, as a window
// manager does for its close button.
inline bool SendCloseRequest(std::uint32_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection)) {
        if (connection != nullptr) xcb_disconnect(connection);
        return false;
    }
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name),
            nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const bool sent = event.type != XCB_ATOM_NONE && event.data.data32[0] != XCB_ATOM_NONE;
    if (sent) xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip, so that the server has taken the request before the connection goes:
    // requests still unread when a client disconnects are dropped.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return sent;
}

class WindowProcess {
  public:
    // Starts the program with `env` ("NAME=value") added to the test's environment.
    bool Start(const std::string& program, const std::vector<std::string>& env) {
        std::vector<std::string> strings;
        for (char** e = environ; *e != nullptr; ++e) strings.emplace_back(*e);
        strings.insert(strings.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& s : strings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string arg0 = program;
        char* argv[] = {arg0.data(), nullptr};
        return ::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
    }

    // The shown top-level window, waited for up to `seconds`; 0 when none shows. A search
    // fails now and then while other programs on the display make and drop windows under it,
    // so it is asked again until the time is up.
    std::uint32_t WaitForWindow(double seconds = 20) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const std::string out = CommandOutput("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) +
                                                  " --name '^Tarvox$' 2>/dev/null");
            const std::uint32_t id = static_cast<std::uint32_t>(std::strtoul(out.c_str(), nullptr, 10));
            if (id != 0) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // The exit status once the process has ended within `seconds`; none while it runs.
    std::optional<int> WaitForExit(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (bool first = true; first || std::chrono::steady_clock::now() < end; first = false) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    pid_t Pid() const { return pid_; }

    ~WindowProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace tarvox::uitest
