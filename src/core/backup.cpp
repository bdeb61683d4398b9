#include "backup.h"

#include "attachments.h"
#include "cardjournal.h"
#include "cardlayout.h"
#include "io.h"
#include "programfolder.h"
#include "recordfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace backup {

namespace {

// The archives a program folder may hold and their layouts: the two fixed names and the years.
const CardLayout* layoutOfArchive(const QString& name) {
    if (name == QLatin1String("Autori.pro"))
        return &kAutore;
    if (name == QLatin1String("Testate.pro"))
        return &kTestata;
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}\\.art$"));
    return year.match(name).hasMatch() ? &kArticolo : nullptr;
}

// The files of the top of the folder that belong to the user's work beside the archives: the password
// store, the workbooks and RTF sheets the program writes, its settings. Not the executables or the guide,
// which the installation brings back.
bool isWorkFile(const QString& name) {
    if (name == QLatin1String("unins000.dll"))
        return true;
    for (const char* ending : {".xls", ".rtf", ".ini"})
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive) && name.size() > int(std::strlen(ending)))
            return true;
    return false;
}

bool isWorkFolder(const QString& name) {
    if (name == QLatin1String("Documenti_Allegati"))
        return true;
    return name.startsWith(QLatin1String("Autore_")) && authorfolders::isCardNumber(QStringView(name).mid(7));
}

// A write killed midway left it (safefile.h): half a file, not the user's.
bool isTemporary(const QString& name) {
    return name.startsWith(QLatin1String(".~")) && name.endsWith(QLatin1String(".part"));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// One backup under way: copies into the temporary folder, counting what it copied.
class Copier {
public:
    Copier(const QString& target, Report* report) : m_target(target), m_report(report) {}

    bool copyArchive(const QString& name, const CardLayout& layout, QString* error);
    bool copyEntry(const QString& relative, QString* error);

private:
    bool copyFile(const QString& relative, int sourceFd, const struct stat& st, QString* error);
    bool copyFolder(const QString& relative, const struct stat& st, QString* error);
    bool copyVerified(int sourceFd, qint64 size, const QString& relative, const struct stat& st, QString* error);
    QString m_target; // the temporary folder, with '/'
    Report* m_report;
    QByteArray m_read; // a piece of an archive as read from the original
    QByteArray m_back; // the same piece read back from the copy
};

bool refuse(QString* error, const QString& path, const char* what) {
    if (error)
        *error = path + QStringLiteral(": ") + QLatin1String(what);
    return false;
}

// Opens a file to copy without following a link and without waiting on a pipe; `st` receives what it is.
int openSource(const QString& path, struct stat* st) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The copy gets the original's permissions (never execute bits) and times.
void keepAttributes(int fd, const struct stat& st) {
    ::fchmod(fd, st.st_mode & 0666);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

int createCopy(const QString& path, const struct stat& st) {
    return ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 0666);
}

// The first `size` bytes of `sourceFd` into a new file, in pieces: each piece read from the original,
// written, read back from the copy and compared byte for byte with what was read.
bool Copier::copyVerified(int sourceFd, qint64 size, const QString& relative, const struct stat& st, QString* error) {
    constexpr qint64 kPiece = 256 << 10;
    if (m_read.isEmpty()) {
        m_read.resize(kPiece);
        m_back.resize(kPiece);
    }
    const QString source = programFile(relative);
    const QString path = m_target + relative;
    Fd fd(::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 0666));
    if (fd.get() < 0)
        return io::failed(error, path, "cannot create", errno);
    for (qint64 done = 0; done < size;) {
        const qint64 piece = std::min(kPiece, size - done);
        const qint64 n = io::readAt(sourceFd, m_read.data(), piece, done);
        if (n < 0)
            return io::failed(error, source, "cannot read", errno);
        if (n != piece)
            return refuse(error, source, "the file became shorter while locked");
        if (!io::writeAll(fd.get(), m_read.constData(), piece, done))
            return io::failed(error, path, "cannot write", errno);
        const qint64 back = io::readAt(fd.get(), m_back.data(), piece, done);
        if (back < 0)
            return io::failed(error, path, "cannot read the copy back", errno);
        if (back != piece || std::memcmp(m_read.constData(), m_back.constData(), size_t(piece)) != 0)
            return refuse(error, path, "the copy read back differs from the original as read");
        done += piece;
    }
    keepAttributes(fd.get(), st);
    ++m_report->files;
    m_report->bytes += size;
    return true;
}

