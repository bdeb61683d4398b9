#pragma once
// Every message box of the program goes through here, so tests can script the answer and read the text.

#include <QString>

class QWidget;

enum class MessageKind { Information, Warning, Error, Confirmation, Plain };
enum class Answer { Ok, Cancel, Yes, No };

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual Answer show(QWidget* parent, MessageKind kind, const QString& text) = 0;
};

// Installs a replacement (tests); nullptr restores the real message boxes.
void setMessageSeam(MessageSeam* seam);

// Information, warning and error boxes carry OK and Cancel; confirmation boxes Yes and No;
// plain boxes one OK and no icon.
Answer showMessage(QWidget* parent, MessageKind kind, const QString& text);

// The title a box of this kind carries.
QString messageTitle(MessageKind kind);

// The notice of every command that cannot read or write an archive (its line breaks are LF CR LF CR).
QString archiveAccessFailure();
