#include "searchopening.h"

#include "autori.h"
#include "bibliografie.h"
#include "testate.h"

namespace {
SearchOpener& opener() {
    static SearchOpener installed;
    return installed;
}
} // namespace

void setSearchOpener(SearchOpener o) {
    opener() = std::move(o);
}

void openSearch(QWidget* owner, SearchOpening opening) {
    // A copy: the window may end the program, and with it replace the opener, while it runs.
    const SearchOpener run = opener();
    if (run)
        run(owner, opening);
}

// The editors' commands that open a search window.

void TfrmAutori::cmdTrovaClick() {
    openSearch(this, SearchOpening::Autori);
}

void TfrmTestate::cmdTrovaClick() {
    openSearch(this, SearchOpening::Testate);
}

void TfrmBibliografie::cmdTrovaClick() {
    openSearch(this, SearchOpening::Bibliografie);
}

void TfrmBibliografie::impAutoreClick() {
    openSearch(this, SearchOpening::ImportAutore);
}

void TfrmBibliografie::impTestataClick() {
    openSearch(this, SearchOpening::ImportTestata);
}
