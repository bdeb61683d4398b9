/*
 * A dialog that exports the card on screen in one of three editors as an RTF sheet. The caller
 * sets the sheet kind with setMemory. "Esporta e stampa" maps that word to a SheetTable through
 * sheetForMemory, picks the long-lived editor that writes that table and calls writeRecordSheet.
 * writeRecordSheet asks for confirmation, reads each field's control from the editor, writes the
 * document to the table's file in the program folder and offers to open it. "Annulla" rejects
 * without writing.
 */
#include "crearrtf.h"

#include "archive/recordeditor.h"
#include "core/programfolder.h"
#include "core/rtfsheet.h"
#include "core/safefile.h"
#include "shell/conventions.h"
#include "shell/messages.h"
#include "shell/navigation.h"
#include "shell/onscreen.h"
#include "shell/picture.h"
#include "shell/shellopen.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QtDebug>

const QString TfrmCreaRTF::kQuestion = QStringLiteral(
    "Questa procedura esporterà la scheda corrente in un documento in formato RTF.\r\n\r\nSi conferma la creazione del "
    "file?");
const QString TfrmCreaRTF::kDone =
    QStringLiteral("Il file RTF è stato creato con successo.\r\n\r\nSi vuole aprire il documento?");
const QString TfrmCreaRTF::kFailure = QStringLiteral(
    "Attenzione: il sistema non permette di esportare i dati.\n\r\n\rAccertarsi che il documento non sia già aperto.");

namespace {

// The editor whose card a sheet kind writes.
RecordEditor* editorOfSheet(const SheetTable& table) {
    // Matched by address against the known tables: kSchedaAutore gives the authors editor,
    // kSchedaTestata the testate editor, and any other table the bibliografie editor. Null when
    // that window is missing or is not a RecordEditor.
    LongLivedWindows& w = longLived();
    QWidget* editor = &table == &kSchedaAutore    ? static_cast<QWidget*>(w.autori)
                      : &table == &kSchedaTestata ? static_cast<QWidget*>(w.testate)
                                                  : static_cast<QWidget*>(w.bibliografie);
    return qobject_cast<RecordEditor*>(editor);
}

} // namespace

void writeRecordSheet(QWidget* parent, const SheetTable& table, const RecordEditor& editor) {
    if (showMessage(parent, MessageKind::Confirmation, TfrmCreaRTF::kQuestion) == Answer::No)
        return;
    QStringList values;
    // One value per sheet field, in the table's field order, each taken from the editor control
    // that the field names.
    for (const SheetField& f : table.fields)
        values.append(editor.fieldValue(QLatin1String(f.control)));
    const QString path = programFile(QLatin1String(table.fileName));
    QString error;
    // The detailed error only reaches the log; the user sees the generic kFailure text.
    if (!writeFileSafely(path, rtf::sheet(table, values), &error)) {
        qWarning().noquote() << "record sheet:" << error;
        showMessage(parent, MessageKind::Plain, TfrmCreaRTF::kFailure);
        return;
    }
    // Any answer other than No opens the written file.
    if (showMessage(parent, MessageKind::Confirmation, TfrmCreaRTF::kDone) != Answer::No)
        TMisc::Open(QLatin1Char('"') + path + QLatin1Char('"'));
}

TfrmCreaRTF::TfrmCreaRTF(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("TfrmCreaRTF"));
    setWindowTitle(QStringLiteral(" Esporta scheda in RTF"));
    setAccessibleName(QStringLiteral("Esporta scheda in RTF"));
    setFixedSize(377, 292);
    keepOnScreen(this);

    auto* sfondo = new QFrame(this);
    nameControl(sfondo, "shpSfondo", QStringLiteral("Cornice"));
    sfondo->setGeometry(18, 18, 340, 207);
    sfondo->setAutoFillBackground(true);
    QPalette p = sfondo->palette();
    p.setColor(QPalette::Window, Qt::white);
    sfondo->setPalette(p);
    addPicture(this, "imgEsporta01", QStringLiteral("rtf_esporta"), QRect(23, 28, 328, 195));

    const QFont verdana(QStringLiteral("Verdana"), 9);
    auto addButton = [&](const char* name, const QString& caption, int x, void (TfrmCreaRTF::*handler)()) {
        auto* button = new QPushButton(caption, this);
        nameControl(button, name, caption);
        button->setGeometry(x, 244, 145, 28);
        button->setFont(verdana);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    addButton("btnAnnulla", QStringLiteral("Annulla"), 18, &TfrmCreaRTF::btnAnnullaClick);
    QPushButton* stampa = addButton("btnStampa", QStringLiteral("Esporta e stampa"), 214, &TfrmCreaRTF::btnStampaClick);
    // The dialog opens with focus on the export button.
    stampa->setFocus(Qt::OtherFocusReason);
    enterPressesButtons(this);

    // Hidden: it only carries the sheet kind word from setMemory to btnStampaClick.
    m_lblMemory = new QLabel(this);
    nameControl(m_lblMemory, "lblMemory", QStringLiteral("Tipo di scheda"));
    m_lblMemory->hide();
}

void TfrmCreaRTF::setMemory(const QString& word) {
    m_lblMemory->setText(word);
}

void TfrmCreaRTF::btnAnnullaClick() {
    reject();
}

void TfrmCreaRTF::btnStampaClick() {
    const SheetTable* table = sheetForMemory(m_lblMemory->text());
    // An unknown word does nothing and leaves the dialog open.
    if (!table)
        return;
    if (const RecordEditor* editor = editorOfSheet(*table))
        writeRecordSheet(this, *table, *editor);
    // Accepted even when no editor was found or the user declined the confirmation, in which case
    // nothing was written.
    accept();
}

void TfrmCreaRTF::showEvent(QShowEvent* event) {
    // Centred over the owner's top-level window: with an owner centred at (500, 400), the 377 by
    // 292 dialog moves to (312, 254), with the half sizes rounded down.
    if (!event->spontaneous() && parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TfrmCreaRTF::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSteelBlueGradient(painter, rect());
}
