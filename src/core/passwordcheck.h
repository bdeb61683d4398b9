#pragma once
// The access password check, shared by the password windows and the command-line tool: the store
// "unins000.dll" in the program folder holds the scrambled plain form of the password (a-z upper-cased,
// trimmed) under [Accesso] Valore.

#include <QString>
#include <QStringView>

namespace passwordcheck {

inline constexpr const char* kStoreFile = "unins000.dll";

// The store of the program folder.
QString storePath();

// The scrambled value as the store holds it; empty when the file, the section or the key is missing.
QString readStoredValue(const QString& storePath);

// The form a password is kept and compared in: a-z upper-cased, then trimmed.
QString plainForm(QStringView typed);

// True when the typed password equals the decoded stored one (both trimmed). A typed password that is
// blank (nothing left after trimming) never matches, whatever the store holds.
bool matchesStored(QStringView decodedStored, QStringView typed);

enum class Verdict {
    Correct,
    Wrong,        // also when the store or its value is missing: then no password matches
    StoreDamaged, // the stored value is not hexadecimal
};

// The whole check as the password window makes it, store read afresh.
Verdict checkPassword(const QString& storePath, QStringView typed);

} // namespace passwordcheck
