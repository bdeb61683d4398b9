#pragma once
// An archive file: a headerless run of fixed-size cards. Opened, used for a few cards and closed
// within one user action; shared with other copies of the program working on the same folder.

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

class RecordFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A system call on `path` failed with `err`: the path and the system's text make the message.
    RecordFileError(const QString& path, const char* what, int err);
};

// How an archive is opened: as the windows do (read and write, a missing file created empty), or
// for reading alone by tools that must leave the folder as they found it (a missing file is an error).
enum class OpenMode { CreateMissing, ReadExisting };

class RecordFile {
public:
    // Opens the file for reading and writing, creating it empty only where no file exists.
    // An existing file that cannot be opened is an error, never replaced. Position 0.
    RecordFile(const QString& path, int cardSize, OpenMode mode = OpenMode::CreateMissing);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Whole cards in the file; an incomplete tail is not counted.
    qint64 count() const;
    // Places the position before the card of 0-based index (0 to count()).
    void seek(qint64 index);
    // Reads the card at the position into `card` (resized to the card size); the position advances.
    void read(QByteArray& card);
    // Writes the whole card at the position, flushed to the system; the position advances.
    // A position past the card count is an error: no gap of empty cards is ever made. When the
    // write or its flush fails over an existing card, the card's previous bytes are put back.
    void write(const QByteArray& card);
    // Adds the card at the end under the file's lock, so programs adding at once never share a
    // position; the card goes right after the last whole card, over any incomplete tail a crash left.
    // Returns the new card's 1-based number; the position follows it.
    qint64 append(const QByteArray& card);
    // The same, waiting for the lock only while `keepWaiting` says so (see Lock). 0 when it gave up:
    // nothing was written and the position is unchanged.
    qint64 append(const QByteArray& card, const std::function<bool()>& keepWaiting);
    qint64 position() const { return m_pos; }
    bool atEnd() const { return m_pos >= count(); }
    void close();

    // Raw access for sequential scans: the file descriptor (valid while open).
    int handle() const { return m_fd; }

    // The file's exclusive lock for the guard's life: a record lock over the whole file owned by this
    // open file description (F_OFD_SETLKW), which network file systems pass between workstations.
    // Waits while another program holds it; a lock the system refuses throws, so nothing that needs
    // it is ever written without it. Not nested: append() takes it itself.
    class Lock {
    public:
        explicit Lock(RecordFile& file);
        // Waits while another program holds the lock only as long as `keepWaiting` returns true; it is
        // asked about every 50 ms while the lock is taken elsewhere (a window shows the wait and keeps
        // answering the user meanwhile). When it returns false the guard holds nothing: see held().
        Lock(RecordFile& file, const std::function<bool()>& keepWaiting);
        ~Lock();
        bool held() const { return m_fd >= 0; }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int m_fd;
    };

private:
    void writeAt(qint64 index, const QByteArray& card);
    QString m_path;
    int m_cardSize;
    int m_fd = -1;
    qint64 m_pos = 0;
};
