#pragma once
// The program folder: where the archives, the password store and the output documents live.
// By default the folder of the running executable; tests point it elsewhere with setProgramFolder.

#include <QString>

// The folder with its trailing '/'.
QString programFolder();
// A file in the program folder.
QString programFile(const QString& name);
// Overrides the folder (tests); an empty path restores the default.
void setProgramFolder(const QString& folder);
