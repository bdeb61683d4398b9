/*
 * Installs the export commands first, then the attachment commands.
 */
#include "documents.h"

void installDocumentWindows() {
    installExportCommands();
    installAttachmentCommands();
}
