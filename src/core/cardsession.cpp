#include "cardsession.h"

#include "duplicates.h"
#include "recordfile.h"

#include <utility>

namespace {

// The shown number must name a card that is in the file; writing or reading past its end is refused.
bool requireCard(qint64 number, const RecordFile& file, QString* error) {
    const qint64 cards = file.count(error);
    if (cards < 0)
        return false;
    if (number < 1 || number > cards) {
        if (error)
            *error = file.path() + QStringLiteral(": the shown card number names no card of the archive");
        return false;
    }
    return true;
}

bool ask(const std::function<bool()>& question) {
    return question && question();
}

} // namespace

CardSession::CardSession(QString archivePath, const CardLayout& layout)
    : m_path(std::move(archivePath)), m_layout(layout) {}

void CardSession::show(const QByteArray& card, qint64 number) {
    m_number = number > 0 ? number : 0;
    m_shown = card;
}

void CardSession::clear() {
    m_number = 0;
    m_shown.clear();
}

bool CardSession::move(Move move, Moved* outcome, QString* error) {
    *outcome = Moved::Stayed;
    RecordFile file;
    if (!file.open(m_path, m_layout.size, OpenMode::CreateMissing, error))
        return false;
    const qint64 count = file.count(error);
    if (count < 0)
        return false;
    if (move == Move::Previous && m_number == 1)
        return true; // already on the first card
    if (count == 0) {
        *outcome = Moved::Empty;
        if (move == Move::Next)
            clear();
        return true;
    }
    qint64 index = 0;
    switch (move) {
    case Move::First:
        index = 0;
        break;
    case Move::Last:
        index = count - 1;
        break;
    case Move::Next:
    case Move::Previous:
        // A new card (number 0): both start from the first card.
        if (m_number != 0 && !requireCard(m_number, file, error))
            return false;
        if (move == Move::Next && m_number >= count)
            return true; // already on the last card
        index = move == Move::Next ? m_number : (m_number > 0 ? m_number - 2 : 0);
        break;
    }
    QByteArray card;
    if (!file.seek(index, error) || !file.read(card, error))
        return false;
    show(card, file.position());
    *outcome = Moved::Shown;
    return true;
}

bool CardSession::save(const QByteArray& card, const Questions& questions, Saved* outcome, QString* error) {
    *outcome = Saved::Declined;
    if (card.size() != m_layout.size) {
        if (error)
            *error = m_path + QStringLiteral(": card of the wrong size");
        return false;
    }
    if (m_number > 0) {
        switch (overwrite(card, questions, error)) {
        case Over::Failed:
            return false;
        case Over::Declined:
            return true; // the user keeps the other workstation's card
        case Over::GaveUp:
            *outcome = Saved::GaveUp;
            return true;
        case Over::Written:
            break;
        }
        m_shown = card;
        *outcome = Saved::Overwritten;
        return true;
    }
    // The same card entered twice is noticed before anything is written; the question is asked with the
    // archive free for the other workstations.
    qint64 twin = 0;
    if (!duplicates::findTwin(m_path, m_layout, card, &twin, OpenMode::CreateMissing, error))
        return false;
    if (twin > 0 && !(questions.addDuplicate && questions.addDuplicate(twin)))
        return true; // Declined
    // Added under the file's lock, so two programs saving at once never share a number.
    RecordFile file;
    if (!file.open(m_path, m_layout.size, OpenMode::CreateMissing, error))
        return false;
    const auto keepWaiting = [&questions] { return ask(questions.keepWaiting); };
    qint64 added = file.append(card, keepWaiting, error);
    if (added < 0 && file.lockRefused()) {
        switch (afterRefusal(questions)) {
        case Refused::Failed:
            return false;
        case Refused::Declined:
            return true;
        case Refused::Retry:
            added = file.append(card, keepWaiting, error);
            break;
        }
    }
    if (added < 0)
        return false;
    if (added == 0) {
        *outcome = Saved::GaveUp;
        return true;
    }
    // The added card is the shown one: a later save over it notices another workstation's change too.
    show(card, added);
    *outcome = Saved::Added;
    return true;
}

// Overwrites the shown card, read again under the file's lock first. When another workstation has
// changed it since it was shown, the user is asked; the file is closed while the question is open,
// so the other workstations are not kept waiting.
CardSession::Over CardSession::overwrite(const QByteArray& card, const Questions& questions, QString* error) {
    const auto keepWaiting = [&questions] { return ask(questions.keepWaiting); };
    bool confirmed = false;
    for (;;) {
        {
            RecordFile file;
            if (!file.open(m_path, m_layout.size, OpenMode::CreateMissing, error))
                return Over::Failed;
            RecordFile::Lock lock(file, keepWaiting, error);
            if (lock.gaveUp())
                return Over::GaveUp;
            if (!lock.held() && file.lockRefused()) {
                file.close();
                switch (afterRefusal(questions)) {
                case Refused::Failed:
                    return Over::Failed;
                case Refused::Declined:
                    return Over::Declined;
                case Refused::Retry:
                    continue;
                }
            }
            QByteArray onDisk;
            if (!lock.held() || !requireCard(m_number, file, error) || !file.seek(m_number - 1, error) ||
                !file.read(onDisk, error))
                return Over::Failed;
            if (confirmed || m_shown.isEmpty() || onDisk == m_shown)
                return file.seek(m_number - 1, error) && file.write(card, error) ? Over::Written : Over::Failed;
        }
        if (!ask(questions.overwriteChanged))
            return Over::Declined;
        confirmed = true;
    }
}

// The file system refused the archive's lock as such: the user is asked, once per run of the program,
// whether to save without it. Yes retries (the lock now counts as held), No writes nothing; once the
// user said No, every later save fails as any archive that cannot be written.
CardSession::Refused CardSession::afterRefusal(const Questions& questions) {
    if (recordlocks::unlockedChoice() != recordlocks::Unlocked::NotAsked)
        return Refused::Failed;
    const bool yes = ask(questions.saveUnlocked);
    recordlocks::setUnlockedChoice(yes ? recordlocks::Unlocked::Yes : recordlocks::Unlocked::No);
    return yes ? Refused::Retry : Refused::Declined;
}
