#pragma once
// The texts of the help window: a title and paragraphs for each topic.

#include "help.h"

#include <QString>
#include <QStringList>

struct HelpText {
    QString title;
    QStringList paragraphs;
};

HelpText helpText(HelpTopic topic);

// The paragraphs joined by an empty line (CR LF CR LF); nothing before the first or after the last.
QString helpBody(const QStringList& paragraphs);
