/*
 * Implements the sinks declared in sink.h. StreamSink writes to a C stream, and FileSink writes
 * through a SafeFileWriter that is committed only by finish(); a failed write in either ends the
 * command through unavailable(), with the cause in the message. openOutput() picks standard output
 * for "-". Any other target must first pass refuseAsOutput(), which checks it against the
 * program's own files by name within the guarded folders and by device and inode anywhere.
 * visibleControls() and shownText() escape control characters only when the sink is a terminal.
 */
#include "sink.h"

#include "failure.h"

#include "core/passwordcheck.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// strerror gives the system's wording in the local 8-bit encoding, so it is decoded with
// fromLocal8Bit.
QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// What stands where a regular file is expected, in the user's words.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("una cartella");
    if (S_ISFIFO(mode))
        return QStringLiteral("una FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("un dispositivo");
    if (S_ISSOCK(mode))
        return QStringLiteral("un socket");
    return QStringLiteral("un oggetto che non è un file");
}

// Built once on first use. Anchored and case-insensitive, so "autori.PRO" or "2024.ART" also count
// as program files.
const QRegularExpression& programFileName() {
    static const QRegularExpression name(
        QStringLiteral("^(Autori\\.pro|Testate\\.pro|[0-9]{4}\\.art|%1|Guida\\.pdf|Foliarium|foliarium-cli)$")
            .arg(QRegularExpression::escape(QLatin1String(passwordcheck::kStoreFile))),
        QRegularExpression::CaseInsensitiveOption);
    return name;
}

// The folders whose own files no output may replace: the program folder, and the folder of the tool
// itself (the installed program, its guide and its store when --folder points elsewhere).
QStringList guardedFolders() {
    // canonicalFilePath() is empty for a folder that does not exist; such entries are dropped
    // below. The tool's own folder is added only when it differs from the program folder.
    QStringList folders{QFileInfo(programFolder()).canonicalFilePath()};
    const QString own = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    if (!own.isEmpty() && !folders.contains(own))
        folders.append(own);
    folders.removeAll(QString());
    return folders;
}

// Equal device and inode means the same file, whatever path, hard link or symbolic link led to it.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `target` (followed through links) is one of the program's own files.
bool isProgramFile(const struct stat& target, const QStringList& folders) {
    struct stat own {};
    // The running executable is caught even under another name; where /proc is absent, stat fails
    // and this check is skipped.
    if (::stat("/proc/self/exe", &own) == 0 && sameFile(own, target))
        return true;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // Only entries whose names match the pattern are stat'ed. stat follows links, so a link
        // named like a program file is judged by what it points to.
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (programFileName().match(name).hasMatch() &&
                ::stat(QFile::encodeName(dir.filePath(name)).constData(), &own) == 0 && sameFile(own, target))
                return true;
    }
    return false;
}

} // namespace

// ---- standard streams ----

StreamSink::StreamSink(std::FILE* stream, QString name)
    : m_stream(stream), m_name(std::move(name)), m_terminal(::isatty(::fileno(stream)) == 1) {}

void StreamSink::failed(int err) const {
    unavailable(QStringLiteral("impossibile scrivere sullo %1 (%2)").arg(m_name, systemText(err)));
}

void StreamSink::write(const QByteArray& bytes) {
    // errno is cleared so the message carries the cause of this call, not a leftover one.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream) != size_t(bytes.size()))
        failed(errno);
}

void StreamSink::finish() {
    errno = 0;
    // ferror also catches an error from an earlier buffered write that this flush did not itself
    // report.
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
        failed(errno);
}

// ---- output file ----

FileSink::FileSink(const QString& target) : m_target(target), m_file(QFileInfo(target).absoluteFilePath()) {
    // Opening in the constructor makes an unusable target fail before the command has written
    // anything.
    if (!m_file.open())
        failed();
}

void FileSink::failed() const {
    unavailable(QStringLiteral("impossibile scrivere il file %1 (%2)").arg(m_target, m_file.errorString()));
}

void FileSink::write(const QByteArray& bytes) {
    if (!m_file.write(bytes))
        failed();
}

void FileSink::finish() {
    if (!m_file.commit())
        failed();
}

void refuseAsOutput(const QString& target) {
    const QFileInfo info(target);
    const QStringList folders = guardedFolders();
    // The parent folder is canonicalised, so "./Autori.pro" or a path through a link to the
    // program folder is matched by name even when no such file exists yet.
    const bool inGuardedFolder = folders.contains(QFileInfo(info.absolutePath()).canonicalFilePath());
    struct stat st {};
    // stat follows links: an output path that is a link to an archive is refused by identity
    // below.
    const bool exists = ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0;
    if ((inGuardedFolder && programFileName().match(info.fileName()).hasMatch()) ||
        (exists && isProgramFile(st, folders)))
        unavailable(QStringLiteral("%1 è un file del programma: scegliere un altro file di uscita").arg(target));
    // A target that does not exist yet passes; one that exists must be a regular file.
    if (exists && !S_ISREG(st.st_mode))
        unavailable(QStringLiteral("impossibile scrivere il file %1: è %2, non un file normale")
                        .arg(target, kindOf(st.st_mode)));
}

std::shared_ptr<Sink> openOutput(const QString& target, Sink& stdoutSink) {
    if (target == QLatin1String("-"))
        return std::shared_ptr<Sink>(std::shared_ptr<Sink>(), &stdoutSink);
    refuseAsOutput(target);
    return std::make_shared<FileSink>(target);
}

// ---- terminal text ----

QString visibleControls(QStringView text) {
    // C0 codes except tab, DEL, and the C1 range. The first scan returns the text as it is when
    // nothing needs escaping.
    auto control = [](char16_t c) { return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F); };
    qsizetype i = 0;
    while (i < text.size() && !control(text[i].unicode()))
        ++i;
    if (i == text.size())
        return text.toString();
    QString shown = text.left(i).toString();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (control(c))
            shown += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
        else
            shown += QChar(c);
    }
    return shown;
}

QString shownText(const Sink& sink, QStringView text) {
    return sink.isTerminal() ? visibleControls(text) : text.toString();
}

} // namespace cli
