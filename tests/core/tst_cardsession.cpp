// The card session without a window: which card is shown, the moves to the first, previous, next and
// last card, Save as an add or an overwrite, the question when another workstation changed the shown
// card meanwhile (also a card added in this same session), and a save given up while another
// workstation holds the archive, which writes nothing.
#include "core/cardsession.h"
#include "core/recordfile.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kSize = 16; // a small card keeps the archives readable
constexpr FieldSpec kFields[] = {{"Nome", "txtNome", 0, kSize, false}};
constexpr CardLayout kLayout{"TSchedaProva", kFields, kSize};

QByteArray card(char fill) {
    return QByteArray(kSize, fill);
}

// An archive of cards 'a', 'b', 'c', ... (`count` of them).
QByteArray archiveOf(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += card(char('a' + i));
    return bytes;
}

// Another workstation saving card `number` over, as its own program would.
void saveElsewhere(const QString& path, qint64 number, const QByteArray& bytes) {
    RecordFile other;
    QString error;
    QVERIFY2(other.open(path, kSize, OpenMode::CreateMissing, &error), qPrintable(error));
    QVERIFY2(other.seek(number - 1, &error) && other.write(bytes, &error), qPrintable(error));
}

} // namespace

class TestCardSession : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Prova.pro"));
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral(".storia"));
    }

    void moves_data() {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("from"); // the shown number; 0 a new card
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("to"); // the shown number afterwards
        using M = CardSession::Move;
        using O = CardSession::Moved;
        const auto row = [](const char* name, int cards, int from, M move, O outcome, int to) {
            QTest::newRow(name) << cards << from << int(move) << int(outcome) << to;
        };
        row("first from new", 3, 0, M::First, O::Shown, 1);
        row("first from last", 3, 3, M::First, O::Shown, 1);
        row("last from new", 3, 0, M::Last, O::Shown, 3);
        row("last from first", 3, 1, M::Last, O::Shown, 3);
        row("next from new starts at first", 3, 0, M::Next, O::Shown, 1);
        row("next from first", 3, 1, M::Next, O::Shown, 2);
        row("next from middle", 3, 2, M::Next, O::Shown, 3);
        row("next on last stays", 3, 3, M::Next, O::Stayed, 3);
        row("previous from new starts at first", 3, 0, M::Previous, O::Shown, 1);
        row("previous from last", 3, 3, M::Previous, O::Shown, 2);
        row("previous from second", 3, 2, M::Previous, O::Shown, 1);
        row("previous on first stays", 3, 1, M::Previous, O::Stayed, 1);
        row("previous on first of an emptied archive stays", 0, 1, M::Previous, O::Stayed, 1);
        row("first in empty", 0, 0, M::First, O::Empty, 0);
        row("last in empty", 0, 0, M::Last, O::Empty, 0);
        row("previous in empty", 0, 0, M::Previous, O::Empty, 0);
        row("next in empty", 0, 0, M::Next, O::Empty, 0);
        row("next forgets a number the emptied archive lost", 0, 2, M::Next, O::Empty, 0);
        row("last keeps the number in an emptied archive", 0, 2, M::Last, O::Empty, 2);
    }
    void moves() {
        QFETCH(int, cards);
        QFETCH(int, from);
        QFETCH(int, move);
        QFETCH(int, outcome);
        QFETCH(int, to);
        QVERIFY(writeFile(m_path, archiveOf(cards)));
        CardSession session(m_path, kLayout);
        if (from > 0)
            session.show(card(char('a' + from - 1)), from);
        CardSession::Moved moved = CardSession::Moved::Empty;
        QString error;
        QVERIFY2(session.move(CardSession::Move(move), &moved, &error), qPrintable(error));
        QCOMPARE(int(moved), outcome);
        QCOMPARE(session.number(), to);
        if (moved == CardSession::Moved::Shown)
            QCOMPARE(session.shownCard(), card(char('a' + to - 1)));
    }

    // A shown number the archive no longer holds (cards taken off elsewhere) is a failure of the
    // moves that start from it, and of a save over it; nothing is written.
    void numberNamesNoCard() {
        QVERIFY(writeFile(m_path, archiveOf(2)));
        for (auto move : {CardSession::Move::Next, CardSession::Move::Previous}) {
            CardSession session(m_path, kLayout);
            session.show(card('z'), 5);
            CardSession::Moved moved;
            QString error;
            QVERIFY(!session.move(move, &moved, &error));
            QVERIFY(error.contains(m_path));
            QCOMPARE(session.number(), 5);
        }
        CardSession session(m_path, kLayout);
        session.show(card('z'), 3);
        CardSession::Saved saved;
        QString error;
        QVERIFY(!session.save(card('x'), {}, &saved, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(m_path), archiveOf(2));
        QCOMPARE(session.number(), 3);
    }

    // A new card is added at the end and becomes the shown one; the next save overwrites it; a new
    // card after clear() is added again.
    void saveAddsThenOverwrites() {
        QVERIFY(writeFile(m_path, archiveOf(2)));
        CardSession session(m_path, kLayout);
        CardSession::Saved saved;
        QString error;
        QVERIFY2(session.save(card('x'), {}, &saved, &error), qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::Added);
        QCOMPARE(session.number(), 3);
        QCOMPARE(session.shownCard(), card('x'));
        QVERIFY2(session.save(card('y'), {}, &saved, &error), qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::Overwritten);
        QCOMPARE(session.number(), 3);
        QCOMPARE(session.shownCard(), card('y'));
        QCOMPARE(readFile(m_path), archiveOf(2) + card('y'));
        session.clear();
        QVERIFY2(session.save(card('w'), {}, &saved, &error), qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::Added);
        QCOMPARE(session.number(), 4);
        QCOMPARE(readFile(m_path), archiveOf(2) + card('y') + card('w'));
    }

    // Another workstation changed the shown card after it was shown: the save asks first. No keeps the
    // other workstation's card; Yes saves over it. A card added in this same session is checked the
    // same way, and an unchanged card is saved without a question.
    void changedElsewhere_data() {
        QTest::addColumn<bool>("addedHere");
        QTest::addColumn<bool>("answer");
        QTest::newRow("shown card, No") << false << false;
        QTest::newRow("shown card, Yes") << false << true;
        QTest::newRow("card added in this session, No") << true << false;
        QTest::newRow("card added in this session, Yes") << true << true;
    }
    void changedElsewhere() {
        QFETCH(bool, addedHere);
        QFETCH(bool, answer);
        QVERIFY(writeFile(m_path, archiveOf(2)));
        CardSession session(m_path, kLayout);
        CardSession::Saved saved;
        QString error;
        qint64 number = 2;
        if (addedHere) {
            QVERIFY2(session.save(card('x'), {}, &saved, &error), qPrintable(error));
            number = session.number();
            QCOMPARE(number, 3);
        } else {
            CardSession::Moved moved;
            QVERIFY(session.move(CardSession::Move::Last, &moved, &error));
        }
        int asked = 0;
        CardSession::Questions questions;
        questions.overwriteChanged = [&] {
            ++asked;
            return answer;
        };
        if (!addedHere) { // unchanged: no question
            QVERIFY2(session.save(card('b'), questions, &saved, &error), qPrintable(error));
            QCOMPARE(asked, 0);
            QCOMPARE(saved, CardSession::Saved::Overwritten);
        }

        saveElsewhere(m_path, number, card('o'));
        const QByteArray before = readFile(m_path);
        QVERIFY2(session.save(card('m'), questions, &saved, &error), qPrintable(error));
        QCOMPARE(asked, 1);
        QCOMPARE(session.number(), number);
        if (answer) {
            QCOMPARE(saved, CardSession::Saved::Overwritten);
            QCOMPARE(readFile(m_path).mid((number - 1) * kSize, kSize), card('m'));
            QCOMPARE(session.shownCard(), card('m'));
        } else {
            QCOMPARE(saved, CardSession::Saved::Declined);
            QCOMPARE(readFile(m_path), before);
        }
    }

    // While another workstation holds the archive the save waits and asks whether to go on waiting;
    // giving up writes nothing, for an add as for an overwrite, and the session shows what it showed.
    void giveUpWritesNothing_data() {
        QTest::addColumn<int>("shown");
        QTest::newRow("new card") << 0;
        QTest::newRow("shown card") << 2;
    }
    void giveUpWritesNothing() {
        QFETCH(int, shown);
        QVERIFY(writeFile(m_path, archiveOf(2)));
        CardSession session(m_path, kLayout);
        if (shown > 0)
            session.show(card('b'), shown);
        RecordFile other;
        QString error;
        QVERIFY(other.open(m_path, kSize, OpenMode::CreateMissing, &error));
        RecordFile::Lock held(other, &error);
        QVERIFY(held.held());
        int asked = 0;
        CardSession::Questions questions;
        questions.keepWaiting = [&] { return ++asked < 3; };
        questions.overwriteChanged = [] { return true; };
        CardSession::Saved saved;
        QVERIFY2(session.save(card('x'), questions, &saved, &error), qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::GaveUp);
        QCOMPARE(asked, 3);
        QCOMPARE(readFile(m_path), archiveOf(2));
        QVERIFY(!QFile::exists(m_path + QStringLiteral(".storia")));
        QCOMPARE(session.number(), shown);
        QCOMPARE(session.shownCard(), shown > 0 ? card('b') : QByteArray());
    }

    // A save over the shown card goes through the card journal: its old and new bytes are kept beside
    // the archive.
    void overwriteIsJournaled() {
        QVERIFY(writeFile(m_path, archiveOf(2)));
        CardSession session(m_path, kLayout);
        session.show(card('a'), 1);
        CardSession::Saved saved;
        QString error;
        QVERIFY2(session.save(card('n'), {}, &saved, &error), qPrintable(error));
        const QByteArray journal = readFile(m_path + QStringLiteral(".storia"));
        QVERIFY(journal.contains(card('a') + card('n')));
    }
};

QTEST_GUILESS_MAIN(TestCardSession)
#include "tst_cardsession.moc"
