#include "filedialog.h"

#include <QComboBox>
#include <QFileDialog>

namespace {

FileDialogSeam*& currentSeam() {
    static FileDialogSeam* seam = nullptr;
    return seam;
}

// A pattern "*.*" would hide the files without a dot, which users of that entry expect to see: the
// dialog matches "*" while its entry keeps the label the user reads.
QString matchingFilter(const QString& filter) {
    QString f = filter;
    return f.replace(QLatin1String("*.*"), QLatin1String("*"));
}

QString realChoice(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    // Qt's own dialog, on every desktop: the only one whose entry label can differ from its pattern.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save && !request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    dialog.setNameFilter(matchingFilter(request.filter));
    // The program speaks Italian, also in the dialog's own words.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Cerca in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome file:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo file:"));
    dialog.setLabelText(QFileDialog::Accept, request.save ? QStringLiteral("Salva") : QStringLiteral("Apri"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annulla"));
    if (auto* entries = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); entries && entries->count() == 1)
        entries->setItemText(0, request.filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void setFileDialogSeam(FileDialogSeam* seam) {
    currentSeam() = seam;
}

QString chooseFile(QWidget* parent, const FileDialogRequest& request) {
    if (FileDialogSeam* seam = currentSeam())
        return seam->chooseFile(parent, request);
    return realChoice(parent, request);
}
