#pragma once
// The streams and the terminal a run of foliarium-cli talks to: the process's own in main, buffers
// and a scripted prompt in the in-process tests.

#include "sink.h"

#include <QString>

#include <functional>
#include <optional>
#include <unistd.h>

namespace cli {

struct Console {
    Sink& out;                // standard output
    Sink& err;                // standard error: the one line of a failure
    int input = STDIN_FILENO; // read by --password-file -
    // Asks the access password without echo; empty when there is no terminal to ask on.
    std::function<std::optional<QString>(const QString& prompt)> askPassword;
};

} // namespace cli
