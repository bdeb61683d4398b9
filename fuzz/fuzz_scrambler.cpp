// The password decoder on any text read from the store: it gives a password or refuses, leaving no
// part of one behind; a store value of hexadecimal digits always decodes, and encoding the password
// gives those digits back (the first 255 pairs, in capitals). Any text that fits the scrambler comes
// back unchanged from encoding and decoding.
#include "core/scrambler.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void failure(const char* what, const QString& input) {
    std::fprintf(stderr, "%s: %s\n", what, input.toUtf8().toPercentEncoding().constData());
    std::abort();
}

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Odd first byte: the input as UTF-16 characters (anything a widget could hold); even: as bytes,
    // which the store holds.
    if (size == 0)
        return 0;
    QString input;
    if (bytes[0] & 1) {
        input.resize(qsizetype((size - 1) / 2));
        std::memcpy(input.data(), bytes + 1, size_t(input.size()) * 2);
    } else {
        input = QString::fromLatin1(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));
    }

    const qsizetype pairs = std::min<qsizetype>(input.size() / 2, 255);
    bool allHex = true;
    for (qsizetype i = 0; i < pairs * 2; ++i)
        allHex = allHex && isHex(input[i]);

    QString password;
    if (!Crypt::DecodeText(input, password)) {
        if (allHex)
            failure("hexadecimal digits refused", input);
        if (!password.isEmpty())
            failure("a refused value left part of a password", input);
        return 0;
    }
    if (!allHex)
        failure("a pair that is not hexadecimal was accepted", input);
    if (password.size() != pairs)
        failure("one character per pair", input);
    if (!Crypt::fitsScrambler(password))
        failure("a decoded password does not fit the scrambler", input);
    if (Crypt::EncodeText(password) != input.left(pairs * 2).toUpper())
        failure("encoding the password does not give the store value back", input);

    QString again;
    if (Crypt::fitsScrambler(input) && (!Crypt::DecodeText(Crypt::EncodeText(input), again) || again != input))
        failure("a password that fits did not survive the scrambler", input);
    return 0;
}
