#pragma once
// Puts text on the desktop's clipboard ("Copia citazione"). Tests may replace the clipboard to see
// what was put there without owning the system clipboard.

#include <QString>

#include <functional>

namespace clipboard {

void putText(const QString& text);

// Replaces the desktop's clipboard (tests); nullptr restores it.
using Backend = std::function<void(const QString& text)>;
void setBackend(Backend backend);

} // namespace clipboard
