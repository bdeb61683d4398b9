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

// The whole check as the password window makes it, store read afresh: `correct` tells whether the typed
// password opens the program (never when the store or its value is missing). False when the store is
// damaged (its value is not hexadecimal): `error` says why, and no password is correct.
bool checkPassword(const QString& storePath, QStringView typed, bool* correct, QString* error = nullptr);

} // namespace passwordcheck
