/*
 * Holds every command in the order --help lists them. commandNamed matches names exactly and
 * returns null for an unknown one. countText chooses the singular word only for exactly 1.
 */
#include "commands.h"

#include <QString>

namespace cli {

namespace {

// In the order --help lists them.
const Command* const kCommands[] = {
    &kCheckCommand,  &kSearchCommand,         &kShowCommand,   &kHistoryCommand,    &kExportCommand,
    &kImportCommand, &kCompactHistoryCommand, &kBackupCommand, &kDuplicatesCommand, &kOcrCommand,
};

} // namespace

std::span<const Command* const> commands() {
    return kCommands;
}

// For example, 0 gives "0 schede" and 1 gives "1 scheda".
QString countText(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

const Command* commandNamed(const QString& name) {
    for (const Command* command : kCommands)
        if (name == QLatin1String(command->name))
            return command;
    return nullptr;
}

} // namespace cli
