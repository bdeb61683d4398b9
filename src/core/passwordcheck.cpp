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

Verdict checkPassword(const QString& storePath, QStringView typed) {
    try {
        return matchesStored(Crypt::DecodeText(readStoredValue(storePath)), typed) ? Verdict::Correct : Verdict::Wrong;
    } catch (const Crypt::ConversionError&) {
        return Verdict::StoreDamaged;
    }
}

} // namespace passwordcheck
