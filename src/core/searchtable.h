#pragma once
// What the three search windows differ in: the archive, the window caption, the ten criterion boxes
// and the recipe of the listing line that stands for a found card. One table per archive.

#include "cardlayout.h"

#include <array>
#include <span>

// One criterion box of a search window and the card field it searches.
struct CriterionBox {
    const char* box;     // control name, e.g. "txtTitolo"
    const char* caption; // label above the box, UTF-8
    const FieldSpec* field;
};

// One column of a listing line: a literal label, then a field fitted to `width` characters
// (trimmed, cut or filled with spaces). The last column is only trimmed (width kTrimmedOnly).
struct ListingColumn {
    const char* label; // text before the field, leading blanks included; "" for the first column
    const FieldSpec* field;
    int width;
};

constexpr int kTrimmedOnly = -1;
constexpr int kCriterionBoxCount = 10;

struct SearchTable {
    const char* windowClass; // "TfrmTrovaBibliografie"
    const char* caption;     // window title, UTF-8
    const CardLayout* layout;
    const char* archiveFile; // file name in the program folder; nullptr for the yearly articles file
    const char* focusBox;    // box that has the focus when the window opens
    std::array<CriterionBox, kCriterionBoxCount> boxes;
    std::span<const ListingColumn> listing;
    const char* summaryTitle; // title of the printed summary of the list
};

namespace searchtable_detail {

constexpr bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The field of a layout by name; a misspelt name does not compile.
template <std::size_t N> constexpr const FieldSpec* fieldOf(const FieldSpec (&fields)[N], const char* name) {
    for (const FieldSpec& f : fields)
        if (sameName(f.name, name))
            return &f;
    throw "no such card field";
}

constexpr const FieldSpec* art(const char* name) {
    return fieldOf(kArticoloFields, name);
}
constexpr const FieldSpec* aut(const char* name) {
    return fieldOf(kAutoreFields, name);
}
constexpr const FieldSpec* tes(const char* name) {
    return fieldOf(kTestataFields, name);
}
} // namespace searchtable_detail

inline constexpr ListingColumn kArticoliListing[] = {
    {"", searchtable_detail::art("Titolo"), 50},
    {"  Data: ", searchtable_detail::art("DataPub"), 10},
    {"  Autore: ", searchtable_detail::art("Autore"), 30},
    {"  Testata: ", searchtable_detail::art("Testata"), kTrimmedOnly},
};

inline constexpr ListingColumn kAutoriListing[] = {
    {"", searchtable_detail::aut("Autore"), 30},
    {"  Nazione: ", searchtable_detail::aut("Nazione"), 30},
    {"  Periodo: ", searchtable_detail::aut("Periodo"), 30},
    {"  Corrente: ", searchtable_detail::aut("Corrente"), kTrimmedOnly},
};

inline constexpr ListingColumn kTestateListing[] = {
    {"", searchtable_detail::tes("Testata"), 30},
    {"  Tipo: ", searchtable_detail::tes("Tipologia"), 25},
    {"  ", searchtable_detail::tes("Casa"), 25},
    {"  Direttore: ", searchtable_detail::tes("Direttore"), 30},
    {"  Tel. ", searchtable_detail::tes("Telefono"), kTrimmedOnly},
};

// Articles of the year open in the articles editor.
inline constexpr SearchTable kTrovaBibliografie{
    "TfrmTrovaBibliografie",
    " Trova articoli in schedario",
    &kArticolo,
    nullptr,
    "txtTitolo",
    {{
        {"txtTitolo", "Titolo articolo:", searchtable_detail::art("Titolo")},
        {"txtDataPub", "Data pubblicazione (gg/mm/aaaa):", searchtable_detail::art("DataPub")},
        {"txtGenere", "Genere:", searchtable_detail::art("Genere")},
        {"txtAutore", "Nome autore:", searchtable_detail::art("Autore")},
        {"txtTestata", "Nome testata:", searchtable_detail::art("Testata")},
        {"txtNumTestata", "Numero testata:", searchtable_detail::art("NumTestata")},
        {"txtTesto", "Testo articolo:", searchtable_detail::art("Testo")},
        {"txtSintesi", "Sintesi:", searchtable_detail::art("Sintesi")},
        {"txtValutazione", "Valutazione:", searchtable_detail::art("Valutazione")},
        {"txtNote", "Note:", searchtable_detail::art("Note")},
    }},
    kArticoliListing,
    "Riepilogo articoli in schedario",
};

// The authors archive.
inline constexpr SearchTable kTrovaAutori{
    "TfrmTrovaAutori",
    " Trova autori in archivio",
    &kAutore,
    "Autori.pro",
    "txtAutore",
    {{
        {"txtAutore", "Nome autore:", searchtable_detail::aut("Autore")},
        {"txtNazione", "Nazionalità:", searchtable_detail::aut("Nazione")},
        {"txtPeriodo", "Periodo storico:", searchtable_detail::aut("Periodo")},
        {"txtCorrente", "Corrente letteraria:", searchtable_detail::aut("Corrente")},
        {"txtGeneri", "Generi trattati:", searchtable_detail::aut("Generi")},
        {"txtBiografia", "Biografia:", searchtable_detail::aut("Biografia")},
        {"txtOpere", "Opere:", searchtable_detail::aut("Opere")},
        {"txtPensiero", "Pensiero:", searchtable_detail::aut("Pensiero")},
        {"txtCapolavoro", "Capolavoro:", searchtable_detail::aut("Capolavoro")},
        {"txtGiudizio", "Giudizio personale:", searchtable_detail::aut("Giudizio")},
    }},
    kAutoriListing,
    "Riepilogo autori in archivio",
};

// The sources archive: newspapers, magazines and other publications.
inline constexpr SearchTable kTrovaTestate{
    "TfrmTrovaTestate",
    " Trova testate editoriali in archivio",
    &kTestata,
    "Testate.pro",
    "txtTestata",
    {{
        {"txtTestata", "Nome testata:", searchtable_detail::tes("Testata")},
        {"txtTipologia", "Tipologia:", searchtable_detail::tes("Tipologia")},
        {"txtPeriodicita", "Periodicità:", searchtable_detail::tes("Periodicita")},
        {"txtCasa", "Casa editrice:", searchtable_detail::tes("Casa")},
        {"txtDirettore", "Direttore responsabile:", searchtable_detail::tes("Direttore")},
        {"txtTiratura", "Tiratura:", searchtable_detail::tes("Tiratura")},
        {"txtCollaboratori", "Collaboratori:", searchtable_detail::tes("Collaboratori")},
        {"txtEmail", "Indirizzo e-mail:", searchtable_detail::tes("Email")},
        {"txtSito", "Sito Internet:", searchtable_detail::tes("Sito")},
        {"txtTelefono", "Telefono:", searchtable_detail::tes("Telefono")},
    }},
    kTestateListing,
    "Riepilogo testate editoriali in archivio",
};
