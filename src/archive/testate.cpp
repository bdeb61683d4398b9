/*
 * Builds the sources editor from a design table of ten fields in tab order. The first field, the
 * source's name, must be filled before a card can be saved. The constructor adds picture buttons
 * beside the e-mail and web address boxes, which pass those boxes to the mail and web openers, and
 * sets how both addresses are trimmed. Cards live in Testate.pro in the program folder.
 */
#include "testate.h"

#include "core/programfolder.h"
#include "core/text.h"
#include "links.h"
#include "shell/conventions.h"
#include "shell/shellopen.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Each box sits under its caption, in three columns; the memo txtCollaboratori spans all three,
// from 116 to 116 + 760 = 876, the same right edge as the third column (684 + 192).
constexpr EditorField kFields[] = {
    {"txtTestata", "Nome testata:", 116, 108, 304, 22, false},
    {"txtTipologia", "Tipologia:", 434, 108, 236, 22, false},
    {"txtPeriodicita", "Periodicità:", 684, 108, 192, 22, false},
    {"txtCasa", "Casa editrice:", 116, 158, 304, 22, false},
    {"txtDirettore", "Direttore responsabile:", 434, 158, 236, 22, false},
    {"txtTiratura", "Tiratura:", 684, 158, 192, 22, false},
    {"txtCollaboratori", "Collaboratori:", 116, 208, 760, 364, true},
    {"txtEmail", "E-mail:", 116, 600, 240, 22, false},
    {"txtSito", "Sito Internet:", 396, 600, 300, 22, false},
    {"txtTelefono", "Telefono:", 736, 600, 140, 22, false},
};

const EditorDesign kDesign{
    "TfrmTestate",
    " Foliarium - Giornali e Riviste",
    &kTestata,
    kFields,
    "Attenzione: per salvare la scheda è necessario indicare il nome della testata.",
    "Allega file alla scheda corrente.",
    "Allega file",
    "allegati.svg",
    932,
    true,
};

} // namespace

const QString TfrmTestate::kNameMissing = QString::fromUtf8(kDesign.firstFieldWarning);

TfrmTestate::TfrmTestate(QWidget* parent) : RecordEditor(kDesign, parent) {
    // Each button sits 7 pixels right of its box: txtEmail ends at 116 + 240 = 356, so btnEmail
    // spans 363 to 385, before txtSito starts at 396.
    auto* email = addFieldButton("btnEmail", "editor_email.svg", 363, 600,
                                 QStringLiteral("Invia una e-mail all'indirizzo indicato."));
    auto* sito =
        addFieldButton("btnSito", "editor_sito.svg", 703, 600, QStringLiteral("Vai al sito Internet indicato."));
    connect(static_cast<QAbstractButton*>(email), &QAbstractButton::clicked, this, &TfrmTestate::btnEmailClick);
    connect(static_cast<QAbstractButton*>(sito), &QAbstractButton::clicked, this, &TfrmTestate::btnSitoClick);
    installAddressTrim(lineEdit("txtEmail"), TrimOn::KeyRelease);
    installAddressTrim(lineEdit("txtSito"), TrimOn::Typing);
}

QString TfrmTestate::archivePath() const {
    return programFile(QStringLiteral("Testate.pro"));
}

void TfrmTestate::btnSitoClick() {
    openWebAddress(this, lineEdit("txtSito"));
}

void TfrmTestate::btnEmailClick() {
    openMailLink(lineEdit("txtEmail"));
}
