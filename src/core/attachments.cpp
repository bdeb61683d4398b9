/*
 * Names and copies the files that belong to cards. fittedName turns a chosen name into one that
 * fits a 250-byte slot. isPlainFileName rejects a name that could leave the attachments folder. A
 * file's identity is its device and inode from stat, and a test hook may rewrite it before
 * sameFile or copyFile compares two of them. copyFile does nothing when the source already is the
 * target; otherwise it streams the source through a SafeFileWriter that commits only after a full
 * copy. The authorfolders helpers check and build the "Autore_" folder paths.
 * removeAbandonedWrites clears leftover temporaries in those folders.
 */
#include "attachments.h"

#include "codepage.h"
#include "io.h"
#include "programfolder.h"
#include "text.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace attachments {

QString folder() {
    return programFile(QStringLiteral("Documenti_Allegati/"));
}

QString fittedName(QStringView chosen) {
    // The code page's close equivalents; what has none ("?") becomes "_", like every character that
    // no file name may hold on the systems the cards travel to.
    QByteArray bytes = cp1252::fromUnicode(text::trimmed(chosen));
    // Control bytes and the characters Windows forbids in names become '_', so "a:b?.pdf" becomes
    // "a_b_.pdf".
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c))
            c = '_';
    if (bytes.size() > kNameBytes) {
        // Keep a short extension ("pdf", "docx"): it tells the desktop what opens the file.
        const qsizetype dot = bytes.lastIndexOf('.');
        // The extension counts its dot. A name starting with its only dot, like ".cfg", counts as
        // having none.
        const qsizetype extension = dot > 0 ? bytes.size() - dot : 0;
        // A 300-byte name ending in ".pdf" keeps its first 246 bytes plus ".pdf", 250 in all. An
        // extension longer than 16 is simply cut off.
        if (extension > 0 && extension <= 16)
            bytes = bytes.left(kNameBytes - extension) + bytes.mid(dot);
        else
            bytes.truncate(kNameBytes);
    }
    // Trims again, because cutting may leave spaces at the edges.
    return text::trimmed(cp1252::toUnicode(bytes));
}

bool isPlainFileName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    return true;
}

namespace {
IdentityHook& identityHook() {
    static IdentityHook hook;
    return hook;
}

FileIdentity identityOf(const QString& path, const struct stat& st) {
    FileIdentity id{quint64(st.st_dev), quint64(st.st_ino)};
    // The hook may rewrite the identity read from stat.
    if (identityHook())
        identityHook()(path, id);
    return id;
}

bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}
} // namespace

void setIdentityHook(IdentityHook hook) {
    identityHook() = std::move(hook);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    // stat follows links, so a link and its target compare as equal. If either path fails to stat,
    // the result is false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sameIdentity(identityOf(a, sa), identityOf(b, sb));
}

bool copyFile(const QString& source, const QString& target, const SafeFileWriter::CopyProgress& progress,
              QString* error) {
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(io::failureText(source, "cannot be read", errno));
    struct stat from {};
    struct stat to {};
    // A target that does not exist yet fails stat and falls through to the copy.
    if (::fstat(in, &from) == 0 && ::stat(QFile::encodeName(target).constData(), &to) == 0 &&
        sameIdentity(identityOf(source, from), identityOf(target, to))) {
        ::close(in);
        return true; // the chosen file is the target itself
    }
    // Tested after the identity check, so a folder that is itself the target still returns true.
    if (!S_ISREG(from.st_mode)) {
        ::close(in);
        return failed(io::failureText(source, "is not a file", EISDIR));
    }
    SafeFileWriter out(target);
    // Each step runs only if the one before succeeded, and errorString reports the first failure.
    const bool copied = out.open() && out.copyFrom(in, progress) && out.commit();
    ::close(in);
    return copied || failed(out.errorString());
}

} // namespace attachments

namespace authorfolders {

bool isCardNumber(QStringView number) {
    // Eighteen digits always fit in a qint64.
    if (number.isEmpty() || number.size() > 18 || number.front() == QLatin1Char('0'))
        return false;
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString folderOf(QStringView number) {
    return programFile(QStringLiteral("Autore_") + number.toString());
}

} // namespace authorfolders

namespace attachments {

void removeAbandonedWrites() {
    removeAbandonedTemporariesIn(programFolder());
    removeAbandonedTemporariesIn(attachments::folder());
    const QDir program(programFolder());
    // Any "Autore_*" folder that is not a link is cleaned, whether or not its suffix is a card
    // number.
    for (const QString& name : program.entryList({QStringLiteral("Autore_*")}, QDir::Dirs | QDir::NoSymLinks))
        removeAbandonedTemporariesIn(program.filePath(name));
}

} // namespace attachments
