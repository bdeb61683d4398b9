#pragma once
// The command line understood whole, before the folder is looked at and the password asked: the
// options, the archive named, and what the command is to do.

#include "cli.h"

#include "core/exporttable.h"
#include "core/recordfile.h"
#include "core/search.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

struct Command;

struct Options {
    QString command;
    QStringList arguments;
    std::optional<QString> folder;
    std::optional<QString> passwordFile;
    std::optional<QString> format;
    std::optional<QString> output;
    std::optional<QString> previous; // show: the earlier version to show
    std::optional<QString> keep;     // compact-history: the versions kept per card; backup: the backups kept
    bool number = false;
    bool json = false;
    bool extended = false; // search: the extended rule
    bool context = false;  // search: the excerpt of the first hit
    bool dryRun = false;   // import: the check alone
    bool help = false;
    bool version = false;
};

// One of the program's archives, as the user named it on the command line.
struct Archive {
    QString word;     // as the user named it
    QString fileName; // "Autori.pro", "2024.art"
    const SearchTable* table;
    const ExportTable* exportTable;
    QString path() const;
    const CardLayout& layout() const { return *table->layout; }
};

struct Request {
    const Command* command = nullptr;
    std::optional<Archive> archive;
    QStringList boxTexts; // search: the criterion boxes' texts
    qint64 number = 0;    // show, history
    int previous = 0;     // show: the K-th earlier version (0: the card as it stands)
    int keep = -1;        // compact-history
    QString format;       // export: "xls", "csv", "json"
    QString output = QStringLiteral("-");
    bool withNumbers = false;
    bool json = false;
    bool extended = false;
    bool context = false;
    QString destination; // backup: the folder that receives it
    QString input;       // import: the CSV file read; ocr: the file to read
    bool dryRun = false; // import: check and report, write nothing
    int keepBackups = 0; // backup: 0 keeps every one
    // search over several yearly archives: "anni" (every one in the folder) or a range of years
    bool allYears = false;
    int fromYear = 0;
    int toYear = 0;
    bool severalYears() const { return allYears || fromYear > 0; }
};

// The options and the positional words of `arguments` (the program's name first). Gives up with
// status 3 on an unknown option or a missing value.
Options parseOptions(const QStringList& arguments);
// The request of a command line, checked against the command's own rules and options.
Request requestOf(const Options& options);
// requestOf(parseOptions(arguments)) without giving up: false and the failure instead.
struct Failure;
bool parseRequest(const QStringList& arguments, Request* request, Failure* failure);

// "autori", "testate" or a four-digit year; gives up with status 3 on anything else.
Archive archiveOf(const QString& word);
// Exactly `count` arguments after the command; `usage` is the command's synopsis for the message.
void requireArguments(const Options& options, qsizetype count, const char* usage);
// An archive a command reads must be there, and be a regular file: the tool never creates one and
// never follows a link.
void requireArchive(const Archive& archive);

// The card number argument N of show and history: a whole number from 1.
qint64 cardNumberOf(const QString& word);
// A count given to an option (--previous, --keep): a whole number from `least`.
int countOf(const QString& option, const QString& word, int least);

// Card `number` of the archive, read without writing anything; gives up with status 4 when the archive
// cannot be read or has no such card.
QByteArray readCard(const Archive& archive, qint64 number);
// The time of a save as the tool shows it, in local time: "13/12/2026" and "05:52:50".
QString dateText(qint64 msecs);
QString timeText(qint64 msecs);

// The line for an archive that could not be read.
QString archiveFailure(const Archive& archive, const QString& cause);

// "DAL-AL" (as 2015-2024) or "anni" into the request's years; false for any other word. Gives up with
// status 3 on a range the wrong way round.
bool readYears(const QString& word, Request& request);
// The years of the yearly archives in the program folder that the request names, ascending; gives up
// with status 4 when there is none.
QList<int> requestedYears(const Request& request);

} // namespace cli
