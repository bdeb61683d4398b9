#pragma once
// foliarium-cli: the archives of a program folder without the windows. Checks them, searches them
// with the search windows' rule and listing, shows one card, exports an archive.

// Exit statuses, as --help lists them.
namespace cli {
enum Status {
    kOk = 0,
    kNeedsAttention = 1, // check: at least one file needs attention
    kWrongPassword = 2,
    kUsage = 3,       // the command line is wrong: command, option, archive, field, number
    kUnavailable = 4, // the folder, an archive, a card or an output file cannot be read or written
};
} // namespace cli

int runCli(int argc, char** argv);
