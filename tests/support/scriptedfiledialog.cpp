/*
 * Records each file-dialog request and answers with the next scripted path, or empty when none is
 * left; installed as the seam while it lives.
 */
#include "scriptedfiledialog.h"

ScriptedFileDialog::ScriptedFileDialog() {
    setFileDialogSeam(this);
}

ScriptedFileDialog::~ScriptedFileDialog() {
    setFileDialogSeam(nullptr);
}

QString ScriptedFileDialog::chooseFile(QWidget*, const FileDialogRequest& request) {
    m_asked.append(request);
    return m_script.isEmpty() ? QString() : m_script.takeFirst();
}
