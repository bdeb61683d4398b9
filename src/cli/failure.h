#pragma once
// How a step of foliarium-cli gives up: the exit status and the one line it prints on standard error.
// Thrown inside the tool only; cli::run turns it into the status and the line.

#include "cli.h"

#include <QString>

namespace cli {

struct Failure {
    Status status;
    QString message;
};

[[noreturn]] inline void usageError(const QString& message) {
    throw Failure{kUsage, message + QStringLiteral(" (foliarium-cli --help per l'aiuto)")};
}
[[noreturn]] inline void unavailable(const QString& message) {
    throw Failure{kUnavailable, message};
}

} // namespace cli
