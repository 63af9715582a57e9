/*
 * Opens the terminal itself, switches it to unbuffered, silent input for one read, then restores
 * its settings.
 */
#include "runtime/key_wait.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

void waitForKey() {
    int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return;
    }
    termios saved{};
    if (::tcgetattr(terminal, &saved) == 0) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // The read returns after one byte, with no time limit; its result is ignored, so a failed
        // read also ends the wait.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (::tcsetattr(terminal, TCSANOW, &raw) == 0) {
            char key = 0;
            [[maybe_unused]] ssize_t got = ::read(terminal, &key, 1);
            ::tcsetattr(terminal, TCSANOW, &saved);
        }
    }
    ::close(terminal);
}
