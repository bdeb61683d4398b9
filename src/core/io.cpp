/*
 * Implements the io functions over POSIX descriptors, with writes, copies, flushes and reads first
 * checked against one process-wide fault plan. The shared state is g_plan and the g_written and
 * g_flushed counters. injectFaults resets both counters, writeAll and copyRange add each byte the
 * system took to g_written, and flush counts its calls in g_flushed while failFlush is set. readAt
 * spends the plan's read allowance directly instead of keeping a counter. readSmallFile opens the
 * file without following links and reads through readAt, so read faults reach it too.
 */
#include "io.h"

#include <QByteArray>
#include <QDebug>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

// One read at the current position (offset < 0) or at `offset`, taken again when a signal cuts it.
ssize_t readOnce(int fd, char* into, qint64 size, qint64 offset) {
    // Loops only when a signal cut the call; a short count goes back to the caller, whose own loop
    // asks for the rest.
    for (;;) {
        const ssize_t n = offset < 0 ? ::read(fd, into, size_t(size)) : ::pread(fd, into, size_t(size), off_t(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

FaultPlan g_plan;
qint64 g_written = 0; // bytes written since the plan was injected
int g_flushed = 0;    // flushes since the plan was injected
} // namespace

void injectFaults(const FaultPlan& plan) {
    g_plan = plan;
    g_written = 0;
    g_flushed = 0;
}

void clearFaults() {
    injectFaults(FaultPlan{});
}

bool writeAll(int fd, const char* data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        qint64 chunk = size - done;
        // The allowance caps each chunk. With writeBytesAllowed 10 and g_written 6, a 100-byte
        // write sends 4 bytes, then fails on the next pass with writeErrno.
        if (g_plan.writeBytesAllowed >= 0) {
            const qint64 left = g_plan.writeBytesAllowed - g_written;
            if (left <= 0) {
                // Taken before clearFaults, which resets the plan and would otherwise lose the
                // errno to report.
                const int err = g_plan.writeErrno;
                if (g_plan.once)
                    clearFaults();
                errno = err;
                return false;
            }
            chunk = qMin(chunk, left);
        }
        if (g_plan.writeChunk > 0)
            chunk = qMin(chunk, g_plan.writeChunk);
        const ssize_t n = offset < 0 ? ::write(fd, data + done, size_t(chunk))
                                     : ::pwrite(fd, data + done, size_t(chunk), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A write that takes no bytes would make the loop spin; it is reported as a full disk
        // instead.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
        g_written += n;
    }
    return true;
}

qint64 copyRange(int fromFd, int toFd, qint64 maxBytes) {
    // Checked here because the kernel copy does not go through writeAll; maxBytes is cut to what
    // the plan still allows.
    if (g_plan.writeBytesAllowed >= 0) {
        const qint64 left = g_plan.writeBytesAllowed - g_written;
        if (left <= 0) {
            errno = g_plan.writeErrno;
            return -1;
        }
        maxBytes = qMin(maxBytes, left);
    }
    for (;;) {
        // Null offsets make the copy use and advance both descriptors' current positions.
        const ssize_t n = ::copy_file_range(fromFd, nullptr, toFd, nullptr, size_t(maxBytes), 0);
        if (n >= 0) {
            g_written += n;
            return n;
        }
        if (errno == EINTR)
            continue;
        // File systems or kernels that cannot copy between these two files: copy through a buffer.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return -1;
        break;
    }
    // The buffer is at most 1 MiB. writeAll adds the fallback's bytes to g_written itself, so this
    // path does not count them again.
    QByteArray buffer(int(qMin<qint64>(maxBytes, 1 << 20)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < maxBytes) {
        const ssize_t n = readOnce(fromFd, buffer.data(), qMin<qint64>(buffer.size(), maxBytes - done), -1);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        if (!writeAll(toFd, buffer.constData(), n))
            return -1;
        done += n;
    }
    return done;
}

bool flush(int fd) {
    if (g_plan.skipFlush)
        return true;
    // With flushesAllowed 2, the first two flushes reach fdatasync and the third fails.
    if (g_plan.failFlush && g_flushed++ >= g_plan.flushesAllowed) {
        const int err = g_plan.flushErrno;
        if (g_plan.once)
            clearFaults();
        errno = err;
        return false;
    }
    // EINVAL: a file system that has nothing to flush (a pipe, some special files).
    return ::fdatasync(fd) == 0 || errno == EINVAL;
}

qint64 readAt(int fd, char* into, qint64 size, qint64 offset) {
    if (g_plan.readBytesAllowed >= 0) {
        // A read that would pass the allowance fails whole, before any byte is read. The allowance
        // is spent by the size asked for, not the bytes got.
        if (size > g_plan.readBytesAllowed) {
            errno = g_plan.readErrno;
            return -1;
        }
        g_plan.readBytesAllowed -= size;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = readOnce(fd, into + done, size - done, offset + done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool readSmallFile(const QString& path, QByteArray* content, QString* error, bool* missing) {
    if (missing)
        *missing = false;
    // O_NOFOLLOW makes a link fail with ELOOP, reported as a symbolic link. O_NONBLOCK keeps the
    // open from waiting on a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (missing)
            *missing = err == ENOENT;
        if (error)
            *error = failureText(path, err == ELOOP ? "is a symbolic link" : "cannot open", err);
        return false;
    }
    struct stat st {};
    // Each failure after the open only sets what and err, so the descriptor is closed once on
    // every path before the text is built.
    const char* what = nullptr;
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        what = "cannot read its size";
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        what = "not a regular file";
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        // Sized from fstat: a file that shrank meanwhile is truncated to the bytes got, and one
        // that grew is read only up to the old size.
        content->resize(qsizetype(st.st_size));
        const qint64 got = readAt(fd, content->data(), content->size(), 0);
        if (got < 0) {
            what = "read failed";
            err = errno;
        } else {
            content->truncate(qsizetype(got));
        }
    }
    ::close(fd);
    if (what && error)
        *error = failureText(path, what, err);
    return !what;
}

QString failureText(const QString& path, const char* what, int err) {
    return QStringLiteral("%1: %2 (%3)").arg(path, QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)));
}

void logFailure(const QString& cause) {
    qWarning().noquote() << cause;
}

} // namespace io
