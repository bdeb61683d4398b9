#pragma once
// Where and how a report is printed: the system's print dialog for the user, a scripted answer in tests.

#include <functional>

class QPrinter;
class QWidget;

namespace printdialog {

// Fills `printer` (printer or file, copies, page range of 1..pageCount); false when the user cancels.
using Dialog = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;

// The system's dialog, with the default printer chosen, copies and a page range offered. Where the
// system has no printer, the dialog offers Qt's own printing into a PDF file.
bool systemDialog(QPrinter& printer, int pageCount, QWidget* parent);

// Replaces the dialog (tests); nullptr restores the system's.
void setDialog(Dialog dialog);
bool ask(QPrinter& printer, int pageCount, QWidget* parent);

} // namespace printdialog
