// The same card entered twice: the key of each archive (an article's title, date and source; an
// author's and a source's name) read trimmed and folded as the extended search folds it, the first twin
// of a new card, the groups of an archive in one scan, and the question a card session asks before it
// adds a twin.
#include "core/cardsession.h"
#include "core/duplicates.h"
#include "support/cards.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using testcards::rawCard;

namespace {

const CardLayout* layoutNamed(const QString& name) {
    return name == QLatin1String("articoli") ? &kArticolo : name == QLatin1String("autori") ? &kAutore : &kTestata;
}

// A card whose key fields hold the given bytes (one for authors and sources, three for articles), with
// `other` in a field outside the key.
QByteArray keyCard(const CardLayout& layout, const QList<QByteArray>& key, const QByteArray& other = "x") {
    testcards::RawFieldList fields;
    const QList<const FieldSpec*> keyFields = duplicates::keyFields(layout);
    for (qsizetype i = 0; i < keyFields.size() && i < key.size(); ++i)
        fields.append({QString::fromLatin1(keyFields[i]->name), key[i]});
    // A field outside the key: never part of the comparison.
    for (const FieldSpec& f : layout.fields)
        if (!keyFields.contains(&f) && !f.memo) {
            fields.append({QString::fromLatin1(f.name), other});
            break;
        }
    return rawCard(layout, fields);
}

} // namespace

