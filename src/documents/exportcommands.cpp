#include "documents.h"

// The workbook export and the RTF sheet (Esporta Excel, Scheda RTF).
void installExportCommands() {}
