// The help window opened by every help command with its topic, the information and credits windows of
// the main menu, their links (colours while pressed, what is handed to the desktop) and their modality.

#include "support/modal.h"
#include "support/testsupport.h"

#include "archive/recordeditor.h"
#include "core/programfolder.h"
#include "documents/exportwindow.h"
#include "shell/help.h"
#include "shell/helpwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QColor kDarkBlue(0x00, 0x00, 0x8B);
const QColor kOrange(0xFF, 0xA5, 0x00);

QWidget* longLivedWindow(const QString& name) {
    const LongLivedWindows& w = longLived();
    for (QWidget* window : {w.avvio, w.menuServizi, w.autori, w.testate, w.bibliografie})
        if (window->objectName() == name)
            return window;
    return nullptr;
}

template <typename T = QWidget> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

// What a help window showed while it was open.
struct Shown {
    QString className;
    QWidget* parent = nullptr;
    bool modal = false;
    QString caption;
    QSize size;
    QString title;
    QString body;
    QString memo;
};

// Runs `command` and records the modal window it opens, which is then closed with "Chiudi".
Shown runModal(const std::function<void()>& command, QPointer<QWidget>* window = nullptr) {
    Shown shown;
    NextModal next([&](QWidget* modal) {
        shown.className = QString::fromLatin1(modal->metaObject()->className());
        shown.parent = modal->parentWidget();
        shown.modal = modal->isModal() && modal->windowModality() == Qt::ApplicationModal;
        shown.caption = modal->windowTitle();
        shown.size = modal->size();
        if (auto* guida = qobject_cast<TfrmGuida*>(modal)) {
            shown.title = child<QLabel>(guida, "lblTitolo")->text();
            shown.body = guida->body();
            shown.memo = child<QPlainTextEdit>(guida, "txtGuida")->toPlainText();
        }
        if (window)
            *window = modal;
        // Escape is no way out: only "Chiudi" closes.
        QTest::keyClick(modal, Qt::Key_Escape);
        if (modal->isVisible())
            QTest::mouseClick(child(modal, "btnChiudi"), Qt::LeftButton);
    });
    command();
    if (!next.seen())
        shown.className = QStringLiteral("(nothing modal)");
    return shown;
}

// One of the three windows with a link, by its class name, owned by the main window.
LinkWindow* linkWindow(const QString& className) {
    QWidget* owner = longLived().avvio;
    if (className == QLatin1String("TfrmGuida"))
        return new TfrmGuida(owner);
    if (className == QLatin1String("TfrmInfo"))
        return new TfrmInfo(owner);
    return new TfrmSplash(owner);
}

} // namespace

class TestHelpWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void helpCommands_data();
    void helpCommands();
    void exportTopics_data();
    void exportTopics();
    void articlesShareTheirTopic();
    void modalOverItsEditor();
    void infoAndCredits_data();
    void infoAndCredits();
    void links_data();
    void links();
    void guideFromAFolderWithBlanks();
    void doubleClickOpensOnce_data();
    void doubleClickOpensOnce();
    void design();
};

void TestHelpWindows::helpCommands_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("main menu") << "TfrmAvvio"
                               << "imgGuida"
                               << "Uno sguardo ad Foliarium." << 22;
    QTest::newRow("year selector") << "TfrmMenuServizi"
                                   << "imgGuida"
                                   << "Applicazione Schedario Articoli." << 7;
    QTest::newRow("authors") << "TfrmAutori"
                             << "cmdGuida"
                             << "Applicazione Archivio Autori." << 6;
    QTest::newRow("sources") << "TfrmTestate"
                             << "cmdGuida"
                             << "Applicazione Giornali e Riviste." << 4;
    QTest::newRow("articles") << "TfrmBibliografie"
                              << "cmdGuida"
                              << "Applicazione Schedario Articoli." << 7;
}

