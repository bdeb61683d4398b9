#include "passwordcheck.h"

#include "inistore.h"
#include "programfolder.h"
#include "scrambler.h"
#include "text.h"

namespace passwordcheck {

QString storePath() {
    return programFile(QLatin1String(kStoreFile));
}

QString readStoredValue(const QString& storePath) {
    return ini::readValue(storePath, QStringLiteral("Accesso"), QStringLiteral("Valore"), QString());
}

QString plainForm(QStringView typed) {
    QString upper = text::upperAZ(typed);
    QString plain = text::trimmed(upper);
    text::wipe(upper); // no copy of the password outlives the check
    return plain;
}

bool matchesStored(QStringView decodedStored, QStringView typed) {
    QString plain = plainForm(typed);
    QString stored = text::trimmed(decodedStored);
    // A blank password never opens the program, not even when the store is missing or holds no value.
    const bool match = !plain.isEmpty() && plain == stored;
    text::wipe(plain);
    text::wipe(stored);
    return match;
}

bool checkPassword(const QString& storePath, QStringView typed, bool* correct, QString* error) {
    *correct = false;
    QString stored;
    QString cause;
    if (!Crypt::DecodeText(readStoredValue(storePath), stored, &cause)) {
        if (error)
            *error = storePath + QStringLiteral(": ") + cause;
        return false;
    }
    *correct = matchesStored(stored, typed);
    text::wipe(stored);
    return true;
}

} // namespace passwordcheck
