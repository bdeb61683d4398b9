#pragma once
// Whole cards as CSV (RFC 4180, UTF-8) and as JSON objects, for the command-line tool. Every field of
// the card is written exactly as stored (not trimmed); a memo's CR LF line breaks become "\n".
// The card's number comes first, under the name "Numero".

#include "cardlayout.h"

#include <QByteArray>
#include <QString>

namespace cardexport {

// A field's text as the tool shows it.
QString fieldValue(const char* card, const FieldSpec& field);

// A JSON string literal (UTF-8): quotes, backslashes and control characters escaped.
void appendJsonString(QByteArray& out, QStringView text);
// {"Numero": 5, "Titolo": "...", ...} in layout order; `indent` spaces before each member line.
QByteArray jsonObject(const CardLayout& layout, const char* card, qint64 number, int indent = 2);

// A CSV record: fields separated by ",", quoted when they hold '"', ',', CR or LF, ended by CR LF. A
// field starting with '=', '+', '-', '@', a tab or a CR gets an apostrophe in front, so that a
// spreadsheet shows it as text instead of computing it; so does one starting with apostrophes followed
// by one of those, so that the import, taking one apostrophe off, gives back every field as it was.
QByteArray csvHeader(const CardLayout& layout);
QByteArray csvRow(const CardLayout& layout, const char* card, qint64 number);
void appendCsvField(QByteArray& out, QStringView text);

// Whether appendCsvField puts an apostrophe in front of `text`.
bool needsFormulaMark(QStringView text);
// A cell's text with the apostrophe appendCsvField put in front taken off again (unchanged otherwise).
QStringView withoutFormulaMark(QStringView cell);

} // namespace cardexport
