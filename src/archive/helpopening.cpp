// The help commands of the editors and the year selector: each opens the help window on its topic.

#include "autori.h"
#include "bibliografie.h"
#include "menuservizi.h"
#include "shell/help.h"
#include "testate.h"

void TfrmAutori::cmdGuidaClick() {
    showHelp(this, HelpTopic::Autori);
}

void TfrmTestate::cmdGuidaClick() {
    showHelp(this, HelpTopic::Testate);
}

void TfrmBibliografie::cmdGuidaClick() {
    showHelp(this, HelpTopic::Bibliografie);
}

void TfrmMenuServizi::imgGuidaClick() {
    showHelp(this, HelpTopic::Bibliografie);
}
