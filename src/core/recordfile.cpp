#include "recordfile.h"

#include "io.h"

#include <QFile>

#include <algorithm>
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

RecordFile::Lock::~Lock() {
    struct flock range = wholeFile(F_UNLCK);
    ::fcntl(m_fd, F_OFD_SETLK, &range);
}

RecordFile::RecordFile(const QString& path, int cardSize, OpenMode mode) : m_path(path), m_cardSize(cardSize) {
    if (cardSize <= 0)
        throw RecordFileError("invalid card size");
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT without O_TRUNC: an existing file is opened as it is, a missing one is created empty.
    // A folder, or a file that cannot be opened for writing, is a failure; nothing is replaced.
    // A link in the archive's place is never followed (it could lead to any file of the user's), and
    // a pipe or device is opened without waiting on it, then refused as not a regular file.
    const int flags = mode == OpenMode::ReadExisting ? O_RDONLY : O_RDWR | O_CREAT;
    m_fd = ::open(native.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (m_fd < 0) {
        const int err = errno;
        throw RecordFileError(path, err == ELOOP ? "is a symbolic link" : "cannot open", err);
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(m_fd);
        m_fd = -1;
        throw RecordFileError(path, "not a regular file", S_ISDIR(st.st_mode) ? EISDIR : err);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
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
    // The bytes written over are kept aside: an existing card, so a write cut short does not leave
    // half of each, or the incomplete tail a crash left, so a failed add leaves the file as it was.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw RecordFileError(m_path, "cannot read its size", errno);
    const qint64 sizeBefore = st.st_size;
    QByteArray previous(int(std::clamp<qint64>(sizeBefore - offset, 0, m_cardSize)), Qt::Uninitialized);
    if (!previous.isEmpty() && io::readAt(m_fd, previous.data(), previous.size(), offset) != previous.size())
        throw RecordFileError(m_path, "read failed", errno ? errno : EIO);
    const char* what = nullptr;
    if (!io::writeAll(m_fd, card.constData(), m_cardSize, offset))
        what = "write failed";
    else if (!io::flush(m_fd))
        what = "write not completed";
    if (!what)
        return;
    const int err = errno;
    // A card being added (under the lock) is taken off again, so a save that reports failure leaves no
    // card behind that a second try would double; then what it wrote over is put back.
    if (previous.size() < m_cardSize)
        ::ftruncate(m_fd, off_t(sizeBefore));
    if (previous.isEmpty() || io::writeAll(m_fd, previous.constData(), previous.size(), offset))
        io::flush(m_fd);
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

void RecordFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
