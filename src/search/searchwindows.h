#pragma once
// How the editors open the search windows: a new window owned by the editor, its mode written into
// lblMemory, run modally, destroyed when it closes.

#include "archive/searchopening.h"

class SearchWindow;

// The window an opening asks for, created with its mode set and not yet shown.
SearchWindow* createSearchWindow(QWidget* owner, SearchOpening opening);
// Creates, runs modally and destroys the window of an opening.
void runSearchWindow(QWidget* owner, SearchOpening opening);
// Hands runSearchWindow to the editors (start-up).
void installSearchWindows();
