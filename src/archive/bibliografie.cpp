/*
 * Builds the articles editor from kDesign. The constructor then adds a hidden label that holds the
 * year's archive path, plus field buttons for the two imports and the web link. It also adds a
 * "Copia citazione" button and a matching window-wide action. openYear writes the label, and
 * archivePath reads it back, so the archive path is set only once a year has been opened.
 * citationText reads the card as the form currently shows it.
 */
#include "bibliografie.h"

#include "core/citation.h"
#include "core/programfolder.h"
#include "core/text.h"
#include "links.h"
#include "shell/clipboard.h"
#include "shell/conventions.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace {

// The seventh value is true only for txtTesto, the one tall field. Only txtDataPub carries an
// eighth value.
constexpr EditorField kFields[] = {
    {"txtTitolo", "Titolo articolo:", 116, 108, 614, 22, false},
    {"txtDataPub", "Data pubblicazione:", 744, 108, 132, 22, false, true},
    {"txtGenere", "Genere:", 116, 158, 180, 22, false},
    {"txtAutore", "Nome autore:", 310, 158, 220, 22, false},
    {"txtTestata", "Nome testata:", 568, 158, 170, 22, false},
    {"txtNumTestata", "Numero:", 776, 158, 100, 22, false},
    {"txtTesto", "Testo articolo:", 116, 208, 760, 262, true},
    {"txtSintesi", "Sintesi:", 116, 500, 760, 22, false},
    {"txtValutazione", "Valutazione:", 116, 550, 282, 22, false},
    {"txtSito", "Link:", 412, 550, 436, 22, false},
    {"txtNote", "Note:", 116, 600, 760, 22, false},
};

const EditorDesign kDesign{
    "TfrmBibliografie",
    " Foliarium - Schedario Articoli",
    &kArticolo,
    kFields,
    "Attenzione: per salvare la scheda è necessario indicare il titolo dell'articolo.",
    "Allega file alla scheda corrente.",
    "Allega file",
    "allegati.svg",
    932,
    true,
};

} // namespace

// Decoded from UTF-8 because of the "è". It relies on kDesign being defined above in this file.
const QString TfrmBibliografie::kTitleMissing = QString::fromUtf8(kDesign.firstFieldWarning);
// The caption starts with a blank and has the year appended, so "2024" gives " Foliarium -
// Schedario Articoli anno 2024".
const QString TfrmBibliografie::kCaptionOfYear = QStringLiteral(" Foliarium - Schedario Articoli anno ");
const QKeySequence TfrmBibliografie::kCopiaCitazioneKey(Qt::CTRL | Qt::SHIFT | Qt::Key_C);

TfrmBibliografie::TfrmBibliografie(QWidget* parent) : RecordEditor(kDesign, parent) {
    // This label is never shown; its text is the archive path that openYear writes and archivePath
    // reads.
    m_lblFile = addHiddenLabel("lblFile");
    auto* autore = addFieldButton("impAutore", "editor_importa.svg", 536, 158,
                                  QStringLiteral("Importa i dati dall'archivio degli autori."));
    auto* testata = addFieldButton("impTestata", "editor_importa.svg", 744, 158,
                                   QStringLiteral("Importa i dati dall'archivio delle testate editoriali."));
    auto* sito = addFieldButton("btnSito", "editor_sito.svg", 854, 550,
                                QStringLiteral("Vai al sito Internet contenente l'articolo."));
    connect(static_cast<QAbstractButton*>(autore), &QAbstractButton::clicked, this, &TfrmBibliografie::impAutoreClick);
    connect(static_cast<QAbstractButton*>(testata), &QAbstractButton::clicked, this,
            &TfrmBibliografie::impTestataClick);
    connect(static_cast<QAbstractButton*>(sito), &QAbstractButton::clicked, this, &TfrmBibliografie::btnSitoClick);
    installAddressTrim(lineEdit("txtSito"), TrimOn::Typing);

    // "Copia citazione": a button beside the date and the same command from the keyboard.
    auto* cita =
        addFieldButton("cmdCopiaCitazione", "editor_citazione.svg", 882, 108,
                       QStringLiteral("Copia citazione: l'articolo come citazione negli appunti (Ctrl+Maiusc+C)."));
    connect(static_cast<QAbstractButton*>(cita), &QAbstractButton::clicked, this,
            &TfrmBibliografie::cmdCopiaCitazioneClick);
    auto* action = new QAction(QStringLiteral("Copia citazione"), this);
    action->setObjectName(QStringLiteral("actCopiaCitazione"));
    action->setShortcut(kCopiaCitazioneKey);
    // With WindowShortcut, the key works only while this editor's window is active, so it does not
    // reach other windows.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &TfrmBibliografie::cmdCopiaCitazioneClick);
    // The action is in no menu, so its shortcut is live only because it is added to this widget.
    addAction(action);
}

QString TfrmBibliografie::citationText() const {
    // cardFromForm includes edits that have not been saved, so the citation matches what is on
    // screen.
    const QByteArray card = cardFromForm();
    return citation::italianCitation(citation::articleOf(card.constData(), 0, 0));
}

void TfrmBibliografie::cmdCopiaCitazioneClick() {
    clipboard::putText(citationText());
}

void TfrmBibliografie::openYear(const QString& year) {
    // The path is the program folder, then the year, then ".art"; year "2024" ends the path in
    // "2024.art".
    m_lblFile->setText(programFolder() + year + QStringLiteral(".art"));
    setWindowTitle(kCaptionOfYear + year);
}

QString TfrmBibliografie::archivePath() const {
    // Blanks around the label's text are dropped before the text is used as a path.
    return text::trimmed(m_lblFile->text());
}

void TfrmBibliografie::btnSitoClick() {
    // openWebAddress gets the link field itself and this window, which it receives as its first
    // argument.
    openWebAddress(this, lineEdit("txtSito"));
}
