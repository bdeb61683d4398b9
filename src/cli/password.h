#pragma once
// The access password of a run: read from --password-file (a file, a pipe, "-" for standard input)
// or asked on the terminal, then checked as the password window checks it.

#include <QString>

namespace cli {

struct Console;
struct Options;

// The first line of `name` (at most 4 KB, line break dropped). Regular files and streams (a pipe,
// a process substitution, a terminal) are read alike; a folder is refused with its cause.
QString passwordFromFile(const QString& name, int standardInput);
// Returns when the password is right; gives up with status 2 when it is wrong, 3 when there is no
// way to ask it, 4 when the store is damaged or the file cannot be read.
void requirePassword(const Options& options, Console& console);

} // namespace cli
