#include "recordfile.h"

#include "io.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RecordFileError::RecordFileError(const QString& path, const char* what, int err)
    : std::runtime_error(io::failureText(path, what, err).toStdString()) {}

namespace {

struct flock wholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0; // to the end, however far the file grows
    return range;
}

} // namespace

RecordFile::Lock::Lock(RecordFile& file) : m_fd(file.m_fd) {
    struct flock range = wholeFile(F_WRLCK);
    while (::fcntl(m_fd, F_OFD_SETLKW, &range) != 0) {
        if (errno != EINTR)
            throw RecordFileError(file.m_path, "cannot lock", errno);
    }
}

RecordFile::Lock::Lock(RecordFile& file, const std::function<bool()>& keepWaiting) : m_fd(file.m_fd) {
    struct flock range = wholeFile(F_WRLCK);
    while (::fcntl(m_fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            throw RecordFileError(file.m_path, "cannot lock", errno);
        if (!keepWaiting()) {
            m_fd = -1;
            return;
        }
        ::usleep(50 * 1000);
    }
}

RecordFile::Lock::~Lock() {
    if (m_fd < 0)
        return;
    struct flock range = wholeFile(F_UNLCK);
    ::fcntl(m_fd, F_OFD_SETLK, &range);
}

RecordFile::RecordFile(const QString& path, int cardSize, OpenMode mode) : m_path(path), m_cardSize(cardSize) {
    if (cardSize <= 0)
        throw RecordFileError("invalid card size");
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT without O_TRUNC: an existing file is opened as it is, a missing one is created empty.
    // A folder, or a file that cannot be opened for writing, is a failure; nothing is replaced.
    const int flags = mode == OpenMode::ReadExisting ? O_RDONLY : O_RDWR | O_CREAT;
    m_fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw RecordFileError(path, "cannot open", errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(m_fd);
        m_fd = -1;
        throw RecordFileError(path, "not a regular file", err);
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
        throw RecordFileError(m_path, "cannot read its size", errno);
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
    const qint64 got = io::readAt(m_fd, card.data(), m_cardSize, m_pos * m_cardSize);
    if (got < 0)
        throw RecordFileError(m_path, "read failed", errno);
    if (got < m_cardSize)
        throw RecordFileError("incomplete card");
    ++m_pos;
}

void RecordFile::writeAt(qint64 index, const QByteArray& card) {
    if (card.size() != m_cardSize)
        throw RecordFileError("card of the wrong size");
    const qint64 offset = index * m_cardSize;
    // An existing card is kept aside, so a write cut short does not leave half of each.
    QByteArray previous;
    if (index < count()) {
        previous.resize(m_cardSize);
        if (io::readAt(m_fd, previous.data(), m_cardSize, offset) != m_cardSize)
            previous.clear();
    }
    const char* what = nullptr;
    if (!io::writeAll(m_fd, card.constData(), m_cardSize, offset))
        what = "write failed";
    else if (!io::flush(m_fd))
        what = "write not completed";
    if (!what)
        return;
    const int err = errno;
    if (!previous.isEmpty()) {
        if (io::writeAll(m_fd, previous.constData(), m_cardSize, offset))
            io::flush(m_fd);
    } else {
        // A card being added (under the lock) is taken off again, so a save that reports failure
        // leaves no card behind that a second try would double.
        if (::ftruncate(m_fd, off_t(offset)) == 0)
            io::flush(m_fd);
    }
    throw RecordFileError(m_path, what, err);
}

void RecordFile::write(const QByteArray& card) {
    if (m_pos > count())
        throw RecordFileError("write past the end of the archive");
    writeAt(m_pos, card);
    ++m_pos;
}

qint64 RecordFile::append(const QByteArray& card) {
    Lock lock(*this);
    const qint64 index = count(); // counted under the lock
    writeAt(index, card);
    m_pos = index + 1;
    return m_pos;
}

qint64 RecordFile::append(const QByteArray& card, const std::function<bool()>& keepWaiting) {
    Lock lock(*this, keepWaiting);
    if (!lock.held())
        return 0;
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
