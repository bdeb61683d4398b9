#include "safefile.h"

#include "io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kBlock = 1 << 20;
// A copy goes in blocks large enough for the kernel to stream, small enough to report progress often.
constexpr qint64 kCopyBlock = 8 << 20;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// A file name holds at most this many bytes on the file systems the program folder lives on.
constexpr qsizetype kNameMax = 255;
// What a temporary name adds to the target's: ".~", ".", up to 7 random characters and ".part".
constexpr qsizetype kTemporaryExtra = 2 + 1 + 7 + 5;

// Temporary files of a target are named ".~<name>.<random>.part" in its folder; the writer holds a
// lock on its own, so one that nobody holds was left by a write that never finished. A name too long to
// carry all that is shortened (whole characters) so that the temporary name still fits; two long names
// then may share a prefix, which only lets a write remove the other's abandoned temporaries.
QString temporaryPrefix(const QFileInfo& target) {
    QString name = target.fileName();
    while (QFile::encodeName(name).size() > kNameMax - kTemporaryExtra) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return QStringLiteral(".~") + name + QLatin1Char('.');
}

// Removes the temporary files matching `pattern` in `dir` that no writer holds a lock on.
int removeUnheldTemporaries(const QDir& dir, const QString& pattern) {
    int removed = 0;
    const QStringList found = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : found) {
        const QByteArray path = native(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void removeAbandonedTemporaries(const QFileInfo& target) {
    removeUnheldTemporaries(target.absoluteDir(), temporaryPrefix(target) + QStringLiteral("*.part"));
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path) : m_path(path) {}

SafeFileWriter::~SafeFileWriter() {
    cancel();
}

bool SafeFileWriter::fail(const char* what, int err) {
    m_failed = true;
    m_error = io::failureText(m_path, what, err);
    return false;
}

bool SafeFileWriter::failWith(const QString& cause) {
    m_failed = true;
    m_error = m_path + QStringLiteral(": ") + cause;
    return false;
}

bool SafeFileWriter::open() {
    cancel();
    m_failed = false;
    m_cancelled = false;
    m_error.clear();
    const QFileInfo target(m_path);
    struct stat st {};
    const QByteArray targetPath = native(target.absoluteFilePath());
    bool replacing = false;
    // The target itself, never what a link in its place points to: a link or anything but a regular
    // file is refused, so an output cannot reach outside its folder or into a device.
    if (::lstat(targetPath.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return fail("is a symbolic link", ELOOP);
        if (S_ISDIR(st.st_mode))
            return fail("not a regular file", EISDIR);
        if (!S_ISREG(st.st_mode))
            return failWith(QStringLiteral("not a regular file (a device, a pipe or a socket)"));
        if (::access(targetPath.constData(), W_OK) != 0)
            return fail("cannot be replaced", errno);
        replacing = true;
    }
    removeAbandonedTemporaries(target);
    const QString prefix = target.absoluteDir().filePath(temporaryPrefix(target));
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_tempPath = prefix + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
        m_fd = ::open(native(m_tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int err = errno;
        m_tempPath.clear();
        return fail("cannot create a temporary file", err);
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    // A new file gets the permissions the user's umask gives; a replaced one keeps its own, except that
    // a document is never made executable, whatever the file it replaces was.
    if (replacing)
        ::fchmod(m_fd, st.st_mode & 0666);
    m_buffer.reserve(kBlock);
    return true;
}

bool SafeFileWriter::flushBuffer() {
    if (m_fd < 0 || m_failed)
        return false;
    if (m_buffer.isEmpty())
        return true;
    if (!io::writeAll(m_fd, m_buffer.constData(), m_buffer.size()))
        return fail("write failed", errno);
    m_buffer.clear();
    return true;
}

bool SafeFileWriter::write(const char* data, qint64 size) {
    if (m_fd < 0 || m_failed)
        return false;
    if (m_buffer.size() + size > kBlock && !flushBuffer())
        return false;
    if (size >= kBlock) {
        if (!io::writeAll(m_fd, data, size))
            return fail("write failed", errno);
        return true;
    }
    m_buffer.append(data, size);
    return true;
}

bool SafeFileWriter::copyFrom(int sourceFd, const CopyProgress& progress) {
    if (!flushBuffer())
        return false;
    struct stat st {};
    if (::fstat(sourceFd, &st) != 0)
        return fail("cannot read the source", errno);
    if (!S_ISREG(st.st_mode))
        return fail("the source is not a regular file", EISDIR);
    const qint64 total = st.st_size;
    qint64 copied = 0;
    if (progress && !progress(0, total)) {
        m_cancelled = true;
        return fail("copy cancelled", ECANCELED);
    }
    for (;;) {
        const qint64 n = io::copyRange(sourceFd, m_fd, kCopyBlock);
        if (n < 0)
            return fail("copy failed", errno);
        if (n == 0)
            break;
        // Start writing the block out now: the disk works while the next block is copied, and the
        // final flush has little left to do, so the progress shown is the real one.
        ::sync_file_range(m_fd, copied, n, SYNC_FILE_RANGE_WRITE);
        copied += n;
        if (progress && !progress(copied, total)) {
            m_cancelled = true;
            return fail("copy cancelled", ECANCELED);
        }
    }
    return true;
}

bool SafeFileWriter::commit() {
    if (m_fd < 0 || m_failed || !flushBuffer()) {
        cancel();
        return false;
    }
    if (!io::flush(m_fd)) {
        fail("flush failed", errno);
        cancel();
        return false;
    }
    if (::rename(native(m_tempPath).constData(), native(QFileInfo(m_path).absoluteFilePath()).constData()) != 0) {
        fail("cannot be replaced", errno);
        cancel();
        return false;
    }
    ::close(m_fd);
    m_fd = -1;
    m_tempPath.clear();
    // Make the rename itself durable (best effort: some file systems refuse to sync a folder).
    const int dir = ::open(native(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFileWriter::cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(native(m_tempPath).constData());
        m_tempPath.clear();
    }
    m_buffer.clear();
}

int removeAbandonedTemporariesIn(const QString& folder) {
    return removeUnheldTemporaries(QDir(folder), QStringLiteral(".~*.part"));
}

bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
    SafeFileWriter out(path);
    const bool ok = out.open() && out.write(bytes) && out.commit();
    if (!ok && error)
        *error = out.errorString();
    return ok;
}
