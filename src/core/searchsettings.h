#pragma once
// The search windows' own settings, kept between windows and between starts in a small side file
// beside the program ("Ricerca.ini"), never in an archive or the password store. The file starts
// with a header naming it and its version; a file without that header is not ours and is neither
// read nor replaced.

#include <QString>

namespace searchsettings {

// The side file in the program folder.
QString path();

// Whether the search windows open with the extended search on. Off when the file is missing,
// unreadable, not a regular file, or not ours; the cause of an unreadable one goes to `error`.
bool extendedSearch(QString* error = nullptr);

// Remembers the choice. Written whole to a temporary file and renamed into place. False with the
// cause in `error` when the file cannot be written or is not ours.
bool setExtendedSearch(bool on, QString* error = nullptr);

// The header of the side file, for the tests.
inline constexpr char kMagic[] = "Foliarium-Ricerca";
inline constexpr int kVersion = 1;

} // namespace searchsettings
