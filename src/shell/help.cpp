/*
 * Each window lives on the stack, so it is destroyed as soon as exec returns.
 */
#include "help.h"

#include "helpwindows.h"

void showHelp(QWidget* owner, HelpTopic topic) {
    TfrmGuida window(owner);
    window.setTopic(topic);
    window.exec();
}

void showInfo(QWidget* owner) {
    TfrmInfo window(owner);
    window.exec();
}

void showCredits(QWidget* owner) {
    TfrmSplash window(owner);
    window.exec();
}
