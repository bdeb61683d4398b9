#pragma once
// The help window of every work window: one topic each.

class QWidget;

enum class HelpTopic { Avvio, Autori, Testate, Bibliografie, ExpAutori, ExpTestate, ExpBibliografie };

// Opens the help window with the topic, owned by `owner`, modally; returns when it is closed.
void showHelp(QWidget* owner, HelpTopic topic);
