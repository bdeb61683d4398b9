// The CSV import's check on any file, for each kind of card: it never fails on the file itself (only
// an unreadable archive fails it), every row it keeps becomes a card of the layout's size in which
// every field ends in a zero byte within its width, and a file it lets through has no note that
// stops the import.
#include "core/cardlayout.h"
#include "core/csvimport.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failure(const char* what, const QByteArray& csv) {
    std::fprintf(stderr, "%s\nfile: %s\n", what, csv.toPercentEncoding().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return 0;
    static const CardLayout* const kLayouts[] = {&kArticolo, &kAutore, &kTestata};
    const CardLayout& layout = *kLayouts[bytes[0] % 3];
    const QByteArray csv(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));

    csvimport::Import import(layout);
    // No archive at this path: the check reads the file alone.
    if (!import.check(csv, QStringLiteral("/nonexistent/foliarium-fuzz/archivio")))
        failure("the check failed on a file", csv);
    bool stops = false;
    for (const csvimport::Note& note : import.notes())
        stops = stops || note.stopsImport();
    if (import.canWrite() == stops)
        failure("canWrite() disagrees with the notes", csv);
    if (!import.canWrite())
        return 0;
    for (qint64 i = 0; i < import.rows(); ++i) {
        const QByteArray card = import.card(i);
        if (card.size() != layout.size)
            failure("a card of the wrong size", csv);
        for (const FieldSpec& field : layout.fields)
            if (card.indexOf('\0', field.offset) < 0 || card.indexOf('\0', field.offset) >= field.offset + field.width)
                failure("a field without its zero byte", csv);
    }
    return 0;
}
