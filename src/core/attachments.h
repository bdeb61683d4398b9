#pragma once
// The files that belong to cards: attachments of articles and sources, copied into one folder of the
// program and named in the card by file name alone, and the authors' own folders, named after the
// card's number. The rules here keep every path inside the program folder.

#include "safefile.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace attachments {

// The attachments folder, with its trailing '/'.
QString folder();
// The widest name a slot holds: the field's 251 bytes less the zero byte.
inline constexpr int kNameBytes = 250;

// The name under which a chosen file is copied and stored: trimmed, in Windows-1252 (a character the
// code page lacks becomes its close equivalent, or "_", as do the characters no Windows file name
// holds), and at most kNameBytes bytes, shortened before its extension. The name the card holds is
// therefore always the name of the copy, and always a plain file name.
QString fittedName(QStringView chosen);

// True for a plain file name, which may be joined to the attachments folder: not empty, no folder
// separator or drive, not "." or "..". A card written elsewhere may hold anything.
bool isPlainFileName(QStringView name);

// True when both paths name one file (the same file reached twice, or two links to it): the same
// device and the same inode. Inode numbers repeat across file systems, so either alone says nothing.
bool sameFile(const QString& a, const QString& b);

// What tells one file from another: its device and its inode number.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
};
// Replaces how the identity of a file just looked up is seen (tests: two files on different devices
// with the same inode number); nullptr restores the system's view.
using IdentityHook = std::function<void(const QString& path, FileIdentity& identity)>;
void setIdentityHook(IdentityHook hook);

// Copies `source` over `target` through a temporary file beside the target, renamed into place only
// when the whole copy has reached the disk. True when copied, or when the chosen file is the target
// itself (nothing to copy). False when it failed or `progress` cancelled it: nothing is left behind,
// the target is as it was, and `error` says why ("copy cancelled" for a cancel).
bool copyFile(const QString& source, const QString& target, const SafeFileWriter::CopyProgress& progress = {},
              QString* error = nullptr);

} // namespace attachments

namespace authorfolders {

// True when `number` is a card number as the position label shows it: decimal digits, no leading zero.
bool isCardNumber(QStringView number);
// The folder of the author's card: the program folder and "Autore_" + the number.
QString folderOf(QStringView number);

} // namespace authorfolders

namespace attachments {

// At the start of the program and of the command-line tool: removes the temporary files that killed
// writes left in the program folder, the attachments folder and the authors' folders (an export of
// many megabytes, the copy of a large attachment); a write still at work elsewhere keeps its own.
void removeAbandonedWrites();

} // namespace attachments
