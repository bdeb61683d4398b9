/*
 * Turns the command line into a Request and supplies the checks the commands share. parseOptions
 * splits the arguments into options and positional words. requestOf picks the command, lets the
 * command's parse fill the request, then refuses options its option bits do not include.
 * parseRequest turns a thrown Failure into a false return. The remaining helpers check archives,
 * card numbers and years, and give up through usageError or unavailable, so a parse or run stops
 * at the first problem.
 */
#include "request.h"

#include "commands.h"
#include "failure.h"

#include "core/programfolder.h"
#include "core/search.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// "a", "a e b", "a, b e c": the commands that take an option, for its message.
QString commandsTaking(unsigned option) {
    // Examples: one command gives "export", two give "a e b", three give "a, b e c"; none gives an
    // empty string.
    QStringList names;
    for (const Command* command : commands())
        if (command->options & option)
            names.append(QLatin1String(command->name));
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

} // namespace

// The archive file's name resolved by programFile.
QString Archive::path() const {
    return programFile(fileName);
}

Options parseOptions(const QStringList& args) {
    Options o;
    QStringList positional;
    bool optionsEnd = false;
    // Starts at 1 because args[0] is the program itself.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // After "--", and for any word not starting with "-", the word is positional. A lone "-"
        // is also positional, so it can name standard input.
        if (optionsEnd || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> inlineValue;
        // Only long options split on "=": "--format=csv" gives name "--format" and value "csv".
        // "-h=x" keeps its whole text as the name and ends up unknown.
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }
        // Without an inline value the next argument is consumed, whatever it is: "--format --json"
        // takes "--json" as the format.
        auto value = [&]() -> QString {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                usageError(QStringLiteral("l'opzione %1 vuole un valore").arg(name));
            return args[++i];
        };
        // Flags refuse a value: "--json=1" is a usage error.
        auto flag = [&](bool& target) {
            if (inlineValue)
                usageError(QStringLiteral("l'opzione %1 non vuole un valore").arg(name));
            target = true;
        };
        if (name == QLatin1String("--folder"))
            o.folder = value();
        else if (name == QLatin1String("--password-file"))
            o.passwordFile = value();
        else if (name == QLatin1String("--format"))
            o.format = value();
        else if (name == QLatin1String("--output"))
            o.output = value();
        else if (name == QLatin1String("--previous"))
            o.previous = value();
        else if (name == QLatin1String("--keep"))
            o.keep = value();
        else if (name == QLatin1String("--number"))
            flag(o.number);
        else if (name == QLatin1String("--json"))
            flag(o.json);
        else if (name == QLatin1String("--extended"))
            flag(o.extended);
        else if (name == QLatin1String("--context"))
            flag(o.context);
        else if (name == QLatin1String("--dry-run"))
            flag(o.dryRun);
        else if (name == QLatin1String("--help") || name == QLatin1String("-h"))
            flag(o.help);
        else if (name == QLatin1String("--version"))
            flag(o.version);
        else
            usageError(QStringLiteral("opzione sconosciuta: %1").arg(arg));
    }
    // The first positional word is the command; the rest become its arguments in order.
    if (!positional.isEmpty()) {
        o.command = positional.takeFirst();
        o.arguments = positional;
    }
    return o;
}

