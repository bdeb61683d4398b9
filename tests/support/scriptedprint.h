#pragma once
// Replaces the print dialog while it lives: each print either goes into a PDF file (with a page range
// or copies if scripted) or is cancelled. With nothing scripted the dialog is cancelled, so no test
// ever waits on a real dialog.

#include "report/printdialog.h"

#include <QList>
#include <QPrinter>
#include <QString>

class ScriptedPrint {
public:
    struct Answer {
        QString pdf; // empty: cancel
        int fromPage = 0, toPage = 0;
        int copies = 1;
    };
    struct Asked {
        QString docName;
        int pageCount;
        QWidget* parent;
    };

    ScriptedPrint() {
        printdialog::setDialog([this](QPrinter& printer, int pageCount, QWidget* parent) {
            asked.append({printer.docName(), pageCount, parent});
            const Answer a = m_script.isEmpty() ? Answer{} : m_script.takeFirst();
            if (a.pdf.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(a.pdf);
            printer.setCopyCount(a.copies);
            if (a.fromPage > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(a.fromPage, a.toPage);
            }
            return true;
        });
    }
    ~ScriptedPrint() { printdialog::setDialog(nullptr); }
    ScriptedPrint(const ScriptedPrint&) = delete;
    ScriptedPrint& operator=(const ScriptedPrint&) = delete;

    void printInto(const QString& pdf) { m_script.append(Answer{pdf}); }
    void printNext(const Answer& answer) { m_script.append(answer); }
    void cancelNext() { m_script.append(Answer{}); }

    QList<Asked> asked;

private:
    QList<Answer> m_script;
};
