#pragma once
// The maker's addresses, opened from the main menu and the information and credits windows.

#include <QString>

inline QString makerSite() {
    return QStringLiteral("https://www.foliarium.it");
}
inline QString makerEmail() {
    return QStringLiteral("info@foliarium.it");
}