Request requestOf(const Options& o) {
    Request r;
    r.withNumbers = o.number;
    r.json = o.json;
    r.extended = o.extended;
    r.context = o.context;
    // Null for an empty or unknown name; the two cases get different messages below.
    r.command = commandNamed(o.command);
    if (!r.command) {
        if (!o.command.isEmpty())
            usageError(QStringLiteral("comando sconosciuto: %1").arg(o.command));
        QStringList names;
        for (const Command* command : commands())
            names.append(QLatin1String(command->name));
        usageError(QStringLiteral("manca il comando (%1)").arg(names.join(QStringLiteral(", "))));
    }
    // The command's own parse runs before the option checks, so its argument errors are reported
    // first.
    r.command->parse(o, r);
    const unsigned takes = r.command->options;
    if (o.number && !(takes & kNumberOption))
        usageError(QStringLiteral("--number vale solo per %1").arg(commandsTaking(kNumberOption)));
    if (o.json && !(takes & kJsonOption))
        usageError(
            QStringLiteral("--json vale solo per %1 (per export: --format json)").arg(commandsTaking(kJsonOption)));
    if ((o.format || o.output) && !(takes & kFileOptions))
        usageError(QStringLiteral("--format e --output valgono solo per %1").arg(commandsTaking(kFileOptions)));
    // Checked after the per-command tests, so a command that takes neither option reports that
    // first.
    if (o.number && o.json)
        usageError(QStringLiteral("--number e --json non vanno insieme"));
    if (o.extended && !(takes & kExtendedOption))
        usageError(QStringLiteral("--extended vale solo per %1").arg(commandsTaking(kExtendedOption)));
    if (o.context && !(takes & kContextOption))
        usageError(QStringLiteral("--context vale solo per %1").arg(commandsTaking(kContextOption)));
    if (o.previous && !(takes & kPreviousOption))
        usageError(QStringLiteral("--previous vale solo per %1").arg(commandsTaking(kPreviousOption)));
    if (o.keep && !(takes & kKeepOption))
        usageError(QStringLiteral("--keep vale solo per %1").arg(commandsTaking(kKeepOption)));
    if (o.dryRun && !(takes & kDryRunOption))
        usageError(QStringLiteral("--dry-run vale solo per %1").arg(commandsTaking(kDryRunOption)));
    if (o.context && o.json)
        usageError(QStringLiteral("--context e --json non vanno insieme"));
    return r;
}

// Only Failure is caught; any other exception passes through.
bool parseRequest(const QStringList& arguments, Request* request, Failure* failure) {
    try {
        *request = requestOf(parseOptions(arguments));
        return true;
    } catch (const Failure& f) {
        if (failure)
            *failure = f;
        return false;
    }
}

Archive archiveOf(const QString& word) {
    // "autori" and "testate" match in any case. A year must be exactly four digits: "2024" gives
    // "2024.art", while "24" is refused.
    if (word.compare(QLatin1String("autori"), Qt::CaseInsensitive) == 0)
        return {word, QStringLiteral("Autori.pro"), &kTrovaAutori, &kExpAutori};
    if (word.compare(QLatin1String("testate"), Qt::CaseInsensitive) == 0)
        return {word, QStringLiteral("Testate.pro"), &kTrovaTestate, &kExpTestate};
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (year.match(word).hasMatch())
        return {word, word + QStringLiteral(".art"), &kTrovaBibliografie, &kExpBibliografie};
    // usageError never returns, so no value is needed after it.
    usageError(QStringLiteral("archivio sconosciuto: %1 (autori, testate oppure un anno come 2024)").arg(word));
}

void requireArguments(const Options& o, qsizetype count, const char* usage) {
    // The count must be exact: too few show the usage, too many name the first extra word.
    if (o.arguments.size() < count)
        usageError(QStringLiteral("argomenti mancanti: foliarium-cli %1").arg(QLatin1String(usage)));
    if (o.arguments.size() > count)
        usageError(QStringLiteral("argomento in più: %1").arg(o.arguments.value(count)));
}

