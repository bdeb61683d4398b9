#pragma once
// Reading and writing one value of an INI file the way the platform's private-profile functions do:
// section and key names match without regard to case, blanks around "=" are tolerated, CRLF and LF
// line ends are read, and writing a value keeps every other line of the file as it was.
// The file is Windows-1252 text.

#include <QString>

namespace ini {

// The value, or `fallback` when the file, the section or the key is missing (or unreadable).
QString readValue(const QString& path, const QString& section, const QString& key, const QString& fallback = {});

// Sets the value, adding the section or key where missing. Written to a temporary file and renamed
// into place, so a failure leaves the old file intact. False on any failure.
bool writeValue(const QString& path, const QString& section, const QString& key, const QString& value);

// The same over text in memory (for the file functions and tests).
QString readValueFrom(const QByteArray& content, const QString& section, const QString& key, const QString& fallback);
QByteArray withValue(const QByteArray& content, const QString& section, const QString& key, const QString& value);

} // namespace ini
