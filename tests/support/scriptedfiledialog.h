#pragma once
// The file dialog answered from a script: each opening takes the next answer (a path, or an empty
// string for Cancel; Cancel when the script is empty) and is recorded. Installed for its lifetime.

#include "shell/filedialog.h"

#include <QList>
#include <QStringList>

class ScriptedFileDialog : public FileDialogSeam {
public:
    ScriptedFileDialog();
    ~ScriptedFileDialog() override;
    QString chooseFile(QWidget* parent, const FileDialogRequest& request) override;
    void answerNext(const QString& path) { m_script.append(path); }
    void cancelNext() { m_script.append(QString()); }
    const QList<FileDialogRequest>& asked() const { return m_asked; }

private:
    QStringList m_script;
    QList<FileDialogRequest> m_asked;
};
