#pragma once
// Every file-open dialog of the program goes through here, so tests can answer it with a path and
// read what it asked.

#include <QString>

class QWidget;

struct FileDialogRequest {
    QString title;      // "Selezionare il file da allegare:"
    QString filter;     // one entry, as the user reads it: "Tutti i file (*.*)"
    QString folder;     // where it starts; empty for the desktop's choice
    bool save = false;  // a save dialog ("Salva"): the file may be new, its name proposed below
    QString fileName{}; // save: the name proposed in the dialog
};

class FileDialogSeam {
public:
    virtual ~FileDialogSeam() = default;
    // The chosen file's full path; empty when the user cancelled.
    virtual QString chooseFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

// Installs a replacement (tests); nullptr restores the real dialog.
void setFileDialogSeam(FileDialogSeam* seam);

// Runs the file dialog (open, or save when request.save) modally. An entry whose pattern is "*.*" shows every file,
// also those without an extension, as users of that pattern expect.
QString chooseFile(QWidget* parent, const FileDialogRequest& request);
