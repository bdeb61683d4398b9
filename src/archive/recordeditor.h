#pragma once
// The editor family: a form of text boxes and memos that shows one card of an archive, a position
// label with the card's number, and the commands New, Save, First, Previous, Next and Last. The three
// editors differ only in the design table they pass in and in a few field commands of their own.

#include "core/cardlayout.h"
#include "core/cardsession.h"
#include "shell/workwindow.h"

#include <QByteArray>
#include <QString>

#include <span>

class CommandKeys;
class HoverHints;
class QFrame;
class QLabel;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;

// A visible field of an editor, in tab order.
struct EditorField {
    const char* control; // "txtAutore"
    const char* caption; // the caption label above the box, "Nome autore:"
    int x, y, width, height;
    bool memo; // multi-line, word-wrapped, any length typed
    bool centred = false;
};

struct EditorDesign {
    const char* objectName; // "TfrmAutori"
    const char* caption;    // the window title
    const CardLayout* layout;
    std::span<const EditorField> fields; // the first one must not be empty on save
    const char* firstFieldWarning;
    const char* cartellaHint;    // the folder command means an author's folder or the attachments
    const char* cartellaName;    // and is called so by a screen reader
    const char* cartellaPicture; // resource of that command's picture
    int esciX;                   // the exit command's left edge
    bool webAddress;             // txtSito starts as "https://" on a new card
};

// The warning of a memo that took in only part of a paste: the field's caption (without its colon)
// and the bytes it holds.
QString memoCutWarning(const QString& field, int limit);

class RecordEditor : public WorkWindow {
    Q_OBJECT
public:
    RecordEditor(const EditorDesign& design, QWidget* parent);

    const CardLayout& layout() const { return *m_design.layout; }
    // The archive file the commands work on.
    virtual QString archivePath() const = 0;

    // Shows a card read elsewhere (a search window's recall) with its 1-based number.
    void showCard(const QByteArray& card, qint64 number);
    // The card as the form stands (text boxes, memos and hidden attachment labels).
    QByteArray cardFromForm() const;
    // Writes one control of the card (an import of a name, the attachment slots).
    void setFieldText(const QString& control, const QString& text);
    QString fieldValue(const QString& control) const;
    // The position label: empty for a new card, otherwise the card's number.
    QString positionText() const;

    static const QString kEmptyArchive;
    static const QString kArchiveFailure;
    static const QString kCardAdded;
    static const QString kCardOverwritten;
    static const QString kReady;
    static const QString kChangedElsewhere;
    static const QString kWaitingForLock;
    static const QString kSaveAbandoned;
    static const QString kNoVersionsNewCard;
    static const QString kNoVersions;
    static const QString kVersionRestored;
    static const QString kSaveWithoutLocks;
    // The question before a new card is added that another card of the archive already names the same
    // way: an article's title, date and source, an author's or a source's name.
    static QString duplicateQuestion(const CardLayout& layout, qint64 twin);

public slots:
    void AzzeraScheda();
    void cmdNuovoClick();
    void cmdSalvaClick();
    void cmdPrimoClick();
    void cmdIndietroClick();
    void cmdAvantiClick();
    void cmdUltimoClick();
    void cmdEsciClick();
    // Opens "Versioni precedenti della scheda" on the card shown (versionswindow.h); Ctrl+H.
    void cmdVersioniClick();
    // Commands whose windows belong to other parts of the program: the editors call the handlers
    // start-up installs (editorcommands.h, searchopening.h, shell/help.h).
    virtual void cmdTrovaClick() {}
    void cmdCartellaClick();
    void cmdWordClick();
    void cmdExcelClick();
    virtual void cmdGuidaClick() {}

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;

    QLineEdit* lineEdit(const char* control) const;
    // A small picture acting as a button beside a field (22 x 22), with its hover hint.
    QWidget* addFieldButton(const char* control, const char* picture, int x, int y, const QString& hint);
    // A hidden label on the panel.
    QLabel* addHiddenLabel(const char* control);

private:
    class LockWait;
    void navigate(CardSession::Move move);
    void buildFrame();
    void buildFields();
    void buildToolStrip();
    void arrangeTabOrder();
    void setPosition(qint64 number);
    // The session on the archive the editor works on now.
    CardSession& session();
    void buildLockWait();
    QWidget* control(const char* name) const;
    QWidget* firstField() const;

    const EditorDesign& m_design;
    QLabel* m_panInfo = nullptr;
    QLabel* m_posizione = nullptr;
    HoverHints* m_hints = nullptr;
    CommandKeys* m_keys = nullptr; // Ctrl+S and the other command keys
    // The line shown while a save waits for another workstation to release the archive.
    QFrame* m_attesa = nullptr;
    QLabel* m_lblAttesa = nullptr;
    QPushButton* m_cmdAnnullaAttesa = nullptr;
    LockWait* m_lockWait = nullptr; // while a save waits for the lock
    // Which card is shown, and what Save and the moves do with it.
    CardSession m_session;
};
