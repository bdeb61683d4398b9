#pragma once
// The editor commands that open a search window: the authors, sources and articles searches, and the
// imports of an author's or a source's name into an article. The search windows are built on top of
// the editors, so the editors only call the opener that start-up installs here.

#include <functional>

class QWidget;

enum class SearchOpening {
    Autori,        // authors editor, search command: window in mode "autori"
    Testate,       // sources editor, search command: mode "testate"
    Bibliografie,  // articles editor, search command: mode "bibliografie"
    ImportAutore,  // articles editor, author import: authors search in mode "bibliografie"
    ImportTestata, // articles editor, source import: sources search in mode "bibliografie"
};

// Creates the search window owned by `owner`, runs it modally and destroys it.
using SearchOpener = std::function<void(QWidget* owner, SearchOpening opening)>;

// Installs the opener (start-up); an empty function removes it.
void setSearchOpener(SearchOpener opener);
// Runs the installed opener; without one nothing happens.
void openSearch(QWidget* owner, SearchOpening opening);
