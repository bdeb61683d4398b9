#pragma once
// Installs the editors' document commands: the workbook export, the RTF sheet and the folder command.

void installDocumentWindows();

// Each family installs its own commands.
void installExportCommands();
void installAttachmentCommands();