class TestDuplicates : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    // The key fields of the three archives.
    void keyFields_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("articoli") << "articoli" << QStringList{"Titolo", "DataPub", "Testata"};
        QTest::newRow("autori") << "autori" << QStringList{"Autore"};
        QTest::newRow("testate") << "testate" << QStringList{"Testata"};
    }
    void keyFields() {
        QFETCH(QString, archive);
        QFETCH(QStringList, fields);
        QStringList names;
        for (const FieldSpec* f : duplicates::keyFields(*layoutNamed(archive)))
            names << QString::fromLatin1(f->name);
        QCOMPARE(names, fields);
    }

    // Two cards are the same when every key field reads the same trimmed and folded; any other field
    // does not count. Windows-1252 bytes: \xE0 à, \xC0 À, \x92 ’, \xA0 no-break space, \x93 \x94 “ ”.
    void sameKey_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QList<QByteArray>>("one");
        QTest::addColumn<QList<QByteArray>>("other");
        QTest::addColumn<bool>("same");
        using L = QList<QByteArray>;
        QTest::newRow("articles, as typed")
            << "articoli" << L{"Titolo", "1/2/2024", "Corriere"} << L{"Titolo", "1/2/2024", "Corriere"} << true;
        QTest::newRow("articles, case and accents") << "articoli" << L{"Citt\xE0 e l'ora", "1/2/2024", "CORRIERE"}
                                                    << L{"CITT\xC0 E L\x92ORA", "1/2/2024", "corriere"} << true;
        QTest::newRow("articles, blanks at the ends") << "articoli" << L{"  Titolo\xA0", "1/2/2024 ", "\tCorriere"}
                                                      << L{"Titolo", "1/2/2024", "Corriere"} << true;
        QTest::newRow("articles, quotes")
            << "articoli" << L{"\x93Titolo\x94", "1/2/2024", "C"} << L{"\"titolo\"", "1/2/2024", "C"} << true;
        QTest::newRow("articles, blank inside counts")
            << "articoli" << L{"Tito lo", "1/2/2024", "C"} << L{"Titolo", "1/2/2024", "C"} << false;
        QTest::newRow("articles, other title")
            << "articoli" << L{"Titolo", "1/2/2024", "C"} << L{"Titolo 2", "1/2/2024", "C"} << false;
        QTest::newRow("articles, other date")
            << "articoli" << L{"Titolo", "1/2/2024", "C"} << L{"Titolo", "2/2/2024", "C"} << false;
        QTest::newRow("articles, other source")
            << "articoli" << L{"Titolo", "1/2/2024", "C"} << L{"Titolo", "1/2/2024", "D"} << false;
        QTest::newRow("articles, fields do not run together")
            << "articoli" << L{"Titolo1", "/2/2024", "C"} << L{"Titolo", "1/2/2024", "C"} << false;
        QTest::newRow("authors, same name") << "autori" << L{"Dante Alighieri"} << L{" dante alighieri"} << true;
        QTest::newRow("authors, other name") << "autori" << L{"Dante"} << L{"Petrarca"} << false;
        QTest::newRow("sources, same name") << "testate" << L{"La Stampa"} << L{"LA STAMPA "} << true;
        QTest::newRow("sources, other name") << "testate" << L{"La Stampa"} << L{"Il Giorno"} << false;
    }
    void sameKey() {
        QFETCH(QString, archive);
        QFETCH(QList<QByteArray>, one);
        QFETCH(QList<QByteArray>, other);
        QFETCH(bool, same);
        const CardLayout& layout = *layoutNamed(archive);
        const QByteArray a = duplicates::key(keyCard(layout, one, "uno").constData(), layout);
        const QByteArray b = duplicates::key(keyCard(layout, other, "due").constData(), layout);
        QVERIFY(!a.isEmpty());
        QCOMPARE(a == b, same);
    }

    // A card whose key fields are all blank is nobody's duplicate.
    void blankKey() {
        for (const CardLayout* layout : {&kArticolo, &kAutore, &kTestata}) {
            const QByteArray card = keyCard(*layout, {" ", "\xA0", ""});
            QVERIFY(duplicates::key(card.constData(), *layout).isEmpty());
        }
    }

    // The first twin of a new card, over the three archives; 0 when there is none.
    void findTwin_data() {
        QTest::addColumn<QString>("archive");
        QTest::newRow("articoli") << "articoli";
        QTest::newRow("autori") << "autori";
        QTest::newRow("testate") << "testate";
    }
    void findTwin() {
        QFETCH(QString, archive);
        const CardLayout& layout = *layoutNamed(archive);
        const QString path = m_dir.filePath(archive + QStringLiteral(".twin"));
        QVERIFY(writeFile(path, keyCard(layout, {"Uno", "1", "A"}) + keyCard(layout, {"Due", "1", "A"}) +
                                    keyCard(layout, {"due ", "1", "a"}) + keyCard(layout, {"Tre", "1", "A"})));
        qint64 twin = -1;
        QString error;
        QVERIFY2(duplicates::findTwin(path, layout, keyCard(layout, {"DUE", "1", "A"}, "nuovo"), &twin,
                                      OpenMode::ReadExisting, &error),
                 qPrintable(error));
        QCOMPARE(twin, 2);
        QVERIFY(duplicates::findTwin(path, layout, keyCard(layout, {"Quattro", "1", "A"}), &twin,
                                     OpenMode::ReadExisting, &error));
        QCOMPARE(twin, 0);
        QVERIFY(!duplicates::findTwin(m_dir.filePath(QStringLiteral("manca")), layout, keyCard(layout, {"Uno"}), &twin,
                                      OpenMode::ReadExisting, &error));
        QVERIFY(error.contains(QStringLiteral("manca")));
    }

    // The groups of an archive: two or more cards with one key, each group ascending, in the order of
    // its first card; a single card and blank cards make no group.
    void findGroups() {
        const QString path = m_dir.filePath(QStringLiteral("groups.pro"));
        const CardLayout& layout = kAutore;
        QVERIFY(writeFile(path, keyCard(layout, {"Berto"}) + keyCard(layout, {"Anna"}) + keyCard(layout, {" "}) +
                                    keyCard(layout, {"anna"}) + keyCard(layout, {"Carlo"}) +
                                    keyCard(layout, {"BERTO"}) + keyCard(layout, {""}) + keyCard(layout, {"Anna "})));
        QList<QList<qint64>> groups;
        QString error;
        QVERIFY2(duplicates::findGroups(path, layout, &groups, OpenMode::ReadExisting, &error), qPrintable(error));
        QCOMPARE(groups, (QList<QList<qint64>>{{1, 6}, {2, 4, 8}}));
    }

    // A card session asks before it adds a twin, naming the first one: No writes nothing, Yes adds.
    // A card saved over is never asked about.
    void sessionAsks_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("answer");
        for (const char* archive : {"articoli", "autori", "testate"}) {
            QTest::addRow("%s, No", archive) << archive << false;
            QTest::addRow("%s, Yes", archive) << archive << true;
        }
    }
    void sessionAsks() {
        QFETCH(QString, archive);
        QFETCH(bool, answer);
        const CardLayout& layout = *layoutNamed(archive);
        const QString path = m_dir.filePath(archive + QStringLiteral(".session"));
        const QByteArray before = keyCard(layout, {"Uno", "1", "A"}) + keyCard(layout, {"Due", "1", "A"});
        QVERIFY(writeFile(path, before));
        CardSession session(path, layout);
        QList<qint64> asked;
        CardSession::Questions questions;
        questions.addDuplicate = [&](qint64 twin) {
            asked << twin;
            return answer;
        };
        CardSession::Saved saved;
        QString error;
        const QByteArray twin = keyCard(layout, {"due", "1", "a"}, "nuovo");
        QVERIFY2(session.save(twin, questions, &saved, &error), qPrintable(error));
        QCOMPARE(asked, QList<qint64>{2});
        if (answer) {
            QCOMPARE(saved, CardSession::Saved::Added);
            QCOMPARE(readFile(path), before + twin);
            QCOMPARE(session.number(), 3);
            // Saved over: no question, although it still has a twin.
            QVERIFY(session.save(twin, questions, &saved, &error));
            QCOMPARE(saved, CardSession::Saved::Overwritten);
            QCOMPARE(asked.size(), 1);
        } else {
            QCOMPARE(saved, CardSession::Saved::Declined);
            QCOMPARE(readFile(path), before);
            QCOMPARE(session.number(), 0);
        }
        // A card without a twin is added without a question.
        session.clear();
        QVERIFY(session.save(keyCard(layout, {"Tre", "1", "A"}), questions, &saved, &error));
        QCOMPARE(saved, CardSession::Saved::Added);
        QCOMPARE(asked.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
