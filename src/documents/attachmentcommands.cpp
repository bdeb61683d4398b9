#include "documents.h"

#include "allegacartella.h"
#include "cartella.h"

#include "archive/autori.h"
#include "archive/editorcommands.h"
#include "core/text.h"
#include "shell/messages.h"

#include <QPointer>

namespace {

const QString kUnsavedAuthor =
    QStringLiteral("Attenzione: l'abbinamento di una cartella ad un autore può avvenire soltanto dopo che la scheda "
                   "è stata inserita in archivio.");

QString slotLabel(const char* stem, int slot) {
    return QLatin1String(stem) + QString::number(slot + 1).rightJustified(2, QLatin1Char('0'));
}

// Runs a window owned by the editor modally and destroys it; the editor may go away meanwhile (the
// program ends), taking the window with it.
void runOwned(QDialog* window) {
    QPointer<QDialog> guard(window);
    window->exec();
    delete guard.data();
}

void openAuthorFolder(RecordEditor& editor) {
    const QString number = text::trimmed(editor.positionText());
    if (number.isEmpty()) {
        showMessage(&editor, MessageKind::Warning, kUnsavedAuthor);
        return;
    }
    auto* window = new TfrmCartella(&editor);
    window->setCardNumber(number);
    runOwned(window);
}

void openAttachments(RecordEditor& editor) {
    auto* window = new TfrmAllegaCartella(&editor);
    window->setRole(editor.objectName() == QLatin1String("TfrmBibliografie") ? QStringLiteral("bibliografie")
                                                                             : QStringLiteral("testate"));
    for (int slot = 0; slot < TfrmAllegaCartella::kSlots; ++slot)
        window->setSlot(slot, editor.fieldValue(slotLabel("lblFile", slot)),
                        editor.fieldValue(slotLabel("lblDesc", slot)));
    runOwned(window);
}

} // namespace

// The folder command: an author's folder in the authors editor, the attachments in the others.
void installAttachmentCommands() {
    setEditorCommandHandler(EditorCommand::Cartella, [](RecordEditor& editor) {
        if (qobject_cast<TfrmAutori*>(&editor))
            openAuthorFolder(editor);
        else
            openAttachments(editor);
    });
}
