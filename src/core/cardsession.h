#pragma once
// The card an editor shows and what its commands do with it, without the window: the shown card's
// number and its bytes as they were in the archive when shown or saved, Save as an add or an
// overwrite, the check that another workstation changed the card meanwhile, and the moves to the
// first, previous, next and last card. The window moves text between its controls and a session, and
// answers the session's questions through its message seam.

#include "cardlayout.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CardSession {
public:
    CardSession(QString archivePath, const CardLayout& layout);

    const QString& archivePath() const { return m_path; }
    // The articles' editor follows the chosen year: its archive changes while the session lives.
    void setArchivePath(const QString& path) { m_path = path; }
    const CardLayout& layout() const { return m_layout; }

    // The shown card's 1-based number; 0 for a new card (nothing shown from the archive).
    qint64 number() const { return m_number; }
    // The bytes of the shown card as they were in the archive when shown or saved (empty for a new
    // card): a save compares them with the archive to notice a change made by another workstation.
    const QByteArray& shownCard() const { return m_shown; }

    // A card read elsewhere (a search window's recall) is now the shown one.
    void show(const QByteArray& card, qint64 number);
    // A new card: the next save adds it.
    void clear();

    enum class Move { First, Previous, Next, Last };
    enum class Moved {
        Shown,  // another card is shown: number() and shownCard() name it
        Stayed, // already on the first or the last card: nothing changes
        Empty,  // the archive holds no card (Next forgets the number the archive no longer holds)
    };
    // False when the archive cannot be read, or the shown number names no card of it.
    bool move(Move move, Moved* outcome, QString* error = nullptr);

    // What a save may ask; a question without an answer counts as No (keepWaiting: stop waiting).
    struct Questions {
        // Asked about every 50 ms while another workstation holds the archive's lock.
        std::function<bool()> keepWaiting;
        // The card was changed by another workstation since it was shown: save over it anyway?
        std::function<bool()> overwriteChanged;
        // A new card has the key of card `twin` already in the archive (duplicates.h): add it anyway?
        std::function<bool(qint64 twin)> addDuplicate;
        // The file system refuses record locks: save without protection against simultaneous saves,
        // for the rest of this run of the program? Asked once per run (recordfile.h, recordlocks).
        std::function<bool()> saveUnlocked;
    };
    enum class Saved {
        Added,       // a new card went to the end of the archive: number() is its number
        Overwritten, // the shown card was saved over
        Declined,    // the user said No to a question: nothing was written
        GaveUp,      // the user stopped waiting for the lock: nothing was written
    };
    // Saves `card` (the form as it stands): added when the session shows a new card, otherwise over the
    // shown card. A new card that another card of the archive already names the same way is added only
    // when the user says so. False with the cause when the archive fails; nothing is then written and the
    // session still shows what it showed.
    bool save(const QByteArray& card, const Questions& questions, Saved* outcome, QString* error = nullptr);

private:
    enum class Over { Written, Declined, GaveUp, Failed };
    enum class Refused { Retry, Declined, Failed };
    static Refused afterRefusal(const Questions& questions);
    Over overwrite(const QByteArray& card, const Questions& questions, QString* error);

    QString m_path;
    const CardLayout& m_layout;
    qint64 m_number = 0;
    QByteArray m_shown;
};
