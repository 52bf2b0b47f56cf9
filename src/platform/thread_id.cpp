#include "platform/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace tarvox {

std::uint32_t CurrentThreadId() {
    // The lookup is a system call; the locks ask on every Lock, so each thread asks once.
    thread_local const std::uint32_t id = [] {
        const auto tid = static_cast<std::uint32_t>(syscall(SYS_gettid));
        return tid != 0 ? tid : 1u;
    }();
    return id;
}

}  // namespace tarvox
