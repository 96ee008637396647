#include "platform/automation/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace StandardStreams {
bool OpenClosedOnes() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the ones below it are open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}
}  // namespace StandardStreams