// Under the archive's lock, so that no save is in the middle of a card: its whole cards, and its journal,
// each copied and verified piece by piece. A card a killed save left torn is finished first, as whoever
// next writes would.
bool Copier::copyArchive(const QString& name, const CardLayout& layout, QString* error) {
    const QString source = programFile(name);
    const QString journalName = QFileInfo(cardjournal::pathFor(name)).fileName();
    ArchiveCopy copy;
    copy.name = name;
    RecordFile file;
    if (!file.open(source, layout.size, OpenMode::WriteExisting, error))
        return false;
    RecordFile::Lock lock(file, error);
    if (!lock.held())
        return false;
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return io::failed(error, source, "cannot read the size", errno);
    copy.cards = st.st_size / layout.size;
    copy.tailBytes = st.st_size % layout.size;
    if (!copyVerified(file.handle(), copy.cards * layout.size, name, st, error))
        return false;
    const QString journalPath = programFile(journalName);
    Fd journal(openSource(journalPath, &st));
    if (journal.get() < 0) {
        if (errno == ELOOP)
            m_report->skipped.append(journalName);
        else if (errno != ENOENT)
            return io::failed(error, journalPath, "cannot open", errno);
    } else if (!S_ISREG(st.st_mode)) {
        m_report->skipped.append(journalName);
    } else {
        if (!copyVerified(journal.get(), st.st_size, journalName, st, error))
            return false;
        copy.journal = true;
    }
    m_report->archives.push_back(copy);
    return true;
}

bool Copier::copyFile(const QString& relative, int sourceFd, const struct stat& st, QString* error) {
    const QString path = m_target + relative;
    Fd fd(createCopy(path, st));
    if (fd.get() < 0)
        return io::failed(error, path, "cannot create", errno);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = io::copyRange(sourceFd, fd.get(), qint64(1) << 30);
        if (n < 0)
            return io::failed(error, path, "cannot copy", errno);
        if (n == 0)
            break;
        copied += n;
    }
    keepAttributes(fd.get(), st);
    ++m_report->files;
    m_report->bytes += copied;
    return true;
}

bool Copier::copyFolder(const QString& relative, const struct stat& st, QString* error) {
    const QString path = m_target + relative;
    if (::mkdir(native(path).constData(), (st.st_mode & 07777) | 0700) != 0)
        return io::failed(error, path, "cannot create the folder", errno);
    const QStringList names =
        QDir(programFile(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (!isTemporary(name) && !copyEntry(relative + QLatin1Char('/') + name, error))
            return false;
    return true;
}

// A file or folder of the program folder, by its path there: copied whole, a folder with everything in
// it; a link or another kind of entry is left out and named.
bool Copier::copyEntry(const QString& relative, QString* error) {
    const QString source = programFile(relative);
    struct stat st {};
    if (::lstat(native(source).constData(), &st) != 0)
        return io::failed(error, source, "cannot read", errno);
    if (S_ISDIR(st.st_mode))
        return copyFolder(relative, st, error);
    if (!S_ISREG(st.st_mode)) {
        m_report->skipped.append(relative);
        return true;
    }
    Fd fd(openSource(source, &st));
    if (fd.get() < 0) {
        if (errno == ELOOP) { // became a link since
            m_report->skipped.append(relative);
            return true;
        }
        return io::failed(error, source, "cannot open", errno);
    }
    if (!S_ISREG(st.st_mode)) {
        m_report->skipped.append(relative);
        return true;
    }
    return copyFile(relative, fd.get(), st, error);
}

// "Foliarium-20241231-235959" and its suffix ("-2"), for the order of the backups.
struct Named {
    QString name;
    QString stamp;
    int suffix;
};

std::vector<Named> ownBackupsIn(const QString& destination) {
    std::vector<Named> found;
    const QStringList names = QDir(destination).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isBackupName(name) || !isOwnBackup(destination + QLatin1Char('/') + name))
            continue;
        const qsizetype stampSize = qsizetype(std::strlen("Foliarium-20241231-235959"));
        const QString stamp = name.left(stampSize);
        found.push_back({name, stamp, name.size() > stampSize ? name.mid(stampSize + 1).toInt() : 1});
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.suffix < b.suffix;
    });
    return found;
}

