// ocr: the text of a scanned clipping (an image, or a PDF), read as "Leggi testo" reads it in the
// attachment window. It reads no archive, so it asks no password and needs no program folder.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/ocr.h"

namespace cli {

namespace {

void parse(const Options& o, Request& r) {
    requireArguments(o, 1, "ocr FILE");
    r.input = o.arguments[0];
}

Status run(const Request& r, Console& console) {
    QString text;
    QString cause;
    if (!ocr::readText(r.input, &text, &cause))
        unavailable(QStringLiteral("impossibile leggere il testo di %1: %2").arg(r.input, cause));
    Sink& out = console.out;
    if (!text.isEmpty())
        out.write(text.toUtf8() + '\n');
    out.finish();
    return kOk;
}

} // namespace

const Command kOcrCommand{
    "ocr",
    "  ocr FILE                     il testo di un ritaglio scansionato, letto da Tesseract in italiano:\n"
    "                               un'immagine PNG, JPEG o TIFF, oppure un PDF (il suo testo, se ne ha\n"
    "                               uno, altrimenti le sue pagine lette come immagini); un paragrafo per\n"
    "                               riga; non chiede la password\n",
    0,
    parse,
    run,
    false,
};

} // namespace cli