// Each help command opens a help window of its own, owned by its window and modal, with the topic's
// title and its paragraphs separated by one empty line (CR LF CR LF) and nothing around them; the
// window is gone once closed.
void TestHelpWindows::helpCommands() {
    QFETCH(QString, window);
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(int, paragraphs);
    QWidget* opener = longLivedWindow(window);
    QVERIFY(opener);
    opener->show();

    QPointer<QWidget> help;
    const Shown shown = runModal([&] { QTest::mouseClick(child(opener, qPrintable(command)), Qt::LeftButton); }, &help);
    QCOMPARE(shown.className, QStringLiteral("TfrmGuida"));
    QCOMPARE(shown.parent, opener);
    QVERIFY(shown.modal);
    QCOMPARE(shown.caption, QStringLiteral(" Guida all'utilizzo del software"));
    QCOMPARE(shown.size, QSize(670, 572));
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.body.split(QStringLiteral("\r\n\r\n")).size(), paragraphs);
    QCOMPARE(shown.body.count(QLatin1Char('\r')), 2 * (paragraphs - 1)); // no other line break anywhere
    QCOMPARE(shown.body.count(QLatin1Char('\n')), 2 * (paragraphs - 1));
    QVERIFY(!shown.body.startsWith(QLatin1Char('\r')) && !shown.body.endsWith(QLatin1Char('\n')));
    for (const QString& paragraph : shown.body.split(QStringLiteral("\r\n\r\n")))
        QVERIFY2(paragraph.size() > 40 && paragraph.endsWith(QLatin1Char('.')), qPrintable(paragraph));
    QCOMPARE(shown.memo, QString(shown.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(help.isNull()); // destroyed on closing
}

void TestHelpWindows::exportTopics_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("archive");
    QTest::newRow("authors") << int(HelpTopic::ExpAutori) << "Esportazione archivio autori in Microsoft Excel."
                             << "archivio degli autori";
    QTest::newRow("sources") << int(HelpTopic::ExpTestate)
                             << "Esportazione archivio testate editoriali in Microsoft Excel."
                             << "archivio dei giornali e delle riviste";
    QTest::newRow("articles") << int(HelpTopic::ExpBibliografie)
                              << "Esportazione schedario articoli in Microsoft Excel."
                              << "schedario degli articoli";
}

void TestHelpWindows::exportTopics() {
    QFETCH(int, topic);
    QFETCH(QString, title);
    QFETCH(QString, archive);
    // Through the export window's own help command, as the user opens it.
    QWidget* editor = HelpTopic(topic) == HelpTopic::ExpAutori    ? longLived().autori
                      : HelpTopic(topic) == HelpTopic::ExpTestate ? longLived().testate
                                                                  : longLived().bibliografie;
    std::unique_ptr<ExportWindow> window(createExportWindow(qobject_cast<RecordEditor*>(editor)));
    window->show();
    const Shown shown = runModal([&] { QTest::mouseClick(child(window.get(), "cmdGuida"), Qt::LeftButton); });
    QCOMPARE(shown.className, QStringLiteral("TfrmGuida"));
    QCOMPARE(shown.parent, window.get());
    QCOMPARE(shown.title, title);
    const QStringList paragraphs = shown.body.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(paragraphs.size(), 3);
    QVERIFY(paragraphs[0].contains(archive));
    QVERIFY(paragraphs[0].contains(QStringLiteral("\"Esporta archivio\"")));
}

// The year selector and the articles editor show one topic, word for word.
void TestHelpWindows::articlesShareTheirTopic() {
    longLived().menuServizi->show();
    const Shown selector =
        runModal([] { QTest::mouseClick(child(longLived().menuServizi, "imgGuida"), Qt::LeftButton); });
    longLived().bibliografie->show();
    const Shown editor =
        runModal([] { QTest::mouseClick(child(longLived().bibliografie, "cmdGuida"), Qt::LeftButton); });
    QCOMPARE(selector.title, editor.title);
    QCOMPARE(selector.body, editor.body);
    // Runs of the main topic: the main menu's help holds the articles' paragraphs as they are.
    longLived().avvio->show();
    const Shown main = runModal([] { QTest::mouseClick(child(longLived().avvio, "imgGuida"), Qt::LeftButton); });
    QVERIFY(main.body.contains(editor.body));
}

