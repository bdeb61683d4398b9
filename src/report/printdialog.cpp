#include "printdialog.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace printdialog {

namespace {
Dialog& installed() {
    static Dialog dialog;
    return dialog;
}
} // namespace

bool systemDialog(QPrinter& printer, int pageCount, QWidget* parent) {
    // QPrinter starts on the system's default printer. Without any printer, printing into a PDF file
    // in the user's home folder is what the dialog proposes.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir::home().filePath(printer.docName() + QStringLiteral(".pdf")));
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, qMax(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

void setDialog(Dialog dialog) {
    installed() = std::move(dialog);
}

bool ask(QPrinter& printer, int pageCount, QWidget* parent) {
    return installed() ? installed()(printer, pageCount, parent) : systemDialog(printer, pageCount, parent);
}

} // namespace printdialog
