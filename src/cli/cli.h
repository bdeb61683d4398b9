#pragma once
// foliarium-cli: the archives of a program folder without the windows. Checks them, searches them
// with the search windows' rule and listing, shows one card, exports an archive, and makes a verified
// backup of the folder.

#include <QStringList>

namespace cli {

// Exit statuses, as --help lists them.
enum Status {
    kOk = 0,
    kNeedsAttention = 1, // check: at least one file needs attention
    kWrongPassword = 2,
    kUsage = 3,       // the command line is wrong: command, option, archive, field, number
    kUnavailable = 4, // the folder, an archive, a card or an output file cannot be read or written
};

struct Console;

// The whole tool on `arguments` (the program's name first), writing through `console`: what main runs,
// and what the in-process tests run with a console of their own.
Status run(const QStringList& arguments, Console& console);

} // namespace cli

// main(): the process's own streams and terminal.
int runCli(int argc, char** argv);
