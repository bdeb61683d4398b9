#pragma once
// Asking the access password on the user's terminal without showing what is typed.

#include <QString>

#include <optional>

namespace terminal {

// Writes `prompt` to the controlling terminal, reads one line with echo off and restores the
// terminal (also when the user interrupts with Ctrl-C). Empty optional when the process has no
// terminal (run from a script or a service).
std::optional<QString> askHidden(const QString& prompt);

} // namespace terminal
