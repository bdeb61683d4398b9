/*
 * Builds the window an opening asks for with its mode set, and runs it modally;
 * installSearchWindows registers runSearchWindow as the opener the editors use.
 */
#include "searchwindows.h"

#include "trovaautori.h"
#include "trovabibliografie.h"
#include "trovatestate.h"

#include <QPointer>

SearchWindow* createSearchWindow(QWidget* owner, SearchOpening opening) {
    SearchWindow* window = nullptr;
    QString mode;
    switch (opening) {
    case SearchOpening::Autori:
        window = new TfrmTrovaAutori(owner);
        mode = QStringLiteral("autori");
        break;
    case SearchOpening::Testate:
        window = new TfrmTrovaTestate(owner);
        mode = QStringLiteral("testate");
        break;
    case SearchOpening::Bibliografie:
        window = new TfrmTrovaBibliografie(owner);
        mode = QStringLiteral("bibliografie");
        break;
    // The two import openings reuse the authors and sources windows in mode "bibliografie", so a
    // chosen card's name goes into the article being edited.
    case SearchOpening::ImportAutore:
        window = new TfrmTrovaAutori(owner);
        mode = QStringLiteral("bibliografie");
        break;
    case SearchOpening::ImportTestata:
        window = new TfrmTrovaTestate(owner);
        mode = QStringLiteral("bibliografie");
        break;
    }
    window->setMode(mode);
    return window;
}

void runSearchWindow(QWidget* owner, SearchOpening opening) {
    // The owner may go away while the window runs (the program ends), taking the window with it.
    QPointer<SearchWindow> window = createSearchWindow(owner, opening);
    window->exec();
    // Deleting a null pointer does nothing, so this step is skipped when the owner has already
    // taken the window with it.
    delete window.data();
}

void installSearchWindows() {
    setSearchOpener(&runSearchWindow);
}
