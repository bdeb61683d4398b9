#pragma once
// The seven long-lived windows and the hand-over between them: show the target, then hide the source,
// so exactly one of them is visible at a time.

#include <QObject>

class QWidget;

struct LongLivedWindows {
    QWidget* password = nullptr;       // TfrmPassword
    QWidget* avvio = nullptr;          // TfrmAvvio, the main menu
    QWidget* cambiaPassword = nullptr; // TfrmCambiaPassword
    QWidget* autori = nullptr;         // TfrmAutori
    QWidget* menuServizi = nullptr;    // TfrmMenuServizi
    QWidget* bibliografie = nullptr;   // TfrmBibliografie
    QWidget* testate = nullptr;        // TfrmTestate
};

// The windows of the running program (filled by start-up).
LongLivedWindows& longLived();

// Shows `to`, then hides `from`.
void handOver(QWidget* from, QWidget* to);

// Sets the program's formats: short dates as dd/mm/yyyy, "," as the decimal separator.
void setProcessFormats();

// Ends the program: every long-lived window goes away and the event loop returns.
void endProgram();

// Tells who is interested (tests, start-up) that the program is ending.
class ProgramEvents : public QObject {
    Q_OBJECT
public:
    static ProgramEvents& instance();
signals:
    void ended();
};
