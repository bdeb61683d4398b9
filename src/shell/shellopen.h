#pragma once
// Hands documents, folders, web addresses and mail links to the desktop. Reports nothing.

#include <QString>
#include <QUrl>

#include <functional>

class TMisc {
public:
    // sCommand as the callers form it: quoted paths, quoted "mailto:" links, bare web addresses.
    static void Open(const QString& sCommand);
};

namespace shellopen {

// What the desktop is asked to open for a command: enclosing double quotes stripped; "mailto:"
// links and web addresses as URLs, everything else as a local file or folder.
QUrl targetOf(const QString& sCommand);

// Replaces the desktop (tests): receives the command as given and its target. nullptr restores it.
using Backend = std::function<void(const QString& command, const QUrl& target)>;
void setBackend(Backend backend);

} // namespace shellopen
