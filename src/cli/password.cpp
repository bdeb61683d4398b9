/*
 * Reads the access password from a file, a pipe or standard input, or asks for it through the
 * console, then checks it against the password store. passwordFromFile opens the named file, or
 * uses standard input for "-", and firstLine reads up to the first line break in blocks. The
 * buffers that held password bytes are zeroed before they are released or an error is thrown.
 * requirePassword returns only for a correct password; every other outcome throws a Failure.
 */
#include "password.h"

#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/passwordcheck.h"
#include "core/text.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Bytes kept from the first line at most; reading also stops once this many have arrived without a
// line break.
constexpr qsizetype kLineLimit = 4096;

[[noreturn]] void unreadable(const QString& name, const QString& cause) {
    unavailable(QStringLiteral("impossibile leggere il file della password %1 (%2)").arg(name, cause));
}

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Up to the first line break, read as a stream: a pipe gives its bytes in pieces.
QByteArray firstLine(int fd, const QString& name) {
    QByteArray line;
    char block[512];
    // A read may return any part of the data, so the loop goes on until a line break, the limit or
    // end of file.
    while (line.size() < kLineLimit && !line.contains('\n')) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            std::memset(block, 0, sizeof block);
            line.fill('\0');
            unreadable(name, systemText(err));
        }
        if (n == 0)
            break;
        line.append(block, n);
    }
    std::memset(block, 0, sizeof block);
    const qsizetype end = line.indexOf('\n');
    // Example: "segreto\r\n" has its break at index 8, so left(8) gives "segreto\r" and the loop
    // below drops the "\r". With no break, at most the first 4096 bytes are kept.
    QByteArray first = line.left(end < 0 ? kLineLimit : std::min(end, kLineLimit));
    line.fill('\0');
    while (first.endsWith('\r'))
        first.chop(1);
    return first;
}

} // namespace

QString passwordFromFile(const QString& name, int standardInput) {
    int fd = standardInput;
    if (name != QLatin1String("-")) {
        // Links are followed: a process substitution is a link to a pipe.
        fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            unreadable(name, systemText(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            // fstat succeeded for a folder, so EISDIR supplies the cause. errno is saved before
            // close, which could change it.
            const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            unreadable(name, systemText(err));
        }
    }
    QByteArray line;
    // If firstLine throws, the descriptor it was reading is closed before the Failure goes on.
    // Standard input is never closed.
    try {
        line = firstLine(fd, name);
    } catch (...) {
        if (fd != standardInput)
            ::close(fd);
        throw;
    }
    if (fd != standardInput)
        ::close(fd);
    QString password = QString::fromUtf8(line);
    line.fill('\0');
    return password;
}

void requirePassword(const Options& o, Console& console) {
    QString typed;
    if (o.passwordFile) {
        typed = passwordFromFile(*o.passwordFile, console.input);
    } else {
        const std::optional<QString> asked =
            console.askPassword ? console.askPassword(QStringLiteral("Password di accesso: ")) : std::nullopt;
        if (!asked)
            usageError(QStringLiteral("nessun terminale da cui chiedere la password: usare --password-file FILE"));
        typed = *asked;
    }
    bool correct = false;
    const bool readable = passwordcheck::checkPassword(passwordcheck::storePath(), typed, &correct);
    // typed is wiped before either check below can throw, so the password does not outlive this
    // call.
    text::wipe(typed);
    if (!readable)
        unavailable(QStringLiteral("Attenzione: si è verificato un errore durante la procedura di lettura della "
                                   "password. Si consiglia di reinstallare il software."));
    if (!correct)
        throw Failure{kWrongPassword, QStringLiteral("Attenzione: password errata.")};
}

} // namespace cli
