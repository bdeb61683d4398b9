/*
 * Writes, reads and removes the mark that lets an interrupted bulk add to an archive be undone.
 * encode and decode turn a Mark into the 48-byte header plus the old tail, sealed by a CRC-32 over
 * both. begin writes the mark and flushes it and its folder before any new card; end removes it
 * after the last card is flushed; pending only checks that it is there. finish runs with the
 * archive open for writing: it decodes the mark, cuts back an add that stopped partway, and
 * removes the mark. finishInterrupted opens the archive for writing only when a mark is present.
 */
#include "bulkadd.h"

#include "cardjournal.h"
#include "io.h"
#include "littleendian.h"
#include "recordfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bulkadd {
namespace {

constexpr char kMagic[8] = {'F', 'O', 'L', 'A', 'G', 'G', 'I', 'U'};
constexpr quint32 kVersion = 1;
// The checksum field lies inside the header, so both sides compute the CRC while these four bytes
// are zero.
constexpr int kChecksumAt = 44;

using littleendian::get;
using littleendian::put;

} // namespace

QString pathFor(const QString& archivePath) {
    return archivePath + QStringLiteral(".aggiunta");
}

QByteArray encode(const Mark& mark) {
    QByteArray bytes(kHeaderSize, '\0');
    bytes.replace(0, 8, QByteArray(kMagic, 8));
    put<quint32>(bytes, 8, kVersion);
    put<quint32>(bytes, 12, quint32(mark.cardSize));
    put<quint64>(bytes, 16, quint64(mark.sizeBefore));
    put<quint64>(bytes, 24, quint64(mark.start));
    put<quint64>(bytes, 32, quint64(mark.sizeAfter));
    put<quint32>(bytes, 40, quint32(mark.tail.size()));
    bytes += mark.tail;
    // The CRC is taken while offset 44 still holds the zero the buffer was filled with, over the
    // header and the tail together.
    put<quint32>(bytes, kChecksumAt, cardjournal::crc32(bytes.constData(), bytes.size()));
    return bytes;
}

bool decode(const QByteArray& bytes, Mark* mark) {
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArray(kMagic, 8)) || get<quint32>(bytes, 8) != kVersion)
        return false;
    const qint64 tail = get<quint32>(bytes, 40);
    // An exact length is required, so a mark whose writing was cut short fails here or at the
    // checksum.
    if (bytes.size() != kHeaderSize + tail)
        return false;
    QByteArray zeroed = bytes;
    put<quint32>(zeroed, kChecksumAt, 0);
    if (cardjournal::crc32(zeroed.constData(), zeroed.size()) != get<quint32>(bytes, kChecksumAt))
        return false;
    mark->cardSize = int(get<quint32>(bytes, 12));
    mark->sizeBefore = qint64(get<quint64>(bytes, 16));
    mark->start = qint64(get<quint64>(bytes, 24));
    mark->sizeAfter = qint64(get<quint64>(bytes, 32));
    mark->tail = bytes.mid(kHeaderSize);
    // The fields must agree. For example, with card size 100, start 1000 and a 30-byte tail,
    // sizeBefore must be 1030 and the tail must be shorter than one card.
    return mark->cardSize > 0 && mark->start >= 0 && mark->sizeBefore == mark->start + mark->tail.size() &&
           mark->sizeAfter >= mark->start && mark->tail.size() < mark->cardSize;
}

bool begin(const QString& archivePath, const Mark& mark, QString* error) {
    const QString path = pathFor(archivePath);
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps a pipe from stalling the open;
    // the fstat below then refuses anything that is not a regular file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        return io::failed(error, path, err == ELOOP ? "is a symbolic link" : "cannot open", err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return io::failed(error, path, "not a regular file", EINVAL);
    }
    const QByteArray bytes = encode(mark);
    const char* what = nullptr;
    // Truncating first ensures a longer mark left from before keeps no bytes past the new one.
    if (::ftruncate(fd, 0) != 0 || !io::writeAll(fd, bytes.constData(), bytes.size(), 0))
        what = "write failed";
    else if (!io::flush(fd))
        what = "write not completed";
    // errno is taken before close, which could change it.
    const int err = errno;
    ::close(fd);
    if (what) {
        ::unlink(native.constData());
        return io::failed(error, path, what, err);
    }
    // The mark's name in its folder is on the disk too before any card is written.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folder flush is best effort: if the folder cannot be opened, the mark still counts as
    // written.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void end(const QString& archivePath) {
    ::unlink(QFile::encodeName(pathFor(archivePath)).constData());
}

bool pending(const QString& archivePath) {
    struct stat st {};
    // lstat counts any entry under the mark's name, a link included, without opening or reading
    // it.
    return ::lstat(QFile::encodeName(pathFor(archivePath)).constData(), &st) == 0;
}

bool finish(int archiveFd, const QString& archivePath, int cardSize, qint64* undone, QString* error) {
    *undone = 0;
    const QString path = pathFor(archivePath);
    QByteArray bytes;
    bool missing = false;
    // A missing mark means there is nothing to finish and gives true; any other read failure gives
    // false with the error set.
    if (!io::readSmallFile(path, &bytes, error, &missing))
        return missing;
    Mark mark;
    if (!decode(bytes, &mark)) {
        // Cut short: the mark is flushed whole before the first card, so no card was written.
        end(archivePath);
        return true;
    }
    if (mark.cardSize != cardSize) {
        if (error)
            *error = path + QStringLiteral(": not a mark of cards of this size");
        return false;
    }
    struct stat st {};
    if (::fstat(archiveFd, &st) != 0)
        return io::failed(error, archivePath, "cannot read its size", errno);
    // Only a size strictly between start and sizeAfter is undone. For example, with start 1000,
    // card size 100 and sizeAfter 1500, a 1330-byte file is cut to 1000, gets its tail back, and
    // undone is 330/100 = 3. A file at sizeAfter keeps its cards.
    if (qint64(st.st_size) < mark.sizeAfter && qint64(st.st_size) > mark.start) {
        // The add stopped before its last card: every card it wrote goes, the old tail comes back.
        if (::ftruncate(archiveFd, off_t(mark.start)) != 0 ||
            !io::writeAll(archiveFd, mark.tail.constData(), mark.tail.size(), mark.start) || !io::flush(archiveFd))
            return io::failed(error, archivePath, "cannot undo an interrupted add", errno ? errno : EIO);
        *undone = (qint64(st.st_size) - mark.start) / cardSize;
    }
    // This is reached only after the cut-back is flushed; if that fails, the mark stays for the
    // next writer.
    end(archivePath);
    return true;
}

bool finishInterrupted(const QString& archivePath, int cardSize, qint64* undone, QString* error) {
    *undone = 0;
    // Without a mark, the archive is never opened for writing.
    if (!pending(archivePath))
        return true;
    RecordFile writer; // undoes or keeps it under the lock as it opens
    if (!writer.open(archivePath, cardSize, OpenMode::WriteExisting, error))
        return false;
    *undone = writer.undoneAdd();
    return true;
}

} // namespace bulkadd