void requireArchive(const Archive& archive) {
    struct stat st {};
    // lstat, not stat, so a symbolic link is seen as itself and refused below rather than
    // followed. ENOENT gets the message for a missing archive.
    if (::lstat(QFile::encodeName(archive.path()).constData(), &st) != 0) {
        if (errno == ENOENT)
            unavailable(
                QStringLiteral("l'archivio %1 non c'è nella cartella %2").arg(archive.fileName, programFolder()));
        unavailable(QStringLiteral("impossibile leggere l'archivio %1 (%2)")
                        .arg(archive.fileName, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISLNK(st.st_mode))
        unavailable(QStringLiteral("al posto dell'archivio %1 c'è un collegamento simbolico: il programma non lo segue")
                        .arg(archive.path()));
    if (!S_ISREG(st.st_mode))
        unavailable(QStringLiteral("al posto dell'archivio %1 c'è una cartella o un altro oggetto che non è un file")
                        .arg(archive.path()));
}

// Only whole numbers from 1 up: "0", "-3" and "abc" are usage errors.
qint64 cardNumberOf(const QString& word) {
    bool ok = false;
    const qint64 n = word.toLongLong(&ok);
    if (!ok || n < 1)
        usageError(QStringLiteral("numero di scheda non valido: %1").arg(word));
    return n;
}

// The value must be a whole number no smaller than least, e.g. with least 1 "0" is refused.
int countOf(const QString& option, const QString& word, int least) {
    bool ok = false;
    const int n = word.toInt(&ok);
    if (!ok || n < least)
        usageError(
            QStringLiteral("valore non valido per %1: %2 (un numero intero da %3 in su)").arg(option, word).arg(least));
    return n;
}

// Card numbers start at 1, so card N is at index N - 1. A negative count from the file signals a
// read failure.
QByteArray readCard(const Archive& archive, qint64 number) {
    requireArchive(archive);
    QByteArray card;
    RecordFile file;
    QString cause;
    if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, &cause))
        unavailable(archiveFailure(archive, cause));
    const qint64 count = file.count(&cause);
    if (count < 0)
        unavailable(archiveFailure(archive, cause));
    // Example: an archive of 10 cards asked for card 11 gives "l'archivio 2024.art ha 10 schede:
    // la scheda 11 non c'è".
    if (number > count)
        unavailable(QStringLiteral("l'archivio %1 ha %2: la scheda %3 non c'è")
                        .arg(archive.fileName, countText(count, "scheda", "schede"))
                        .arg(number));
    if (!file.seek(number - 1, &cause) || !file.read(card, &cause))
        unavailable(archiveFailure(archive, cause));
    return card;
}

// Converted in local time, as fromMSecsSinceEpoch does by default; timeText below does the same.
QString dateText(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("dd/MM/yyyy"));
}

QString timeText(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("HH:mm:ss"));
}

QString archiveFailure(const Archive& archive, const QString& cause) {
    return QStringLiteral("impossibile leggere l'archivio %1 (%2)").arg(archive.fileName, cause);
}

// "2015-2024" sets an inclusive range; "anni", in any case, sets allYears. Anything else, such as
// "2024", returns false and leaves r unchanged. A reversed range such as "2024-2015" is refused.
bool readYears(const QString& word, Request& r) {
    static const QRegularExpression range(QStringLiteral("^([0-9]{4})-([0-9]{4})$"));
    if (const QRegularExpressionMatch m = range.match(word); m.hasMatch()) {
        r.fromYear = m.captured(1).toInt();
        r.toYear = m.captured(2).toInt();
        if (r.fromYear > r.toYear)
            usageError(
                QStringLiteral("intervallo di anni rovesciato: %1 (si scrive DAL-AL, come 2015-2024)").arg(word));
        return true;
    }
    if (word.compare(QLatin1String("anni"), Qt::CaseInsensitive) == 0) {
        r.allYears = true;
        return true;
    }
    return false;
}

// The years whose archives are in the program folder, kept when they fall in the inclusive range.
// With archives for 2014, 2016 and 2025, "2015-2024" keeps only 2016. An empty result gives up
// with unavailable.
QList<int> requestedYears(const Request& r) {
    QList<int> years = yearArchivesIn(programFolder());
    if (!r.allYears)
        years.removeIf([&](int y) { return y < r.fromYear || y > r.toYear; });
    if (years.isEmpty())
        unavailable(r.allYears ? QStringLiteral("nessun archivio annuale nella cartella %1").arg(programFolder())
                               : QStringLiteral("nessun archivio annuale dal %1 al %2 nella cartella %3")
                                     .arg(r.fromYear)
                                     .arg(r.toYear)
                                     .arg(programFolder()));
    return years;
}

} // namespace cli
