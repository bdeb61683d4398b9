#include "help.h"

// Placeholder until the help window exists.
void showHelp(QWidget*, HelpTopic) {}
