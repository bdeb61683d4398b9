#include "documents.h"

// The folder command: attachments of articles and sources, author folders.
void installAttachmentCommands() {}
