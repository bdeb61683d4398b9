#pragma once
// The editor commands whose windows are built on top of the editors: the folder command (attachments
// or an author's folder), the RTF sheet and the workbook export. Start-up installs a handler for each;
// the editors only call them.

#include <functional>

class RecordEditor;

enum class EditorCommand { Cartella, Word, Excel };

using EditorCommandHandler = std::function<void(RecordEditor& editor)>;

// Installs the handler of one command; an empty function removes it.
void setEditorCommandHandler(EditorCommand command, EditorCommandHandler handler);
// Runs the installed handler; without one nothing happens.
void runEditorCommand(RecordEditor& editor, EditorCommand command);
