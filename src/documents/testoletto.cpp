/*
 * A dialog that shows text read from an attachment so the user can correct it before it goes into
 * the article's Testo field. Each edit checks, through ocr::intoField, whether replacing the
 * card's text or appending to it would cut the result to fit the field, and shows a warning if so.
 * "Sostituisci" and "Aggiungi" store the fitted text and accept the dialog; the caller reads it
 * from result(). "Annulla" rejects and leaves m_result empty.
 */
#include "testoletto.h"

#include "core/cardlayout.h"
#include "core/ocr.h"
#include "shell/conventions.h"
#include "shell/onscreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TfrmTestoLetto::kCaption = QStringLiteral(" Testo letto dal file allegato");
const QString TfrmTestoLetto::kReplaceCut =
    QStringLiteral("Attenzione: il testo letto supera i 5000 caratteri che il campo Testo può contenere (ogni a capo "
                   "ne occupa due): nella scheda entrerà solo la parte iniziale.");
const QString TfrmTestoLetto::kAppendCut =
    QStringLiteral("Attenzione: aggiunto in fondo al testo della scheda, il testo letto supera i 5000 caratteri che "
                   "il campo Testo può contenere: entrerà solo la parte che vi rientra. Sostituito, entra per intero.");

namespace {

// The field spec is looked up once and cached in a static pointer. It is dereferenced without a
// check, so kArticolo must have a Testo field.
const FieldSpec& testo() {
    static const FieldSpec* field = kArticolo.field(u"Testo");
    return *field;
}

} // namespace

// m_current is kept unchanged, so every warning and both choices are measured against the card's
// text as it was when the window opened.
TfrmTestoLetto::TfrmTestoLetto(const QString& fileName, const QString& read, const QString& current, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setObjectName(QStringLiteral("TfrmTestoLetto"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption.trimmed());
    resize(640, 520);

    auto* istruzioni = new QLabel(
        QStringLiteral("Il testo letto da \"%1\". Correggerlo qui, poi sostituire con esso il testo dell'articolo "
                       "oppure aggiungerlo in fondo; la scheda cambia in archivio solo quando la si salva.")
            .arg(fileName),
        this);
    nameControl(istruzioni, "lblIstruzioni", istruzioni->text());
    istruzioni->setWordWrap(true);

    m_text = new QPlainTextEdit(this);
    nameControl(m_text, "txtTestoLetto", QStringLiteral("Testo letto"));
    m_text->setPlainText(read);
    // Tab moves on to the buttons: the text has no use for tab characters.
    m_text->setTabChangesFocus(true);
    // The buddy link tells assistive tools that the instructions label describes the text box.
    istruzioni->setBuddy(m_text);

    m_avviso = new QLabel(this);
    nameLiveLabel(m_avviso, "lblAvviso", QStringLiteral("Avviso sulla lunghezza del testo"));
    m_avviso->setWordWrap(true);
    m_avviso->setStyleSheet(QStringLiteral("#lblAvviso { color: #B00000; font-weight: bold; }"));

    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        nameControl(b, name, caption);
        b->setToolTip(hint);
        b->setAccessibleDescription(hint);
        // With auto-default off, a focused button does not become the dialog's default button.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* sostituisci = button("cmdSostituisci", QStringLiteral("Sostituisci il testo"),
                                      QStringLiteral("Mette il testo letto al posto del testo dell'articolo."));
    QPushButton* aggiungi = button("cmdAggiungi", QStringLiteral("Aggiungi al testo"),
                                   QStringLiteral("Aggiunge il testo letto in fondo al testo dell'articolo."));
    QPushButton* annulla = button("cmdAnnulla", QStringLiteral("Annulla"),
                                  QStringLiteral("Chiude questa finestra senza modificare la scheda."));
    connect(sostituisci, &QPushButton::clicked, this, &TfrmTestoLetto::cmdSostituisciClick);
    connect(aggiungi, &QPushButton::clicked, this, &TfrmTestoLetto::cmdAggiungiClick);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sostituisci);
    buttons->addWidget(aggiungi);
    buttons->addWidget(annulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(istruzioni);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_avviso);
    layout->addLayout(buttons);

    setTabOrder(m_text, sostituisci);
    setTabOrder(sostituisci, aggiungi);
    setTabOrder(aggiungi, annulla);

    connect(m_text, &QPlainTextEdit::textChanged, this, &TfrmTestoLetto::txtTestoLettoChange);
    // This runs once by hand so the warning matches the starting text; textChanged fires only on
    // later edits.
    txtTestoLettoChange();
    m_text->setFocus(Qt::OtherFocusReason);
    keepOnScreen(this);
}

void TfrmTestoLetto::txtTestoLettoChange() {
    const QString read = m_text->toPlainText();
    QString warning;
    // The replace warning takes precedence. The append warning shows only when the read text fits
    // by itself but not after the card's text. For example, if the card holds 4000 characters and
    // 2000 are read, replacing fits but appending is cut.
    if (ocr::intoField(m_current, read, false, testo()).cut)
        warning = kReplaceCut;
    else if (ocr::intoField(m_current, read, true, testo()).cut)
        warning = kAppendCut;
    setLiveText(m_avviso, warning);
    // When there is no warning the label is hidden, so it takes no space in the layout.
    m_avviso->setVisible(!warning.isEmpty());
}

void TfrmTestoLetto::choose(bool append) {
    // The result is the text as intoField fits it to the field, already cut if needed. It is
    // stored before accept() so it is ready when exec() returns.
    m_result = ocr::intoField(m_current, m_text->toPlainText(), append, testo()).text;
    accept();
}

void TfrmTestoLetto::cmdSostituisciClick() {
    choose(false);
}

void TfrmTestoLetto::cmdAggiungiClick() {
    choose(true);
}
