#include "crearrtf.h"
#include "documents.h"
#include "exportwindow.h"

#include "archive/autori.h"
#include "archive/editorcommands.h"
#include "archive/recordeditor.h"
#include "archive/testate.h"

#include <QPointer>

namespace {

// cmdExcelClick: a new export window owned by the editor, run modally, destroyed when it closes.
void runExportWindow(RecordEditor& editor) {
    // The owner may go away while the window runs (the program ends), taking the window with it.
    QPointer<ExportWindow> window = createExportWindow(&editor);
    window->exec();
    delete window.data();
}

// cmdWordClick: the RTF dialog with the editor's sheet kind in its memory label.
void runRtfDialog(RecordEditor& editor) {
    QPointer<TfrmCreaRTF> dialog = new TfrmCreaRTF(&editor);
    dialog->setMemory(qobject_cast<TfrmAutori*>(&editor)    ? QStringLiteral("autori")
                      : qobject_cast<TfrmTestate*>(&editor) ? QStringLiteral("testate")
                                                            : QStringLiteral("bibliografie"));
    dialog->exec();
    delete dialog.data();
}

} // namespace

// The workbook export and the RTF sheet (Esporta Excel, Scheda RTF).
void installExportCommands() {
    setEditorCommandHandler(EditorCommand::Excel, &runExportWindow);
    setEditorCommandHandler(EditorCommand::Word, &runRtfDialog);
}
