#include "recordfile.h"

#include "io.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& path, const char* what, int err) {
    throw RecordFileError(QStringLiteral("%1: %2 (%3)")
                              .arg(path, QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)))
                              .toStdString());
}

// Holds an exclusive advisory lock on the whole file while adding a card.
class AppendLock {
public:
    explicit AppendLock(int fd) : m_fd(fd) {
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_locked = false;
                return;
            }
        }
    }
    ~AppendLock() {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
    }

private:
    int m_fd;
    bool m_locked = true;
};

} // namespace

RecordFile::RecordFile(const QString& path, int cardSize, OpenMode mode) : m_path(path), m_cardSize(cardSize) {
    if (cardSize <= 0)
        throw RecordFileError("invalid card size");
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT without O_TRUNC: an existing file is opened as it is, a missing one is created empty.
    // A folder, or a file that cannot be opened for writing, is a failure; nothing is replaced.
    const int flags = mode == OpenMode::ReadExisting ? O_RDONLY : O_RDWR | O_CREAT;
    m_fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail(path, "cannot open", errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(m_fd);
        m_fd = -1;
        fail(path, "not a regular file", err);
    }
}

RecordFile::~RecordFile() {
    close();
}

qint64 RecordFile::count() const {
    if (m_fd < 0)
        throw RecordFileError("file is closed");
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(m_path, "cannot read its size", errno);
    return qint64(st.st_size) / m_cardSize;
}

void RecordFile::seek(qint64 index) {
    if (index < 0 || index > count())
        throw RecordFileError("seek past the end of the archive");
    m_pos = index;
}

void RecordFile::read(QByteArray& card) {
    if (m_pos >= count())
        throw RecordFileError("read past the last card");
    card.resize(m_cardSize);
    qint64 done = 0;
    const qint64 offset = m_pos * m_cardSize;
    while (done < m_cardSize) {
        const ssize_t n = ::pread(m_fd, card.data() + done, size_t(m_cardSize - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(m_path, "read failed", errno);
        if (n == 0)
            throw RecordFileError("incomplete card");
        done += n;
    }
    ++m_pos;
}

void RecordFile::writeAt(qint64 index, const QByteArray& card) {
    if (card.size() != m_cardSize)
        throw RecordFileError("card of the wrong size");
    if (!io::writeAll(m_fd, card.constData(), m_cardSize, index * m_cardSize))
        fail(m_path, "write failed", errno);
    if (!io::flush(m_fd))
        fail(m_path, "write not completed", errno);
}

void RecordFile::write(const QByteArray& card) {
    if (m_pos > count())
        throw RecordFileError("write past the end of the archive");
    writeAt(m_pos, card);
    ++m_pos;
}

qint64 RecordFile::append(const QByteArray& card) {
    AppendLock lock(m_fd);
    const qint64 index = count(); // counted under the lock
    writeAt(index, card);
    m_pos = index + 1;
    return m_pos;
}

void RecordFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
