/*
 * showMessage sends each box through the installed MessageSeam if there is one. Otherwise it
 * builds a RealMessages on the spot, which shows a modal QMessageBox with buttons chosen by the
 * kind and maps the clicked button back to an Answer. The seam pointer is a function-local static
 * shared by setMessageSeam and showMessage; nothing here deletes it, so whoever installs a seam
 * must clear it before destroying it.
 */
#include "messages.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

class RealMessages final : public MessageSeam {
public:
    Answer show(QWidget* parent, MessageKind kind, const QString& text) override {
        QMessageBox box(parent);
        box.setWindowTitle(messageTitle(kind));
        box.setText(text);
        // Plain text, so any markup-like characters in a message appear literally.
        box.setTextFormat(Qt::PlainText);
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* yes = nullptr;
        QPushButton* no = nullptr;
        switch (kind) {
        case MessageKind::Information:
        case MessageKind::Warning:
        case MessageKind::Error:
            box.setIcon(kind == MessageKind::Information ? QMessageBox::Information
                        : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                         : QMessageBox::Critical);
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
            box.setDefaultButton(ok);
            break;
        case MessageKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            // Escape counts as No; the other kinds set no escape button of their own.
            box.setEscapeButton(no);
            break;
        case MessageKind::Plain:
            box.setIcon(QMessageBox::NoIcon);
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setDefaultButton(ok);
            break;
        }
        box.exec();
        // clickedButton may be null when the box closes without a button being recorded.
        const auto* clicked = box.clickedButton();
        if (clicked && clicked == no)
            return Answer::No;
        if (clicked && clicked == yes)
            return Answer::Yes;
        if (clicked && clicked == cancel)
            return Answer::Cancel;
        // A confirmation closed without any button counts as No. Every other unmatched close,
        // including OK, gives Ok; for example, Annulla on a warning returns Cancel.
        if (kind == MessageKind::Confirmation)
            return clicked ? Answer::Yes : Answer::No;
        return Answer::Ok;
    }
};

// A function-local static starts as nullptr on first use, whatever the order in which globals are
// initialised.
MessageSeam*& currentSeam() {
    static MessageSeam* seam = nullptr;
    return seam;
}

} // namespace

void setMessageSeam(MessageSeam* seam) {
    currentSeam() = seam;
}

Answer showMessage(QWidget* parent, MessageKind kind, const QString& text) {
    if (MessageSeam* seam = currentSeam())
        return seam->show(parent, kind, text);
    RealMessages real;
    return real.show(parent, kind, text);
}

QString messageTitle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Informazione");
    case MessageKind::Warning:
        return QStringLiteral("Avviso");
    case MessageKind::Error:
        return QStringLiteral("Errore");
    case MessageKind::Confirmation:
        return QStringLiteral("Conferma");
    case MessageKind::Plain:
        break;
    }
    // Plain boxes carry the program's name as their title.
    return QStringLiteral("Foliarium");
}

QString archiveAccessFailure() {
    // The warning and the advice are separated by two LF CR pairs.
    return QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                          "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del "
                          "programma.");
}
