/*
 * Describes the authors editor as data: ten field entries and an EditorDesign, from which
 * RecordEditor builds the window. The class itself only adds the path of its archive file.
 */
#include "autori.h"

#include "core/programfolder.h"

namespace {

// The last flag is true only for the three fields 100 or more pixels high: Biografia, Opere and
// Pensiero.
constexpr EditorField kFields[] = {
    {"txtAutore", "Nome autore:", 116, 108, 300, 22, false},
    {"txtNazione", "Nazionalità:", 428, 108, 210, 22, false},
    {"txtPeriodo", "Periodo storico:", 650, 108, 226, 22, false},
    {"txtCorrente", "Corrente letteraria:", 116, 158, 300, 22, false},
    {"txtGeneri", "Generi trattati:", 428, 158, 448, 22, false},
    {"txtBiografia", "Biografia:", 116, 208, 760, 100, true},
    {"txtOpere", "Opere:", 116, 338, 760, 100, true},
    {"txtPensiero", "Pensiero:", 116, 468, 760, 102, true},
    {"txtCapolavoro", "Capolavoro:", 116, 600, 300, 22, false},
    {"txtGiudizio", "Giudizio personale:", 428, 600, 448, 22, false},
};

const EditorDesign kDesign{
    "TfrmAutori",
    " Foliarium - Archivio Autori",
    &kAutore,
    kFields,
    "Attenzione: per salvare la scheda è necessario indicare il nome dell'autore.",
    "Gestisci la cartella abbinata alla scheda corrente.",
    "Cartella dell'autore",
    "cartella.svg",
    934,
    false,
};

} // namespace

// This is the same warning text as kDesign's. It is decoded from UTF-8 for the "è", and it relies
// on kDesign being defined above in this file.
const QString TfrmAutori::kNameMissing = QString::fromUtf8(kDesign.firstFieldWarning);

TfrmAutori::TfrmAutori(QWidget* parent) : RecordEditor(kDesign, parent) {}

// The path is worked out again on every call from the program folder.
QString TfrmAutori::archivePath() const {
    return programFile(QStringLiteral("Autori.pro"));
}