// While the help is open the editor takes no click: the desktop delivers it to the help window only.
void TestHelpWindows::modalOverItsEditor() {
    QWidget* editor = longLived().autori;
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto* name = child<QLineEdit>(editor, "txtAutore");
    name->setText(QStringLiteral("Manzoni"));
    QWidget* nuovo = child(editor, "cmdNuovo");
    const QPoint atNuovo = nuovo->mapTo(editor, nuovo->rect().center());

    bool blocked = false;
    NextModal next([&](QWidget*) {
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, atNuovo);
        blocked = name->text() == QStringLiteral("Manzoni");
    });
    QTest::mouseClick(child(editor, "cmdGuida"), Qt::LeftButton);
    QVERIFY(next.seen());
    QVERIFY(blocked);
    // The same click reaches the editor once the help is closed.
    QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, atNuovo);
    QTRY_COMPARE(name->text(), QString());
}

void TestHelpWindows::infoAndCredits_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::newRow("information") << "imgInfo"
                                 << "TfrmInfo"
                                 << " Informazioni su Foliarium" << QSize(473, 579);
    QTest::newRow("credits") << "imgCopyright"
                             << "TfrmSplash"
                             << " Foliarium - Ideato e realizzato da Foliarium Software" << QSize(661, 467);
}

void TestHelpWindows::infoAndCredits() {
    QFETCH(QString, command);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QWidget* avvio = longLived().avvio;
    avvio->show();
    QPointer<QWidget> window;
    const Shown shown =
        runModal([&] { QTest::mouseClick(child(avvio, qPrintable(command)), Qt::LeftButton); }, &window);
    QCOMPARE(shown.className, className);
    QCOMPARE(shown.parent, avvio);
    QVERIFY(shown.modal);
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.size, size);
    QVERIFY(window.isNull());
    QVERIFY(avvio->isVisible()); // the main menu stays where it was
}

void TestHelpWindows::links_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened"); // "" for the guide in the program folder
    QTest::newRow("help") << "TfrmGuida"
                          << "imgPDF"
                          << "Visualizza guida in formato PDF"
                          << "";
    QTest::newRow("information") << "TfrmInfo"
                                 << "imgEmail"
                                 << "info@foliarium.it"
                                 << "\"mailto:info@foliarium.it?subject=Software Foliarium&body=Salve, desidererei "
                                    "avere le seguenti informazioni sul software in oggetto:\"";
    QTest::newRow("credits") << "TfrmSplash"
                             << "imgWeb"
                             << "www.foliarium.it"
                             << "https://www.foliarium.it";
}

// Dark blue at rest, orange while the button is held on the link or its icon, dark blue again on
// release wherever it happens; a release over the control opens the target, one elsewhere nothing.
void TestHelpWindows::links() {
    QFETCH(QString, className);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    QFETCH(QString, opened);
    if (opened.isEmpty())
        opened = QLatin1Char('"') + fixture->folder() + QStringLiteral("Guida.pdf\"");
    std::unique_ptr<LinkWindow> w(linkWindow(className));
    w->show();
    auto* link = child<QLabel>(w.get(), "lnkWeb");
    QWidget* picture = child(w.get(), qPrintable(icon));
    QVERIFY(link && picture);
    QCOMPARE(link->text(), text);
    QVERIFY(link->font().underline());
    QCOMPARE(w->linkColour(), kDarkBlue);

    for (QWidget* control : {static_cast<QWidget*>(link), picture}) {
        const QPoint inside = control->rect().center();
        QTest::mousePress(control, Qt::LeftButton, {}, inside);
        QCOMPARE(w->linkColour(), kOrange);
        QTest::mouseRelease(control, Qt::LeftButton, {}, inside);
        QCOMPARE(w->linkColour(), kDarkBlue);

        QTest::mousePress(control, Qt::LeftButton, {}, inside);
        QCOMPARE(w->linkColour(), kOrange);
        QTest::mouseRelease(control, Qt::LeftButton, {}, control->rect().bottomRight() + QPoint(40, 40));
        QCOMPARE(w->linkColour(), kDarkBlue);
    }
    // One opening per release inside, none for the releases outside.
    QCOMPARE(fixture->opened.commands, (QStringList{opened, opened}));
    QVERIFY(w->isVisible());
    QCOMPARE(fixture->messages.count(), 0);
}

void TestHelpWindows::doubleClickOpensOnce_data() {
    links_data();
}

