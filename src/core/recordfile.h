#pragma once
// An archive file: a headerless run of fixed-size cards. Opened, used for a few cards and closed
// within one user action; shared with other copies of the program working on the same folder.

#include <QByteArray>
#include <QString>

#include <functional>

// A file system that refuses record locks outright (ENOLCK, EOPNOTSUPP) would fail every save. The
// user may choose, once per run of the program, to save without the lock there: then a Lock that the
// system refuses counts as held, and nothing protects the archive from simultaneous saves.
namespace recordlocks {
// The system's answer to a lock request (fcntl with F_OFD_SETLK or F_OFD_SETLKW, `range` a struct
// flock): 0, or -1 with errno. Tests replace it to play a file system that refuses locks.
using LockCall = int (*)(int fd, int command, void* range);
void setLockCall(LockCall call); // nullptr: the system's own
// True for the system's refusals of record locks as such (not a lock held elsewhere).
bool refusedBySystem(int err);
// What the user chose about saving without the lock: not asked yet in this run, yes or no.
enum class Unlocked { NotAsked, Yes, No };
Unlocked unlockedChoice();
void setUnlockedChoice(Unlocked choice);
} // namespace recordlocks

// How an archive is opened: as the windows do (read and write, a missing file created empty), for
// reading alone by tools that must leave the folder as they found it (a missing file is an error), or
// for writing by tools that finish a save a crash interrupted (a missing file is an error).
enum class OpenMode { CreateMissing, ReadExisting, WriteExisting };

// Every operation that can fail returns false (or -1 for a number) and hands the cause (the path and
// the system's text, for the log) back through `error` when given.
//
// Saving a card over in place goes through the archive's card journal (cardjournal.h): under the
// file's lock the card's old and new bytes are added to "<archive>.storia" and flushed, then the card
// is written and flushed. A program killed in the middle leaves the entry behind, and whoever next
// opens the archive for writing, or writes to it, finishes the card with the new bytes first.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens the file for reading and writing, creating it empty only where no file exists. A link in
    // its place is never followed, and anything but a regular file is refused; an existing file that
    // cannot be opened is a failure, never replaced. Position 0. Opened for writing, a card that a
    // save killed midway left torn is finished from the journal, under the lock (finishedCard()),
    // where the journal can be read; write() and append() always do so first, or fail.
    bool open(const QString& path, int cardSize, OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);
    bool isOpen() const { return m_fd >= 0; }

    // Whole cards in the file; an incomplete tail is not counted. -1 when the size cannot be read.
    qint64 count(QString* error = nullptr) const;
    // Places the position before the card of 0-based index (0 to count()).
    bool seek(qint64 index, QString* error = nullptr);
    // Reads the card at the position into `card` (resized to the card size); the position advances.
    bool read(QByteArray& card, QString* error = nullptr);
    // Writes the whole card at the position, flushed to the disk; the position advances. Always under
    // the file's lock: a caller that read the card first to see whether another workstation changed
    // it holds a Lock across both; otherwise write() takes it for itself. A card saved over gets its
    // journal entry first, and when that entry cannot be written and flushed the card is not touched.
    // A position past the card count is an error: no gap of empty cards is ever made. When the
    // card's write or its flush fails, what it wrote over is put back and its entry is taken off the
    // journal again; only where even that fails does the next opener finish the card with the new bytes.
    bool write(const QByteArray& card, QString* error = nullptr);
    // Adds the card at the end under the file's lock, so programs adding at once never share a
    // position; the card goes right after the last whole card, over any incomplete tail a crash left.
    // Returns the new card's 1-based number (-1 on failure); the position follows it.
    qint64 append(const QByteArray& card, QString* error = nullptr);
    // The same, waiting for the lock only while `keepWaiting` says so (see Lock). 0 when it gave up:
    // nothing was written and the position is unchanged.
    qint64 append(const QByteArray& card, const std::function<bool()>& keepWaiting, QString* error = nullptr);
    // Adds `cards` cards at the end under the file's lock in one go, all or none: `fill(i, card)` writes
    // the i-th (0-based) into a zeroed card. They are written in blocks and flushed once; when a write
    // or the flush fails, the file is cut back to its size before and an incomplete tail a crash left
    // is put back, as a failed append() leaves it. A mark beside the file (bulkadd.h) makes the same
    // hold for a program killed midway: the next opener for writing takes the cards off again. Returns the first new card's 1-based number (-1 on
    // failure); the position follows the last one.
    qint64 appendAll(qint64 cards, const std::function<void(qint64 index, char* card)>& fill, QString* error = nullptr);
    qint64 position() const { return m_pos; }
    // The 1-based number of the card this file last finished from the journal (a save killed midway),
    // 0 when none.
    qint64 finishedCard() const { return m_finished; }
    // The cards an add of many in one go (appendAll) had written when a kill stopped it, taken off again
    // as the file was opened for writing or before a write; 0 when none.
    qint64 undoneAdd() const { return m_undoneAdd; }
    // The last lock asked for was refused by the file system as such (recordlocks::refusedBySystem).
    bool lockRefused() const { return m_lockRefused; }
    bool atEnd() const { return m_pos >= count(); }
    void close();

    // Raw access for sequential scans: the file descriptor (valid while open).
    int handle() const { return m_fd; }
    QString path() const { return m_path; }

    // The file's exclusive lock for the guard's life: a record lock over the whole file owned by this
    // open file description (F_OFD_SETLKW), which network file systems pass between workstations.
    // Waits while another program holds it; held() is false when the system refuses it, and then
    // nothing that needs it may be written. A guard taken while the same file already holds the lock
    // (write() and append() inside a caller's guard) leaves it to the outer one.
    class Lock {
    public:
        explicit Lock(RecordFile& file, QString* error = nullptr);
        // Waits while another program holds the lock only as long as `keepWaiting` returns true; it is
        // asked about every 50 ms while the lock is taken elsewhere (a window shows the wait and keeps
        // answering the user meanwhile). When it returns false the guard holds nothing and gaveUp().
        Lock(RecordFile& file, const std::function<bool()>& keepWaiting, QString* error = nullptr);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool held() const { return m_held; }
        // Not held because the caller stopped waiting (not a failure of the system).
        bool gaveUp() const { return m_gaveUp; }

    private:
        RecordFile& m_file;
        int m_fd;
        bool m_held = false;
        bool m_gaveUp = false;
        bool m_owner = false; // this guard took the lock and releases it
    };

private:
    bool writeAt(qint64 index, const QByteArray& card, bool journaled, QString* error);
    bool finishLastSave(QString* error);
    qint64 appendLocked(const QByteArray& card, QString* error);
    bool keepAside(qint64 offset, qint64 length, qint64* sizeBefore, QByteArray* previous, QString* error) const;
    bool putBack(qint64 offset, qint64 length, const QByteArray& previous, qint64 sizeBefore);
    bool fail(QString* error, const char* what, int err) const;
    QString m_path;
    int m_cardSize = 0;
    int m_fd = -1;
    qint64 m_pos = 0;
    bool m_locked = false; // a Lock of this file holds the record lock
    qint64 m_undoneAdd = 0;
    qint64 m_finished = 0;
    bool m_lockRefused = false;
};
