#include "recordfile.h"

#include "bulkadd.h"
#include "cardjournal.h"
#include "io.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct flock wholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0; // to the end, however far the file grows
    return range;
}

// A failure that is the program's own rule, not the system's: the path and what was wrong.
bool refuse(QString* error, const QString& path, const char* what) {
    if (error)
        *error = path + QStringLiteral(": ") + QLatin1String(what);
    return false;
}

int systemLock(int fd, int command, void* range) {
    return ::fcntl(fd, command, static_cast<struct flock*>(range));
}

recordlocks::LockCall g_lockCall = systemLock;
recordlocks::Unlocked g_unlocked = recordlocks::Unlocked::NotAsked;

} // namespace

namespace recordlocks {
void setLockCall(LockCall call) {
    g_lockCall = call ? call : systemLock;
}
bool refusedBySystem(int err) {
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP;
}
Unlocked unlockedChoice() {
    return g_unlocked;
}
void setUnlockedChoice(Unlocked choice) {
    g_unlocked = choice;
}
} // namespace recordlocks

bool RecordFile::fail(QString* error, const char* what, int err) const {
    if (error)
        *error = io::failureText(m_path, what, err);
    return false;
}

RecordFile::Lock::Lock(RecordFile& file, QString* error) : Lock(file, std::function<bool()>(), error) {}

// Without `keepWaiting` the lock is waited for in the system (F_OFD_SETLKW); with it, asked for every
// 50 ms (F_OFD_SETLK) as long as it says so.
RecordFile::Lock::Lock(RecordFile& file, const std::function<bool()>& keepWaiting, QString* error)
    : m_file(file), m_fd(file.m_fd) {
    if (m_fd < 0) {
        refuse(error, file.m_path, "the file is closed");
        return;
    }
    if (file.m_locked) { // held by an outer guard of this file: a second lock would be released early
        m_held = true;
        return;
    }
    file.m_lockRefused = false;
    struct flock range = wholeFile(F_WRLCK);
    while (g_lockCall(m_fd, keepWaiting ? F_OFD_SETLK : F_OFD_SETLKW, &range) != 0) {
        if (errno == EINTR)
            continue;
        const int err = errno;
        if (keepWaiting && (err == EAGAIN || err == EACCES)) {
            if (!keepWaiting()) {
                m_gaveUp = true;
                return;
            }
            ::usleep(50 * 1000);
            continue;
        }
        if (recordlocks::refusedBySystem(err)) {
            file.m_lockRefused = true;
            if (recordlocks::unlockedChoice() == recordlocks::Unlocked::Yes) {
                m_held = true; // the user chose to save without the lock on this file system
                return;
            }
        }
        file.fail(error, "cannot lock", err);
        return;
    }
    m_held = true;
    m_owner = true;
    file.m_locked = true;
}

RecordFile::Lock::~Lock() {
    if (!m_owner || m_file.m_fd != m_fd || !m_file.m_locked) // closed meanwhile: the lock went with it
        return;
    struct flock range = wholeFile(F_UNLCK);
    ::fcntl(m_fd, F_OFD_SETLK, &range);
    m_file.m_locked = false;
}

