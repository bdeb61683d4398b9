#pragma once
// The program's only way of putting bytes into a file: card saves, appends, the password store,
// documents and attachment copies all write and flush through here, so a full disk or a failing
// flush can be injected in one place and every write path shows how it reports it.

#include <QString>
#include <QtGlobal>

namespace io {

// Writes all `size` bytes at `offset` (or at the current position when offset < 0), retrying on
// EINTR and short counts. False with errno set when the system refuses or the disk is full.
bool writeAll(int fd, const char* data, qint64 size, qint64 offset = -1);
// Copies up to `maxBytes` from the current position of `fromFd` to the current position of `toFd`,
// in the kernel where it can (copy_file_range), otherwise through a buffer and writeAll. Returns the
// bytes copied, 0 at the end of the source, -1 with errno set on failure. Obeys the fault plan.
qint64 copyRange(int fromFd, int toFd, qint64 maxBytes);
// Makes the written data durable (fdatasync). False with errno set when the flush fails.
bool flush(int fd);
// Reads up to `size` bytes at `offset`, retrying on EINTR and short counts; fewer only where the file
// ends. -1 with errno set when the system refuses.
qint64 readAt(int fd, char* into, qint64 size, qint64 offset);
// Reads the whole of a small file of the program's own (the password store, a settings file). The file
// must be a regular file: a link in its place is not followed and a pipe is not waited on. False with
// the cause in `error` (when given) otherwise; `missing` (when given) tells a file that does not exist.
bool readSmallFile(const QString& path, QByteArray* content, QString* error = nullptr, bool* missing = nullptr);
// The system's text for the last failure, with the path: what the log receives.
QString failureText(const QString& path, const char* what, int err);
// The same handed back through `error` (when given); always false, so a failing step can end with
// `return io::failed(error, path, "write failed", errno);`.
inline bool failed(QString* error, const QString& path, const char* what, int err) {
    if (error)
        *error = failureText(path, what, err);
    return false;
}
// Writes the cause of a failure (path and system error text) to the program's log, standard error.
// The user sees the fixed notice of the window; this tells a full disk from a missing permission.
void logFailure(const QString& cause);

// Fault injection (tests): after `writeBytesAllowed` more bytes every write fails with `writeErrno`
// (a full disk); `failFlush` makes every flush after the first `flushesAllowed` fail with `flushErrno`;
// a read that would go past `readBytesAllowed` more bytes fails with `readErrno`. clearFaults()
// restores. With `once` the first fault clears the plan: a share that drops one request and then
// answers again. `skipFlush` (kill tests) returns from every flush at once: a killed process
// loses nothing the system already took, so only the order of the writes matters, and the writes
// themselves then fill the time in which a kill may land. `writeChunk` (kill tests) hands every write
// to the system in pieces of that many bytes, so that a kill can cut a card at any byte, as a crash of
// the machine or a network file system splitting the request can.
struct FaultPlan {
    qint64 writeBytesAllowed = -1; // -1: writes never fail
    int writeErrno = 28;           // ENOSPC
    bool failFlush = false;
    int flushErrno = 5; // EIO
    bool once = false;
    qint64 readBytesAllowed = -1; // -1: reads never fail; else a read past that many more bytes fails
    int readErrno = 5;            // EIO: a share that drops in the middle of a read
    // Added last, so plans written field by field in braces keep their meaning.
    int flushesAllowed = 0;
    bool skipFlush = false;
    qint64 writeChunk = 0; // 0: whole
};
void injectFaults(const FaultPlan& plan);
void clearFaults();

} // namespace io
