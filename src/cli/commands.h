#pragma once
// The commands of foliarium-cli, one file each, listed in one table: a new command is a new file
// defining its Command and a row in kCommands (commands.cpp).

#include "cli.h"

#include <QString>

#include <span>

namespace cli {

struct Console;
struct Options;
struct Request;

// The options that belong to some commands only.
enum CommandOption : unsigned {
    kNumberOption = 1,    // --number
    kJsonOption = 2,      // --json
    kFileOptions = 4,     // --format and --output
    kExtendedOption = 8,  // --extended
    kContextOption = 16,  // --context
    kPreviousOption = 32, // --previous
    kKeepOption = 64,     // --keep
    kDryRunOption = 128,  // --dry-run
};

struct Command {
    const char* name;
    const char* help; // its lines under "Comandi:" in --help, each ending with a line break
    unsigned options; // the CommandOption bits it takes
    // Fills the request from the command's arguments; gives up with status 3 when they are wrong.
    void (*parse)(const Options& options, Request& request);
    // Runs it once the folder and the password are known good.
    Status (*run)(const Request& request, Console& console);
    // False for a command that reads no archive: it needs neither the program folder nor the password.
    bool opensArchives = true;
};

std::span<const Command* const> commands();
const Command* commandNamed(const QString& name);

// "1 scheda", "3 schede": a count and the word that goes with it.
QString countText(qint64 n, const char* one, const char* many);

extern const Command kCheckCommand;
extern const Command kSearchCommand;
extern const Command kShowCommand;
extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kHistoryCommand;
extern const Command kCompactHistoryCommand;
extern const Command kBackupCommand;
extern const Command kDuplicatesCommand;
extern const Command kOcrCommand;

} // namespace cli
