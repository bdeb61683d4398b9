/*
 * Holds one replaceable handler per EditorCommand, so other modules can install what Cartella,
 * Word and Excel do. RecordEditor's three buttons go through runEditorCommand.
 */
#include "editorcommands.h"

#include "recordeditor.h"

#include <array>

namespace {
std::array<EditorCommandHandler, 3>& handlers() {
    // This is a function-local static, so it is built on first use, whichever file calls first.
    static std::array<EditorCommandHandler, 3> installed;
    return installed;
}
} // namespace

void setEditorCommandHandler(EditorCommand command, EditorCommandHandler handler) {
    handlers()[size_t(command)] = std::move(handler);
}

void runEditorCommand(RecordEditor& editor, EditorCommand command) {
    // A copy: the window it opens may replace the handlers while it runs.
    const EditorCommandHandler run = handlers()[size_t(command)];
    // If no handler has been installed, the button does nothing.
    if (run)
        run(editor);
}

void RecordEditor::cmdCartellaClick() {
    runEditorCommand(*this, EditorCommand::Cartella);
}

void RecordEditor::cmdWordClick() {
    runEditorCommand(*this, EditorCommand::Word);
}

void RecordEditor::cmdExcelClick() {
    runEditorCommand(*this, EditorCommand::Excel);
}