bool RecordFile::open(const QString& path, int cardSize, OpenMode mode, QString* error) {
    close();
    m_path = path;
    m_cardSize = cardSize;
    m_pos = 0;
    m_finished = 0;
    if (cardSize <= 0)
        return refuse(error, path, "invalid card size");
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT without O_TRUNC: an existing file is opened as it is, a missing one is created empty.
    // A link in the archive's place is never followed (it could lead to any file of the user's), and
    // a pipe or device is opened without waiting on it, then refused as not a regular file.
    const int flags = mode == OpenMode::ReadExisting    ? O_RDONLY
                      : mode == OpenMode::WriteExisting ? O_RDWR
                                                        : O_RDWR | O_CREAT;
    const int fd = ::open(native.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        return fail(error, err == ELOOP ? "is a symbolic link" : "cannot open", err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(fd);
        return fail(error, "not a regular file", S_ISDIR(st.st_mode) ? EISDIR : err);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    if (mode == OpenMode::ReadExisting)
        return true;
    // A look at the journal without the lock, so that reading cards never waits on another workstation;
    // a card found torn may be one being saved right now, so it is looked at again under the lock.
    // Where the journal cannot be read (a link in its place, say) the archive is still read; its
    // writes, which finish the last save first or fail, then fail with the cause.
    // An add of many cards that a kill stopped midway is taken off again in the same way.
    qint64 torn = 0;
    const bool peeked = cardjournal::finishLastSave(m_fd, m_path, m_cardSize, false, &torn, nullptr);
    if ((peeked && torn > 0) || bulkadd::pending(m_path)) {
        Lock lock(*this);
        if (lock.held())
            finishLastSave(nullptr);
    }
    return true;
}

bool RecordFile::finishLastSave(QString* error) {
    qint64 undone = 0;
    if (!bulkadd::finish(m_fd, m_path, m_cardSize, &undone, error))
        return false;
    if (undone > 0)
        m_undoneAdd = undone;
    qint64 finished = 0;
    if (!cardjournal::finishLastSave(m_fd, m_path, m_cardSize, true, &finished, error))
        return false;
    if (finished > 0)
        m_finished = finished;
    return true;
}

RecordFile::~RecordFile() {
    close();
}

qint64 RecordFile::count(QString* error) const {
    if (m_fd < 0) {
        refuse(error, m_path, "the file is closed");
        return -1;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        fail(error, "cannot read its size", errno);
        return -1;
    }
    return qint64(st.st_size) / m_cardSize;
}

bool RecordFile::seek(qint64 index, QString* error) {
    const qint64 cards = count(error);
    if (cards < 0)
        return false;
    if (index < 0 || index > cards)
        return refuse(error, m_path, "no such card");
    m_pos = index;
    return true;
}

bool RecordFile::read(QByteArray& card, QString* error) {
    const qint64 cards = count(error);
    if (cards < 0)
        return false;
    if (m_pos >= cards)
        return refuse(error, m_path, "read past the last card");
    card.resize(m_cardSize);
    const qint64 got = io::readAt(m_fd, card.data(), m_cardSize, m_pos * m_cardSize);
    if (got < 0)
        return fail(error, "read failed", errno);
    if (got < m_cardSize)
        return refuse(error, m_path, "incomplete card");
    ++m_pos;
    return true;
}

bool RecordFile::writeAt(qint64 index, const QByteArray& card, bool journaled, QString* error) {
    if (m_fd < 0)
        return refuse(error, m_path, "the file is closed");
    if (card.size() != m_cardSize)
        return refuse(error, m_path, "card of the wrong size");
    const qint64 offset = index * m_cardSize;
    qint64 sizeBefore = 0;
    QByteArray previous;
    if (!keepAside(offset, m_cardSize, &sizeBefore, &previous, error))
        return false;
    // A card saved over: its old and new bytes go to the journal, flushed, before the card is touched,
    // so a program killed in the middle of the card's write leaves what finishes it.
    cardjournal::Writer journal(m_path, m_cardSize);
    if (journaled && !journal.add(index + 1, previous, card, error))
        return false;
    const char* what = nullptr;
    if (!io::writeAll(m_fd, card.constData(), m_cardSize, offset))
        what = "write failed";
    else if (!io::flush(m_fd))
        what = "write not completed";
    if (!what)
        return true;
    const int err = errno;
    // A card saved over gets its old bytes back and its entry is taken off: the save did not happen.
    // Where the disk refuses that too, the entry stays, and the next opener finishes the card forward.
    if (putBack(offset, m_cardSize, previous, sizeBefore) && journaled)
        journal.takeBack();
    return fail(error, what, err);
}

// The bytes a write of `length` bytes at `offset` covers are kept aside: an existing card, so a write
// cut short does not leave half of each, or the incomplete tail a crash left, so a failed add leaves
// the file as it was.
bool RecordFile::keepAside(qint64 offset, qint64 length, qint64* sizeBefore, QByteArray* previous,
                           QString* error) const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return fail(error, "cannot read its size", errno);
    *sizeBefore = st.st_size;
    previous->resize(qsizetype(std::clamp<qint64>(*sizeBefore - offset, 0, length)));
    if (!previous->isEmpty() && io::readAt(m_fd, previous->data(), previous->size(), offset) != previous->size())
        return fail(error, "read failed", errno ? errno : EIO);
    return true;
}

// Undoes a write of `length` bytes at `offset` that failed. Cards being added (under the lock) are
// taken off again, so a save that reports failure leaves no card behind that a second try would
// double; then what the write covered is put back. False where the disk refuses that too.
bool RecordFile::putBack(qint64 offset, qint64 length, const QByteArray& previous, qint64 sizeBefore) {
    bool restored = true;
    if (previous.size() < length)
        restored = ::ftruncate(m_fd, off_t(sizeBefore)) == 0;
    if (!previous.isEmpty())
        restored = io::writeAll(m_fd, previous.constData(), previous.size(), offset) && io::flush(m_fd) && restored;
    return restored;
}

bool RecordFile::write(const QByteArray& card, QString* error) {
    Lock lock(*this, error); // the caller's, when it holds one
    if (!lock.held() || !finishLastSave(error))
        return false;
    const qint64 cards = count(error);
    if (cards < 0)
        return false;
    if (m_pos > cards)
        return refuse(error, m_path, "write past the end of the archive");
    if (!writeAt(m_pos, card, m_pos < cards, error))
        return false;
    ++m_pos;
    return true;
}

qint64 RecordFile::append(const QByteArray& card, QString* error) {
    Lock lock(*this, error);
    if (!lock.held() || !finishLastSave(error))
        return -1;
    return appendLocked(card, error);
}

qint64 RecordFile::append(const QByteArray& card, const std::function<bool()>& keepWaiting, QString* error) {
    Lock lock(*this, keepWaiting, error);
    if (!lock.held())
        return lock.gaveUp() ? 0 : -1;
    if (!finishLastSave(error))
        return -1;
    return appendLocked(card, error);
}

qint64 RecordFile::appendLocked(const QByteArray& card, QString* error) {
    const qint64 index = count(error); // counted under the lock
    if (index < 0 || !writeAt(index, card, false, error))
        return -1;
    m_pos = index + 1;
    return m_pos;
}

qint64 RecordFile::appendAll(qint64 cards, const std::function<void(qint64 index, char* card)>& fill, QString* error) {
    Lock lock(*this, error);
    if (!lock.held() || !finishLastSave(error))
        return -1;
    const qint64 index = count(error); // counted under the lock
    if (index < 0)
        return -1;
    const qint64 offset = index * m_cardSize;
    qint64 sizeBefore = 0;
    QByteArray tail;
    if (!keepAside(offset, cards * m_cardSize, &sizeBefore, &tail, error))
        return -1;
    // The mark beside the archive first: a program killed before the last card is flushed leaves it,
    // and the next opener takes the cards written so far off again.
    if (!bulkadd::begin(m_path, {m_cardSize, sizeBefore, offset, offset + cards * m_cardSize, tail}, error))
        return -1;
    // About a megabyte at a time: few system calls, and the cards never all in memory at once.
    const qint64 blockCards = std::max<qint64>(1, (1 << 20) / m_cardSize);
    QByteArray block;
    const char* what = nullptr;
    for (qint64 done = 0; done < cards && !what;) {
        const qint64 n = std::min(blockCards, cards - done);
        block.fill('\0', qsizetype(n * m_cardSize));
        for (qint64 i = 0; i < n; ++i)
            fill(done + i, block.data() + i * m_cardSize);
        if (!io::writeAll(m_fd, block.constData(), block.size(), offset + done * m_cardSize))
            what = "write failed";
        done += n;
    }
    if (!what && !io::flush(m_fd))
        what = "write not completed";
    if (what) {
        const int err = errno;
        // Where the disk refuses the cut back too, the mark stays for the next opener.
        if (putBack(offset, cards * m_cardSize, tail, sizeBefore))
            bulkadd::end(m_path);
        fail(error, what, err);
        return -1;
    }
    bulkadd::end(m_path);
    m_pos = index + cards;
    return index + 1;
}

void RecordFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock, if held
        m_fd = -1;
    }
    m_locked = false;
}
