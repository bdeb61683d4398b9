// The authors' folders: the folder command of the authors editor on a saved card opens the window,
// whose "Apri cartella" creates "Autore_" + the card's number once and shows it on the desktop.
#include "editorhelpers.h"

#include "archive/autori.h"
#include "documents/cartella.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

using namespace editortest;

class TestCartella : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    RecordEditor* m_editor = nullptr;

    // Clicks the folder command and works in the window it opens; a window `act` leaves open is
    // closed. The window's caption, or empty when none came.
    QString inWindow(const std::function<void(TfrmCartella*)>& act) {
        QString caption;
        const bool came = inDialog<TfrmCartella>(m_editor, "cmdCartella", [&](TfrmCartella* w) {
            caption = w->windowTitle();
            act(w);
        });
        return came ? caption : QString();
    }

    void showCard(int number) {
        click(m_editor, "cmdPrimo");
        for (int i = 1; i < number; ++i)
            click(m_editor, "cmdAvanti");
        QCOMPARE(position(m_editor), QString::number(number));
    }

    QString openFolderOf(int number) {
        showCard(number);
        return inWindow(
            [](TfrmCartella* w) { QTest::mouseClick(w->findChild<QPushButton*>("btnApriCartella"), Qt::LeftButton); });
    }

    QStringList authorFolders() const {
        return QDir(m_program->folder()).entryList({"Autore_*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QString quoted(const QString& name) const { return '"' + m_program->file(name) + '"'; }

private slots:
    void init() {
        m_program = std::make_unique<ProgramFixture>();
        QByteArray archive;
        for (int n = 1; n <= 10; ++n)
            archive += rawCard(kAutore, {{"Autore", "Autore " + QByteArray::number(n)}});
        QVERIFY(writeFile(m_program->file("Autori.pro"), archive));
        m_editor = static_cast<RecordEditor*>(longLived().autori);
        QVERIFY(enter(m_editor));
    }
    void cleanup() { m_program.reset(); }

    // A card never saved has no number, so no folder: the warning, and no window.
    void unsavedCard() {
        typeInto(m_editor, "txtAutore", "Nuovo autore");
        QCOMPARE(inWindow([](TfrmCartella*) {}), QString());
        QCOMPARE(m_program->messages.count(), 1);
        QCOMPARE(m_program->messages.last().kind, MessageKind::Warning);
        QCOMPARE(m_program->messages.last().text,
                 QStringLiteral("Attenzione: l'abbinamento di una cartella ad un autore può avvenire soltanto dopo "
                                "che la scheda è stata inserita in archivio."));
        QCOMPARE(authorFolders(), QStringList());
    }

    // The first opening creates the folder, the second reuses it with its files untouched.
    void createdOnceAndReused() {
        QCOMPARE(openFolderOf(3), QStringLiteral(" Gestione cartella abbinata alla scheda corrente"));
        QCOMPARE(authorFolders(), QStringList{"Autore_3"});
        QCOMPARE(m_program->opened.commands, QStringList{quoted("Autore_3")});
        QCOMPARE(m_program->opened.targets.first().toLocalFile(), m_program->file("Autore_3"));

        QVERIFY(writeFile(m_program->file("Autore_3/opere.pdf"), "le opere"));
        QVERIFY(!openFolderOf(3).isEmpty());
        QCOMPARE(authorFolders(), QStringList{"Autore_3"});
        QCOMPARE(readFile(m_program->file("Autore_3/opere.pdf")), QByteArray("le opere"));
        QCOMPARE(m_program->opened.commands, QStringList({quoted("Autore_3"), quoted("Autore_3")}));
    }

    // Cards 1, 9 and 10 own different folders (every digit makes a card number).
    void cardsApart() {
        QVERIFY(!openFolderOf(10).isEmpty());
        QVERIFY(!openFolderOf(9).isEmpty());
        QVERIFY(!openFolderOf(1).isEmpty());
        QCOMPARE(authorFolders(), QStringList({"Autore_1", "Autore_10", "Autore_9"}));
        QCOMPARE(m_program->opened.commands,
                 QStringList({quoted("Autore_10"), quoted("Autore_9"), quoted("Autore_1")}));
    }

    // "Chiudi" closes the window and creates nothing.
    void closeCreatesNothing() {
        showCard(2);
        bool closed = false;
        QVERIFY(!inWindow([&](TfrmCartella* w) {
                     QTest::mouseClick(w->findChild<QPushButton*>("btnChiudi"), Qt::LeftButton);
                     closed = !w->isVisible();
                 }).isEmpty());
        QVERIFY(closed);
        QCOMPARE(authorFolders(), QStringList());
        QCOMPARE(m_program->opened.commands, QStringList());
    }

    // Only a card number forms a path.
    void numberNotDigits() {
        TfrmCartella window(m_editor);
        window.setCardNumber("3/../../fuori");
        window.show();
        QTest::mouseClick(window.findChild<QPushButton*>("btnApriCartella"), Qt::LeftButton);
        QCOMPARE(m_program->opened.commands, QStringList());
        QCOMPARE(QDir(m_program->folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // The two instruction pictures show their three lines of text one under the other, across the
    // height of their place: a picture squashed into one grey line (lines drawn over each other, or
    // drawn smaller than the place) shows one band of ink, or a band too low to read.
    void instructionPicturesAreReadable_data() {
        QTest::addColumn<QString>("picture");
        QTest::newRow("first") << "icoIstruzioni01";
        QTest::newRow("second") << "icoIstruzioni02";
    }
    void instructionPicturesAreReadable() {
        QFETCH(QString, picture);
        TfrmCartella window(m_editor);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* label = window.findChild<QLabel*>(picture);
        QVERIFY(label);
        const QImage shot = label->grab().toImage();
        // Rows holding dark pixels (the text is dark grey on white), grouped into bands.
        const auto inked = [&](int y) {
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128)
                    return true;
            return false;
        };
        QList<int> bandHeights;
        int first = -1;
        int last = -1;
        for (int y = 0; y < shot.height(); ++y) {
            if (!inked(y))
                continue;
            if (last < 0 || y > last + 1)
                bandHeights.append(0);
            ++bandHeights.last();
            if (first < 0)
                first = y;
            last = y;
        }
        const qreal ratio = shot.devicePixelRatio();
        QCOMPARE(bandHeights.size(), 3); // three lines of text, apart
        for (int h : bandHeights)
            QVERIFY2(h >= 8 * ratio, qPrintable(QString::number(h))); // letters of a readable size
        QVERIFY2(last - first >= shot.height() * 2 / 3, qPrintable(QStringLiteral("%1-%2").arg(first).arg(last)));
    }
};

QTEST_MAIN(TestCartella)
#include "tst_cartella.moc"
