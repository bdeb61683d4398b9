#pragma once
// The record sheet: one card written as a one-page RTF document that any word processor opens and
// prints, a bold centred title over a rule and one paragraph per field, "label value". The writer
// takes the field texts and gives the bytes; the three sheets differ only in their table.
//
// Values are trimmed of codes up to 32 at both ends and written so that a word processor shows them
// exactly: "\", "{" and "}" escaped, each line break as a "\line" inside the field's paragraph, a
// character the code page lacks as "\uN?". Characters of Windows-1252 stay single bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

struct SheetField {
    const char* label;   // as written into the document (ASCII, RTF escapes included)
    const char* control; // the editor control read
};

struct SheetTable {
    const char* memory;   // the word in the dialog's memory label: "autori", "bibliografie", "testate"
    const char* fileName; // in the program folder
    const char* title;
    std::span<const SheetField> fields;
};

inline constexpr SheetField kSchedaAutoreFields[] = {
    {"Nome:", "txtAutore"},
    {"Nazionalit\\'e0:", "txtNazione"},
    {"Periodo storico:", "txtPeriodo"},
    {"Corrente letteraria:", "txtCorrente"},
    {"Generi trattati:", "txtGeneri"},
    {"Biografia:", "txtBiografia"},
    {"Opere:", "txtOpere"},
    {"Pensiero:", "txtPensiero"},
    {"Capolavoro:", "txtCapolavoro"},
    {"Giudizio personale:", "txtGiudizio"},
};

inline constexpr SheetField kSchedaArticoloFields[] = {
    {"Titolo articolo:", "txtTitolo"},
    {"Data pubblicazione:", "txtDataPub"},
    {"Genere:", "txtGenere"},
    {"Nome autore:", "txtAutore"},
    {"Nome testata:", "txtTestata"},
    {"Numero testata:", "txtNumTestata"},
    {"Testo articolo:", "txtTesto"},
    {"Sintesi:", "txtSintesi"},
    {"Valutazione:", "txtValutazione"},
    {"Link:", "txtSito"},
    {"Note:", "txtNote"},
};

inline constexpr SheetField kSchedaTestataFields[] = {
    {"Nome testata:", "txtTestata"},
    {"Tipologia:", "txtTipologia"},
    {"Cadenza pubblicazione:", "txtPeriodicita"},
    {"Casa editrice:", "txtCasa"},
    {"Direttore responsabile:", "txtDirettore"},
    {"Tiratura:", "txtTiratura"},
    {"Collaboratori:", "txtCollaboratori"},
    {"Indirizzo e-mail:", "txtEmail"},
    {"Sito Internet:", "txtSito"},
    {"Telefono:", "txtTelefono"},
};

inline constexpr SheetTable kSchedaAutore{"autori", "Scheda_Autore.rtf", "SCHEDA AUTORE", kSchedaAutoreFields};
inline constexpr SheetTable kSchedaArticolo{"bibliografie", "Scheda_Articolo.rtf", "SCHEDA ARTICOLO",
                                            kSchedaArticoloFields};
inline constexpr SheetTable kSchedaTestata{"testate", "Scheda_Testata.rtf", "SCHEDA TESTATA EDITORIALE",
                                           kSchedaTestataFields};

// The sheet named by a memory label word (compared exactly, after trimming); nullptr for any other.
const SheetTable* sheetForMemory(QStringView memory);

namespace rtf {

// A field value as it goes into the document (trimmed, escaped, Windows-1252), appended to `out`.
void appendValue(QByteArray& out, QStringView value);

// The whole sheet: `values` holds one text per field of the table, in the table's order.
QByteArray sheet(const SheetTable& table, const QStringList& values);

} // namespace rtf
