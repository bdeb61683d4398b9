// The editors' frame and conventions: fields where the user expects them, the hover hints of the
// status line, the Enter chains and the focus frames.

#include "editorhelpers.h"
#include "support/modal.h"

#include "archive/bibliografie.h"

#include <QFrame>
#include <QPalette>

using namespace editortest;

namespace {

// Maps an editor name to one of the long-lived windows. Any name other than "autori" or "testate",
// "articoli" included, yields the bibliografie window, so the articles editor is reached under
// that name.
QWidget* editorNamed(const QString& name) {
    const LongLivedWindows& w = longLived();
    return name == QLatin1String("autori") ? w.autori : name == QLatin1String("testate") ? w.testate : w.bibliografie;
}

// The articles editor is entered through a year, "2023", rather than through its window; the other
// two go through enter on the window from editorNamed. Callers wrap the result in QVERIFY, so a
// failed entry stops the row at once.
bool openEditor(const QString& name) {
    if (name == QLatin1String("articoli"))
        return enterYear(QStringLiteral("2023"));
    return enter(editorNamed(name));
}

// The status line is the control named panInfo; hints and surfaces compare its text after each
// hover.
QString status(QWidget* editor) {
    return textOf(editor, QStringLiteral("panInfo"));
}

// The mouse moving over a control. Sent straight to it: the test screen is smaller than a work window,
// so the toolkit's own hit-testing would miss the controls on the right.
void hover(QWidget* w, QPoint at = QPoint(-1, -1)) {
    // Any negative x picks the centre of the widget's own rect. For a 37×39 button, QRect::center
    // gives (18, 19).
    const QPointF local = at.x() < 0 ? QPointF(w->rect().center()) : QPointF(at);
    // Carries both the local point and its global twin from mapToGlobal, with no button held, so
    // the control sees a plain move with nothing pressed.
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the status text can be read as soon as hover returns, with no
    // event loop turn.
    QApplication::sendEvent(w, &move);
}

// The three names used for rows common to all editors; "articoli" selects the bibliografie window
// through editorNamed.
const char* const kEditors[] = {"autori", "testate", "articoli"};

} // namespace