// A double click on the link or its icon is one request: the target opens once, and the next
// single click opens it again.
void TestHelpWindows::doubleClickOpensOnce() {
    QFETCH(QString, className);
    QFETCH(QString, icon);
    QFETCH(QString, opened);
    if (opened.isEmpty())
        opened = QLatin1Char('"') + fixture->folder() + QStringLiteral("Guida.pdf\"");
    std::unique_ptr<LinkWindow> w(linkWindow(className));
    w->show();
    const QByteArray iconName = icon.toLatin1();
    for (const char* name : {"lnkWeb", iconName.constData()}) {
        QWidget* control = child(w.get(), name);
        QVERIFY(control);
        fixture->opened.commands.clear();
        // A double click as the window receives it: press, release, press, double click, release.
        const QPoint inside = control->rect().center();
        QTest::mousePress(control, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(control, Qt::LeftButton, {}, inside);
        QTest::mousePress(control, Qt::LeftButton, {}, inside);
        QTest::mouseDClick(control, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(control, Qt::LeftButton, {}, inside);
        QCOMPARE(fixture->opened.commands, QStringList{opened});
        QCOMPARE(w->linkColour(), kDarkBlue);
        QTest::mouseClick(control, Qt::LeftButton, {}, inside);
        QCOMPARE(fixture->opened.commands, (QStringList{opened, opened}));
    }
}

// The guide is found in the program folder whatever the working folder, also with blanks in its path.
void TestHelpWindows::guideFromAFolderWithBlanks() {
    QTemporaryDir base;
    const QString folder = base.path() + QStringLiteral("/Cartella con spazi/Foliarium 2/");
    QVERIFY(QDir().mkpath(folder));
    setProgramFolder(folder);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    TfrmGuida w(longLived().avvio);
    w.show();
    QTest::mouseClick(child(&w, "lnkWeb"), Qt::LeftButton);
    QDir::setCurrent(before);
    QCOMPARE(fixture->opened.commands, QStringList{QLatin1Char('"') + folder + QStringLiteral("Guida.pdf\"")});
    QCOMPARE(fixture->opened.targets.value(0), QUrl::fromLocalFile(folder + QStringLiteral("Guida.pdf")));
}

// The controls where and as the user expects them; "Chiudi" the only button, no title-bar buttons.
void TestHelpWindows::design() {
    QWidget* owner = longLived().avvio;
    TfrmGuida guida(owner);
    QCOMPARE(child<QLabel>(&guida, "lblTitolo")->text(), QStringLiteral("Argomento della guida."));
    const QFont title = child<QLabel>(&guida, "lblTitolo")->font();
    QCOMPARE(title.family(), QStringLiteral("Arial"));
    QCOMPARE(title.pointSize(), 16);
    QVERIFY(title.bold());
    QCOMPARE(child<QLabel>(&guida, "lblTitolo")->palette().color(QPalette::WindowText), QColor(0xDC, 0x14, 0x3C));
    auto* memo = child<QPlainTextEdit>(&guida, "txtGuida");
    QVERIFY(memo->isReadOnly());
    QVERIFY(memo->toPlainText().isEmpty());
    QCOMPARE(memo->size(), QSize(625, 350));
    QCOMPARE(memo->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(memo->font().pointSize(), 12);
    QVERIFY(memo->font().bold());
    QCOMPARE(child(&guida, "imgLogo")->size(), QSize(587, 69));
    QCOMPARE(child<QLabel>(&guida, "lnkWeb")->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(child<QLabel>(&guida, "lnkWeb")->font().pointSize(), 14);

    TfrmInfo info(owner);
    QCOMPARE(child(&info, "imgLogo")->size(), QSize(392, 54));
    QCOMPARE(child(&info, "imgWarning")->size(), QSize(425, 249));
    TfrmSplash splash(owner);
    QCOMPARE(child(&splash, "imgLogo")->size(), QSize(625, 380));

    for (QDialog* w : {static_cast<QDialog*>(&guida), static_cast<QDialog*>(&info), static_cast<QDialog*>(&splash)}) {
        const QList<QAbstractButton*> buttons = w->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("btnChiudi"));
        QCOMPARE(buttons[0]->text(), QStringLiteral("Chiudi"));
        QVERIFY(
            !(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
        QCOMPARE(w->minimumSize(), w->maximumSize());
    }
}

QTEST_MAIN(TestHelpWindows)
#include "tst_helpwindows.moc"
