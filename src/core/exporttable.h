#pragma once
// What the three workbook exports differ in: the archive read, the grid's columns (headers, widths,
// which cells accept typing) and the workbook's columns, the worksheet name and the file name.

#include "cardlayout.h"
#include "workbook.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>
#include <vector>

struct ExportColumn {
    const char* control;    // grid column, "colAutore"
    const char* gridHeader; // "Nome autore"
    int gridWidth;
    bool editable;      // typing in the grid changes what is exported, never the archive
    const char* field;  // card field, "Autore"
    const char* header; // workbook header
    int width;          // workbook width
};

struct ExportTable {
    const char* windowClass; // "TfrmExpAutori"
    const char* caption;
    const CardLayout* layout;
    const char* archiveFile; // in the program folder; nullptr: the year archive of the articles editor
    const char* fileName;    // the workbook, in the program folder
    const char* sheetName;
    std::span<const ExportColumn> columns; // after the card number column "N.", which is not exported
};

inline constexpr ExportColumn kExpAutoriColumns[] = {
    {"colAutore", "Nome autore", 250, true, "Autore", "Nome autore", 250},
    {"colNazione", "Nazionalità", 200, true, "Nazione", "Nazionalità", 250},
    {"colPeriodo", "Periodo storico", 250, false, "Periodo", "Periodo storico", 250},
    {"colCorrente", "Corrente letteraria", 250, false, "Corrente", "Corrente letteraria", 250},
    {"colGeneri", "Generi trattati", 350, false, "Generi", "Generi trattati", 350},
    {"colCapolavoro", "Capolavoro", 300, false, "Capolavoro", "Capolavoro", 300},
    {"colGiudizio", "Giudizio personale", 350, true, "Giudizio", "Giudizio personale", 350},
};

inline constexpr ExportColumn kExpTestateColumns[] = {
    {"colTestata", "Nome testata", 250, false, "Testata", "Nome testata", 250},
    {"colTipologia", "Tipologia", 250, true, "Tipologia", "Tipologia", 250},
    {"colPeriodicita", "Cadenza pubblicazione", 200, true, "Periodicita", "Cadenza pubblicazione", 250},
    {"colCasa", "Casa editrice", 250, false, "Casa", "Casa editrice", 250},
    {"colDirettore", "Direttore responsabile", 250, false, "Direttore", "Direttore responsabile", 250},
    {"colTiratura", "Tiratura", 200, false, "Tiratura", "Tiratura:", 250},
    {"colEmail", "Indirizzo e-mail", 250, true, "Email", "Indirizzo e-mail:", 250},
    {"colSito", "Sito Internet", 250, true, "Sito", "Sito Internet", 250},
    {"colTelefono", "Telefono", 200, true, "Telefono", "Telefono", 250},
};

inline constexpr ExportColumn kExpBibliografieColumns[] = {
    {"colTitolo", "Titolo articolo", 300, true, "Titolo", "Titolo articolo", 300},
    {"colDataPub", "Data pubblicazione", 150, true, "DataPub", "Data pubblicazione", 150},
    {"colGenere", "Genere", 250, false, "Genere", "Genere", 250},
    {"colAutore", "Nome autore", 250, false, "Autore", "Nome autore", 250},
    {"colTestata", "Nome testata", 250, false, "Testata", "Nome testata", 250},
    {"colNumTestata", "Numero", 200, false, "NumTestata", "Numero", 200},
    {"colSintesi", "Sintesi", 350, true, "Sintesi", "Sintesi", 350},
    {"colValutazione", "Valutazione", 300, true, "Valutazione", "Valutazione", 300},
    {"colSito", "Link", 300, true, "Sito", "Link", 300},
    {"colNote", "Note", 300, true, "Note", "Note", 300},
};

inline constexpr ExportTable kExpAutori{"TfrmExpAutori",  " Esporta archivio autori in Microsoft Excel",
                                        &kAutore,         "Autori.pro",
                                        "Autori.xls",     "Riepilogo Autori",
                                        kExpAutoriColumns};
inline constexpr ExportTable kExpTestate{"TfrmExpTestate",  " Esporta archivio testate in Microsoft Excel",
                                         &kTestata,         "Testate.pro",
                                         "Testate.xls",     "Riepilogo Testate Editoriali",
                                         kExpTestateColumns};
inline constexpr ExportTable kExpBibliografie{"TfrmExpBibliografie",
                                              " Esporta schedario articoli in Microsoft Excel",
                                              &kArticolo,
                                              nullptr,
                                              "Articoli.xls",
                                              "Riepilogo Articoli",
                                              kExpBibliografieColumns};

// The rows of an export grid before any card is read (and of an empty archive's workbook).
constexpr int kEmptyGridRows = 10;

// The workbook's columns of a table (headers as Unicode text).
std::vector<workbook::Column> workbookColumns(const ExportTable& table);

// The card fields of the exported columns, in column order.
std::vector<const FieldSpec*> exportedFields(const ExportTable& table);

// The exported fields of every card of an archive, each up to its zero byte (or its whole width) and
// trimmed of codes up to 32, kept as the archive's own Windows-1252 bytes in one block: a yearly
// archive of 100,000 articles is read in a blink and takes little more memory than its text.
class ExportRows {
public:
    explicit ExportRows(const ExportTable& table);

    // Reads every card (open-or-create: a missing archive is made empty), replacing what was held.
    // False with the cause in `error` when the archive cannot be opened or read: the cards read up to
    // that point are kept.
    bool read(const QString& archivePath, QString* error = nullptr);

    int cards() const { return m_cards; }
    int columns() const { return int(m_fields.size()); }
    // The bytes of a field (column of the exported fields, 0-based) of card `card` (0-based).
    QByteArrayView field(int card, int column) const;

private:
    const ExportTable& m_table;
    std::vector<const FieldSpec*> m_fields;
    int m_cards = 0;
    QByteArray m_text;           // the fields of all cards, one after the other
    std::vector<quint32> m_ends; // where each field ends in m_text, card by card
};

// Fault injection (tests): reading an archive for an export fails with EIO after `cards` cards, as a
// share that drops in the middle of a read; a negative number restores normal reads.
void injectExportReadFailure(int cards);

// Writes the workbook of the archive at `archivePath` straight from its cards (no grid, no edits), as
// the export window does with the grid untouched: an empty archive gives the grid's empty rows.
// False with the cause in `error` when the archive cannot be read or the workbook cannot be written;
// an earlier workbook is then left as it was.
bool exportArchive(const QString& archivePath, const ExportTable& table, const QString& workbookPath,
                   QString* error = nullptr);