class TestEditorLayout : public QObject {
    Q_OBJECT

private slots:
    // One row per text control. A maxLength of 0 marks a memo: the test then expects a
    // QPlainTextEdit that wraps at the widget width instead of a QLineEdit with that limit.
    void fields_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<int>("maxLength"); // 0: a memo
        struct Row {
            const char* editor;
            const char* control;
            const char* caption;
            int x, y, w, h, max;
        };
        // Places are the controls' geometry, which is relative to the parent widget. Each row is
        // named "editor control", such as "autori txtAutore".
        const Row rows[] = {
            {"autori", "txtAutore", "Nome autore:", 116, 108, 300, 22, 50},
            {"autori", "txtNazione", "Nazionalità:", 428, 108, 210, 22, 50},
            {"autori", "txtPeriodo", "Periodo storico:", 650, 108, 226, 22, 50},
            {"autori", "txtCorrente", "Corrente letteraria:", 116, 158, 300, 22, 50},
            {"autori", "txtGeneri", "Generi trattati:", 428, 158, 448, 22, 250},
            {"autori", "txtBiografia", "Biografia:", 116, 208, 760, 100, 0},
            {"autori", "txtOpere", "Opere:", 116, 338, 760, 100, 0},
            {"autori", "txtPensiero", "Pensiero:", 116, 468, 760, 102, 0},
            {"autori", "txtCapolavoro", "Capolavoro:", 116, 600, 300, 22, 250},
            {"autori", "txtGiudizio", "Giudizio personale:", 428, 600, 448, 22, 250},
            {"testate", "txtTestata", "Nome testata:", 116, 108, 304, 22, 50},
            {"testate", "txtTipologia", "Tipologia:", 434, 108, 236, 22, 50},
            {"testate", "txtPeriodicita", "Periodicità:", 684, 108, 192, 22, 50},
            {"testate", "txtCasa", "Casa editrice:", 116, 158, 304, 22, 50},
            {"testate", "txtDirettore", "Direttore responsabile:", 434, 158, 236, 22, 50},
            {"testate", "txtTiratura", "Tiratura:", 684, 158, 192, 22, 50},
            {"testate", "txtCollaboratori", "Collaboratori:", 116, 208, 760, 364, 0},
            {"testate", "txtEmail", "E-mail:", 116, 600, 240, 22, 50},
            {"testate", "txtSito", "Sito Internet:", 396, 600, 300, 22, 250},
            {"testate", "txtTelefono", "Telefono:", 736, 600, 140, 22, 50},
            {"articoli", "txtTitolo", "Titolo articolo:", 116, 108, 614, 22, 250},
            {"articoli", "txtDataPub", "Data pubblicazione:", 744, 108, 132, 22, 10},
            {"articoli", "txtGenere", "Genere:", 116, 158, 180, 22, 50},
            {"articoli", "txtAutore", "Nome autore:", 310, 158, 220, 22, 50},
            {"articoli", "txtTestata", "Nome testata:", 568, 158, 170, 22, 50},
            {"articoli", "txtNumTestata", "Numero:", 776, 158, 100, 22, 30},
            {"articoli", "txtTesto", "Testo articolo:", 116, 208, 760, 262, 0},
            {"articoli", "txtSintesi", "Sintesi:", 116, 500, 760, 22, 250},
            {"articoli", "txtValutazione", "Valutazione:", 116, 550, 282, 22, 250},
            {"articoli", "txtSito", "Link:", 412, 550, 436, 22, 250},
            {"articoli", "txtNote", "Note:", 116, 600, 760, 22, 250},
        };
        // Captions are turned from UTF-8 because several of them hold accented letters, such as
        // "Nazionalità:".
        for (const Row& r : rows)
            QTest::addRow("%s %s", r.editor, r.control)
                << r.editor << r.control << QString::fromUtf8(r.caption) << QRect(r.x, r.y, r.w, r.h) << r.max;
    }
    // The editor is not opened here: only the fixture is built, and the controls are checked as
    // they stand in the long-lived window.
    void fields() {
        QFETCH(QString, editor);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(int, maxLength);
        ProgramFixture f;
        QWidget* w = editorNamed(editor);
        // Qualified because the QFETCH above declares a local QString named control, which hides
        // the helper function of the same name.
        QWidget* box = editortest::control(w, control);
        QVERIFY(box);
        // Exact match of position and size, so moving a control by a single unit fails its row.
        QCOMPARE(box->geometry(), place);
        QCOMPARE(box->accessibleName(), caption);
        QVERIFY(box->font().bold());
        QCOMPARE(box->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(box->font().pointSize(), 12);
        // A nonzero limit means a single-line box holding at most that many characters; otherwise
        // a memo that wraps at the widget width.
        if (maxLength) {
            auto* line = qobject_cast<QLineEdit*>(box);
            QVERIFY(line);
            QCOMPARE(line->maxLength(), maxLength);
        } else {
            auto* memo = qobject_cast<QPlainTextEdit*>(box);
            QVERIFY(memo);
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        }
        // The caption label sits above its box, in plain Verdana.
        auto* label = w->findChild<QLabel*>(QStringLiteral("tit") + control.mid(3));
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QVERIFY(!label->font().bold());
        // QRect::bottom is top + height − 1. For a box at y 108, the label's last row must
        // therefore be 107 or less.
        QVERIFY(label->geometry().bottom() < place.top());
        QCOMPARE(label->x(), place.x());
    }

    // The frame every editor shares: tool strip, position label, status line, hidden labels.
    void frame_data() {
        QTest::addColumn<QString>("editor");
        // cmdEsci stands at x 934 in the authors editor and at 932 in the other two.
        QTest::addColumn<int>("esciX");
        // Whether the editor has the attachment labels lblFile01–03 and lblDesc01–03; only testate
        // and articoli do.
        QTest::addColumn<bool>("attachments");
        QTest::newRow("autori") << "autori" << 934 << false;
        QTest::newRow("testate") << "testate" << 932 << true;
        QTest::newRow("articoli") << "articoli" << 932 << true;
    }
    void frame() {
        QFETCH(QString, editor);
        QFETCH(int, esciX);
        QFETCH(bool, attachments);
        ProgramFixture f;
        // The editor is opened here, unlike in fields, because the status text and the hidden
        // labels are read on the shown window.
        QVERIFY(openEditor(editor));
        QWidget* w = editorNamed(editor);
        struct Command {
            const char* name;
            int x, y;
            bool wide;
        };
        // Wide commands are 148×32 and the others 37×39; cmdEsci takes its x from the data row.
        const Command commands[] = {
            {"cmdNuovo", 24, 26, false},     {"cmdSalva", 64, 26, false},   {"cmdTrova", 104, 26, false},
            {"cmdCartella", 160, 28, true},  {"cmdWord", 327, 28, true},    {"cmdPrimo", 497, 26, false},
            {"cmdIndietro", 539, 26, false}, {"cmdAvanti", 625, 26, false}, {"cmdUltimo", 667, 26, false},
            {"cmdExcel", 724, 28, true},     {"cmdGuida", 892, 26, false},  {"cmdEsci", esciX, 26, false}};
        for (const Command& c : commands) {
            QWidget* button = control(w, QLatin1String(c.name));
            // Names the missing command in the failure message.
            QVERIFY2(button, c.name);
            QCOMPARE(button->geometry(), QRect(c.x, c.y, c.wide ? 148 : 37, c.wide ? 32 : 39));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        // Builds shpControlli01 to shpControlli06. Each group must lie in the band from y 16 to y
        // 73, bottom row included.
        for (int i = 1; i <= 6; ++i) {
            QWidget* group = control(w, QStringLiteral("shpControlli0%1").arg(i));
            QVERIFY(group);
            QVERIFY(group->y() >= 16 && group->geometry().bottom() <= 73);
        }
        // The position label fills the gap between cmdIndietro, which ends at 539 + 37 − 1 = 575,
        // and cmdAvanti at 625; the label spans 576 to 622.
        QCOMPARE(control(w, QStringLiteral("lblPosizione"))->geometry(), QRect(576, 34, 47, 24));
        // The status band lies at y 642 and is 32 high, painted 0x3030DD, with panInfo's white
        // Tahoma text on it.
        QCOMPARE(control(w, QStringLiteral("shpInfo"))->y(), 642);
        QCOMPARE(control(w, QStringLiteral("shpInfo"))->height(), 32);
        QCOMPARE(control(w, QStringLiteral("shpInfo"))->palette().color(QPalette::Window), QColor(0x30, 0x30, 0xDD));
        QWidget* panInfo = control(w, QStringLiteral("panInfo"));
        // A freshly opened editor shows this text until a hover replaces it.
        QCOMPARE(status(w), QStringLiteral("Pronto per archiviare una nuova scheda..."));
        QCOMPARE(panInfo->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(panInfo->font().pointSize(), 12);
        QCOMPARE(panInfo->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The labels must exist exactly where attachments is true, and even then stay hidden.
        for (const char* name : {"lblFile01", "lblFile02", "lblFile03", "lblDesc01", "lblDesc02", "lblDesc03"}) {
            QWidget* label = control(w, QLatin1String(name));
            QCOMPARE(label != nullptr, attachments);
            if (label)
                QVERIFY(!label->isVisible());
        }
    }

    // 11 common commands across 3 editors give 33 rows; 8 editor-specific rows follow, for 41 in
    // all.
    void hints_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");
        // cmdCartella is kept out of this table because its hint in the authors editor differs
        // from the other two.
        const char* const common[][2] = {
            {"cmdNuovo", "Predisponi la schermata per l'inserimento di una nuova scheda."},
            {"cmdSalva", "Salva la scheda corrente in archivio."},
            {"cmdTrova", "Trova una scheda in archivio."},
            {"cmdPrimo", "Visualizza la prima scheda in archivio."},
            {"cmdIndietro", "Visualizza la scheda precedente in archivio."},
            {"cmdAvanti", "Visualizza la scheda successiva in archivio."},
            {"cmdUltimo", "Visualizza l'ultima scheda in archivio."},
            {"cmdWord", "Esporta la scheda corrente in formato RTF."},
            {"cmdExcel", "Esporta tutte le schede in archivio in un file di Microsoft Excel."},
            {"cmdGuida", "Visualizza la pagina della guida sensibile al contesto."},
            {"cmdEsci", "Esci da questa schermata di lavoro."},
        };
        for (const char* editor : kEditors)
            for (const auto& row : common)
                QTest::addRow("%s %s", editor, row[0]) << editor << row[0] << QString::fromUtf8(row[1]);
        // The authors editor manages a folder for the card, while testate and articoli attach
        // files, so the hint differs.
        QTest::newRow("autori cmdCartella") << "autori"
                                            << "cmdCartella"
                                            << "Gestisci la cartella abbinata alla scheda corrente.";
        QTest::newRow("testate cmdCartella") << "testate"
                                             << "cmdCartella"
                                             << "Allega file alla scheda corrente.";
        QTest::newRow("articoli cmdCartella") << "articoli"
                                              << "cmdCartella"
                                              << "Allega file alla scheda corrente.";
        QTest::newRow("testate btnEmail") << "testate"
                                          << "btnEmail"
                                          << "Invia una e-mail all'indirizzo indicato.";
        QTest::newRow("testate btnSito") << "testate"
                                         << "btnSito"
                                         << "Vai al sito Internet indicato.";
        QTest::newRow("articoli btnSito") << "articoli"
                                          << "btnSito"
                                          << "Vai al sito Internet contenente l'articolo.";
        QTest::newRow("articoli impAutore") << "articoli"
                                            << "impAutore"
                                            << "Importa i dati dall'archivio degli autori.";
        QTest::newRow("articoli impTestata") << "articoli"
                                             << "impTestata"
                                             << "Importa i dati dall'archivio delle testate editoriali.";
    }
    // A command's hint replaces the status text; a text box leaves it; the hint stays there.
    void hints() {
        QFETCH(QString, editor);
        QFETCH(QString, control);
        QFETCH(QString, hint);
        ProgramFixture f;
        QVERIFY(openEditor(editor));
        QWidget* w = editorNamed(editor);
        QWidget* target = editortest::control(w, control);
        QVERIFY(target);
        // Hovering the centre must put the command's hint in the status line.
        hover(target);
        QCOMPARE(status(w), hint);
        // Hovers the first line edit and the first memo found under the window; neither may change
        // or clear the hint.
        hover(w->findChild<QLineEdit*>());
        hover(w->findChild<QPlainTextEdit*>());
        QCOMPARE(status(w), hint);
    }

    // The background surfaces empty the status line; it is not reset when the editor is shown again.
    void surfaces_data() {
        QTest::addColumn<QString>("editor");
        // One row per editor name.
        for (const char* editor : kEditors)
            QTest::newRow(editor) << editor;
    }
    void surfaces() {
        QFETCH(QString, editor);
        ProgramFixture f;
        QVERIFY(openEditor(editor));
        QWidget* w = editorNamed(editor);
        // Ten surfaces in all: four shared names plus the six shpControlli groups.
        QStringList names = {QStringLiteral("shpContainer"), QStringLiteral("shpSfondoCampi"),
                             QStringLiteral("icoAutori01"), QStringLiteral("icoAutori02")};
        for (int i = 1; i <= 6; ++i)
            names << QStringLiteral("shpControlli0%1").arg(i);
        for (const QString& name : names) {
            QWidget* surface = control(w, name);
            QVERIFY2(surface, qPrintable(name));
            // Hovering cmdSalva before each surface gives the status line a known text. Without
            // it, the first surface would empty the line and every later surface would pass
            // without showing anything.
            hover(control(w, QStringLiteral("cmdSalva")));
            QCOMPARE(status(w), QStringLiteral("Salva la scheda corrente in archivio."));
            // The move goes straight to the surface, at (2, 2) in its own coordinates.
            hover(surface, QPoint(2, 2));
            QVERIFY2(status(w).isEmpty(), qPrintable(name));
        }
        // The window itself.
        hover(control(w, QStringLiteral("cmdSalva")));
        // The window's own background must clear the status line as well.
        hover(w, QPoint(1, 1));
        QCOMPARE(status(w), QString());

        // Leaving and coming back keeps the last status text.
        hover(control(w, QStringLiteral("cmdTrova")));
        click(w, "cmdEsci");
        QVERIFY(openEditor(editor));
        QCOMPARE(status(w), QStringLiteral("Trova una scheda in archivio."));
    }

    // Enter moves along each chain; a memo takes Enter as a line break and keeps the focus.
    void enterChain_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("from");
        // The empty string is the marker that says a memo keeps the focus.
        QTest::addColumn<QString>("to"); // empty: the focus stays, a line break is typed
        // Each list starts with the editor name and then gives the Enter order, ending back at the
        // first field. An empty entry marks where a memo breaks the chain.
        const QStringList chains[] = {
            {"autori", "txtAutore", "txtNazione", "txtPeriodo", "txtCorrente", "txtGeneri", "txtBiografia", "",
             "txtCapolavoro", "txtGiudizio", "txtAutore"},
            {"testate", "txtTestata", "txtTipologia", "txtPeriodicita", "txtCasa", "txtDirettore", "txtTiratura",
             "txtCollaboratori", "", "txtEmail", "txtSito", "txtTelefono", "txtTestata"},
            {"articoli", "txtTitolo", "txtDataPub", "txtGenere", "txtAutore", "txtTestata", "txtNumTestata", "txtTesto",
             "", "txtSintesi", "txtValutazione", "txtSito", "txtNote", "txtTitolo"},
        };
        for (const QStringList& chain : chains) {
            // i starts at 1 to skip the editor name. The last pair covered is the wrap back to the
            // first field. Pairs with an empty side are skipped: the 11 autori entries give 9
            // pairs, of which 7 become rows.
            for (int i = 1; i + 1 < chain.size(); ++i) {
                if (chain[i].isEmpty() || chain[i + 1].isEmpty())
                    continue;
                QTest::addRow("%s %s", qPrintable(chain[0]), qPrintable(chain[i]))
                    << chain[0] << chain[i] << chain[i + 1];
            }
        }
        // The memos get their own rows with an empty "to", since the chains skip them.
        for (const char* memo : {"txtBiografia", "txtOpere", "txtPensiero"})
            QTest::addRow("autori %s", memo) << "autori" << memo << "";
        QTest::newRow("testate txtCollaboratori") << "testate"
                                                  << "txtCollaboratori"
                                                  << "";
        QTest::newRow("articoli txtTesto") << "articoli"
                                           << "txtTesto"
                                           << "";
    }
    void enterChain() {
        QFETCH(QString, editor);
        QFETCH(QString, from);
        QFETCH(QString, to);
        ProgramFixture f;
        QVERIFY(openEditor(editor));
        QWidget* w = editorNamed(editor);
        QWidget* box = control(w, from);
        // The click gives the box the focus before Enter is sent.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Return);
        if (to.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), box);
            // The form opens blank, so the memo's whole text must be the single line break typed.
            QCOMPARE(textOf(w, from), QStringLiteral("\n"));
        } else {
            QCOMPARE(QApplication::focusWidget(), control(w, to));
        }
        // Enter never runs a command: nothing saved, nothing shown.
        QCOMPARE(f.messages.count(), 0);
        // An empty position label means Enter neither saved a card nor recalled one.
        QCOMPARE(textOf(w, QStringLiteral("lblPosizione")), QString());
    }

    // The frame of the box with the focus shows, 4 units larger all round; the others are hidden.
    void focusFrames_data() {
        QTest::addColumn<QString>("editor");
        // Boxes are listed in form order; the first is expected to hold the focus when the editor
        // opens.
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("autori") << "autori" << QStringList{"txtAutore",     "txtNazione",   "txtPeriodo", "txtCorrente",
                                                           "txtGeneri",     "txtBiografia", "txtOpere",   "txtPensiero",
                                                           "txtCapolavoro", "txtGiudizio"};
        QTest::newRow("testate") << "testate"
                                 << QStringList{"txtTestata",   "txtTipologia", "txtPeriodicita",   "txtCasa",
                                                "txtDirettore", "txtTiratura",  "txtCollaboratori", "txtEmail",
                                                "txtSito",      "txtTelefono"};
        QTest::newRow("articoli") << "articoli"
                                  << QStringList{"txtTitolo",      "txtDataPub",    "txtGenere", "txtAutore",
                                                 "txtTestata",     "txtNumTestata", "txtTesto",  "txtSintesi",
                                                 "txtValutazione", "txtSito",       "txtNote"};
    }
    void focusFrames() {
        QFETCH(QString, editor);
        QFETCH(QStringList, boxes);
        ProgramFixture f;
        QVERIFY(openEditor(editor));
        QWidget* w = editorNamed(editor);
        // Shown blank with the focus in the first field, and its frame.
        QCOMPARE(QApplication::focusWidget(), control(w, boxes.first()));
        // Frame names are "eff" plus the box name without "txt": txtAutore gives effAutore.
        QStringList frames;
        for (const QString& box : boxes)
            frames << QStringLiteral("eff") + box.mid(3);
        // Clicks run from the last box back to the first, so the loop ends with the first box
        // focused. The help check below relies on that.
        for (int i = boxes.size() - 1; i >= 0; --i) {
            QWidget* box = control(w, boxes[i]);
            QTest::mouseClick(box, Qt::LeftButton);
            // After each click every frame is checked, and only the clicked box's frame may be
            // visible.
            for (int j = 0; j < frames.size(); ++j) {
                QWidget* frame = control(w, frames[j]);
                QVERIFY2(frame, qPrintable(frames[j]));
                QCOMPARE(frame->isVisible(), i == j);
            }
            // A box at (116, 108, 300×22) must have its frame at (112, 104, 308×30).
            QCOMPARE(control(w, frames[i])->geometry(), box->geometry().adjusted(-4, -4, 4, 4));
        }
        // Clicking a command keeps the focus where it was (the help window it opens closed again).
        NextModal help;
        click(w, "cmdGuida");
        QVERIFY(help.seen());
        QApplication::setActiveWindow(w); // as the desktop does when the modal window goes
        // QTRY_VERIFY polls, because the focus and its frame return through events that follow the
        // reactivation.
        QTRY_VERIFY(control(w, frames[0])->isVisible());
    }
};

// Builds the application and runs each private slot; every *_data slot feeds its rows to the test
// slot of the same name.
QTEST_MAIN(TestEditorLayout)
#include "tst_editorlayout.moc"
