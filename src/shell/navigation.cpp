#include "navigation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

LongLivedWindows& longLived() {
    static LongLivedWindows windows;
    return windows;
}

void handOver(QWidget* from, QWidget* to) {
    if (to)
        to->show();
    if (from && from != to)
        from->hide();
}

void setProcessFormats() {
    // Italian conventions give "," as the decimal separator; dates are written dd/MM/yyyy
    // by the program's own formatting (formats.h).
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

ProgramEvents& ProgramEvents::instance() {
    static ProgramEvents events;
    return events;
}

void endProgram() {
    const LongLivedWindows& w = longLived();
    for (QWidget* window : {w.password, w.avvio, w.cambiaPassword, w.autori, w.menuServizi, w.bibliografie, w.testate})
        if (window)
            window->hide();
    emit ProgramEvents::instance().ended();
    QCoreApplication::exit(0);
}
