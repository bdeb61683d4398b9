/*
 * Reads a password with echo off on the controlling terminal. askHidden() opens /dev/tty directly,
 * saves its settings into the globals and installs handlers for SIGINT, SIGTERM, SIGHUP and
 * SIGQUIT. It then clears the echo flags and reads one line a byte at a time. Afterwards it
 * restores the settings and the previous handlers and clears g_ttyFd, so the handler touches the
 * terminal only while a prompt is active.
 */
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace terminal {
namespace {

// What a signal handler needs to put the terminal back before the process ends.
int g_ttyFd = -1;
struct termios g_saved {};

// Restoring the default action and raising again ends the process with the signal's own status,
// after the echo is back.
void restoreAndReraise(int sig) {
    if (g_ttyFd >= 0)
        ::tcsetattr(g_ttyFd, TCSAFLUSH, &g_saved);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Retries after EINTR; any other error or a zero-byte write stops quietly, leaving the prompt
// partly written.
void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

std::optional<QString> askHidden(const QString& prompt) {
    // /dev/tty rather than standard input, so the prompt works when the standard streams are
    // redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct termios saved {};
    if (::tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    struct termios quiet = saved;
    quiet.c_lflag &= tcflag_t(~(ECHO | ECHOE | ECHOK | ECHONL));
    // The globals are set before the handlers are installed, so a signal arriving at once restores
    // the right settings.
    g_saved = saved;
    g_ttyFd = fd;
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{}, oldQuit{};
    ::sigaction(SIGINT, &action, &oldInt);
    ::sigaction(SIGTERM, &action, &oldTerm);
    ::sigaction(SIGHUP, &action, &oldHup);
    ::sigaction(SIGQUIT, &action, &oldQuit);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);

    writeAll(fd, prompt.toUtf8());
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input ends the line too: Ctrl-D at once yields an empty password, not an empty
        // optional.
        if (n <= 0 || c == '\n' || c == '\r')
            break;
        line.append(c);
    }
    writeAll(fd, "\n"); // the user's Enter was not echoed

    ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    g_ttyFd = -1;
    ::close(fd);
    QString password = QString::fromUtf8(line);
    // Clears the raw bytes; the QString returned still holds the password.
    line.fill('\0');
    return password;
}

} // namespace terminal
