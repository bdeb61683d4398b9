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
    return text::trimmed(text::upperAZ(typed));
}

bool matchesStored(QStringView decodedStored, QStringView typed) {
    return plainForm(typed) == text::trimmed(decodedStored);
}

Verdict checkPassword(const QString& storePath, QStringView typed) {
    try {
        return matchesStored(Crypt::DecodeText(readStoredValue(storePath)), typed) ? Verdict::Correct : Verdict::Wrong;
    } catch (const Crypt::ConversionError&) {
        return Verdict::StoreDamaged;
    }
}

} // namespace passwordcheck
