/*
 * Trimming, case change and wiping of strings, with blank meaning any code up to 32.
 */
#include "text.h"

#include <cstring>

namespace text {

QStringView trimmedView(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QByteArrayView trimmedBytes(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    // The cast keeps bytes 128 and up, which are negative as plain char, from counting as blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.sliced(b, e - b);
}

QString trimmed(QStringView s) {
    return trimmedView(s).toString();
}

QString upperAZ(QStringView s) {
    QString out = s.toString();
    for (QChar& c : out)
        c = QChar(upperAZChar(c.unicode()));
    return out;
}

QString lowerAZ(QStringView s) {
    QString out = s.toString();
    for (QChar& c : out)
        c = QChar(lowerAZChar(c.unicode()));
    return out;
}

void wipe(QString& secret) {
    // A shared buffer is only released, not overwritten, since other strings still read it;
    // explicit_bzero is not optimised away.
    if (!secret.isEmpty() && secret.isDetached())
        ::explicit_bzero(const_cast<QChar*>(secret.constData()), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

} // namespace text
