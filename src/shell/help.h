#pragma once
// The help window of every work window (one topic each), and the information and credits windows of
// the main menu. Each is created anew, owned by the window that opens it, shown modally and destroyed
// when closed.

class QWidget;

enum class HelpTopic { Avvio, Autori, Testate, Bibliografie, ExpAutori, ExpTestate, ExpBibliografie };

// Opens the help window with the topic, owned by `owner`, modally; returns when it is closed.
void showHelp(QWidget* owner, HelpTopic topic);
// The information window (the maker's e-mail address) and the credits window (the maker's site).
void showInfo(QWidget* owner);
void showCredits(QWidget* owner);