QByteArray markerText(const QDateTime& when, const Report& report) {
    QByteArray text = QByteArray(kMarkerHeader) + '\n';
    text += "Creata: " + when.toString(Qt::ISODate).toUtf8() + '\n';
    text += "Cartella del programma: " + programFolder().toUtf8() + '\n';
    for (const ArchiveCopy& a : report.archives)
        text += a.name.toUtf8() + ": " + QByteArray::number(a.cards) + " schede intere" +
                (a.journal ? " con il giornale delle schede\n" : "\n");
    return text;
}

// Renames the finished copy to its backup name without replacing anything: a name taken (two backups
// in one second) gets "-2", "-3"...
bool publish(int destFd, const QString& destination, const QString& temporary, const QString& base, QString* finalName,
             QString* error) {
    for (int suffix = 1; suffix < 1000; ++suffix) {
        const QString name = suffix == 1 ? base : base + QStringLiteral("-%1").arg(suffix);
        int r = ::renameat2(destFd, native(temporary).constData(), destFd, native(name).constData(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) { // a file system without the no-replace rename
            struct stat st {};
            if (::fstatat(destFd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                errno = EEXIST;
            } else {
                r = ::renameat(destFd, native(temporary).constData(), destFd, native(name).constData());
            }
        }
        if (r == 0) {
            *finalName = name;
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return io::failed(error, destination + QLatin1Char('/') + name, "cannot rename the finished copy", errno);
    }
    return refuse(error, destination, "every backup name of this second is taken");
}

QString canonicalFolder(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QString folderName(const QDateTime& when) {
    return QStringLiteral("Foliarium-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool isBackupName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^Foliarium-[0-9]{8}-[0-9]{6}(-[1-9][0-9]{0,2})?$"));
    return pattern.match(name).hasMatch();
}

bool isOwnBackup(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    QByteArray marker;
    if (!io::readSmallFile(path + QLatin1Char('/') + QLatin1String(kMarkerName), &marker))
        return false;
    return marker.startsWith(QByteArray(kMarkerHeader) + '\n');
}

bool makeBackup(const QString& destinationPath, int keep, Report* report, QString* error, const QDateTime& at) {
    Report scratch;
    Report& r = report ? *report : scratch;
    r = Report();
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTime();
    QString destination = QDir::cleanPath(QDir(destinationPath).absolutePath());
    if (!QDir().mkpath(destination))
        return refuse(error, destination, "cannot create the destination folder");
    // A destination inside a folder being copied would copy the copy into itself.
    const QString destCanonical = canonicalFolder(destination);
    const QStringList top =
        QDir(programFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : top) {
        if (!isWorkFolder(name))
            continue;
        const QString c = canonicalFolder(programFile(name));
        if (!c.isEmpty() && (destCanonical == c || destCanonical.startsWith(c + QLatin1Char('/'))))
            return refuse(error, destination, "the destination lies inside a folder the backup copies");
    }
    Fd destFd(::open(native(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (destFd.get() < 0)
        return io::failed(error, destination, "cannot open the destination folder", errno);

    const QString base = folderName(when);
    QByteArray pattern = native(destination + QStringLiteral("/.") + base + QStringLiteral(".part-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return io::failed(error, destination, "cannot create a folder", errno);
    const QString temporary = QFile::decodeName(pattern);
    const QString temporaryName = QFileInfo(temporary).fileName();
    // The check of the archives' copies runs beside the copy of the other files and the flush.
    std::thread checking;
    auto abandon = [&](bool result) {
        if (checking.joinable())
            checking.join();
        QDir(temporary).removeRecursively();
        return result;
    };

    Copier copier(temporary + QLatin1Char('/'), &r);
    // The archives first, each under its lock, with their journals.
    for (const QString& name : top) {
        const CardLayout* layout = layoutOfArchive(name);
        if (!layout)
            continue;
        struct stat st {};
        if (::lstat(native(programFile(name)).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            r.skipped.append(name);
        else if (!copier.copyArchive(name, *layout, error))
            return abandon(false);
    }
    // The check of every archive copied, as foliarium-cli check reads it: whole cards only, as many as
    // were read, and the same findings in the fields as the original has.
    checking = std::thread([&r, temporary] {
        for (ArchiveCopy& a : r.archives)
            a.health = checkArchive(temporary + QLatin1Char('/') + a.name, *layoutOfArchive(a.name));
    });
    for (const QString& name : top) {
        if (isTemporary(name) || layoutOfArchive(name))
            continue;
        bool ok = true;
        if (name.endsWith(QLatin1String(".storia")) && layoutOfArchive(name.chopped(7))) {
            if (!QFileInfo::exists(programFile(name.chopped(7))))
                ok = copier.copyEntry(name, error); // a journal whose archive went: kept as it is
        } else if (isWorkFile(name) || isWorkFolder(name)) {
            ok = copier.copyEntry(name, error);
        }
        if (!ok)
            return abandon(false);
    }
    const QByteArray marker = markerText(when, r);
    {
        const QString path = temporary + QLatin1Char('/') + QLatin1String(kMarkerName);
        Fd fd(::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (fd.get() < 0 || !io::writeAll(fd.get(), marker.constData(), marker.size(), 0))
            return abandon(io::failed(error, path, "cannot write", errno));
    }
    // Everything to the disk at once, as sync after cp does: one flush of the file system, then the folder.
    Fd tempFd(::open(native(temporary).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (tempFd.get() < 0)
        return abandon(io::failed(error, temporary, "cannot open", errno));
    if (::syncfs(tempFd.get()) != 0 || !io::flush(tempFd.get()))
        return abandon(io::failed(error, temporary, "cannot flush", errno));
    checking.join();
    for (const ArchiveCopy& a : r.archives) {
        const QString path = temporary + QLatin1Char('/') + a.name;
        if (a.health.state != ArchiveHealth::Checked)
            return abandon(refuse(error, path, "the check of the copy could not read it"));
        if (a.health.tailBytes != 0 || a.health.wholeCards != a.cards)
            return abandon(refuse(error, path, "the check of the copy does not find the cards read"));
    }
    QString finalName;
    if (!publish(destFd.get(), destination, temporaryName, base, &finalName, error))
        return abandon(false);
    r.folder = destination + QLatin1Char('/') + finalName;
    if (!io::flush(destFd.get()))
        return io::failed(error, destination, "cannot flush the destination folder", errno);

    if (keep > 0) {
        const std::vector<Named> own = ownBackupsIn(destination);
        for (size_t i = 0; i + size_t(keep) < own.size(); ++i) {
            if (own[i].name == finalName)
                continue;
            if (!QDir(destination + QLatin1Char('/') + own[i].name).removeRecursively())
                return refuse(error, destination + QLatin1Char('/') + own[i].name,
                              "the backup is complete, but this older backup could not be removed");
            r.removed.append(own[i].name);
        }
    }
    return true;
}

} // namespace backup
