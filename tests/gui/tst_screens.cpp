// Every window on the screens users have: a laptop of 1366 x 768 at 125 % and 150 %, a netbook of
// 1024 x 600, an old 800 x 600 one at 125 % (ctest runs this test on each; see tests/CMakeLists.txt). Each work window
// and each dialog is opened and every visible control must lie within the screen's available area, reachable by
// scrolling where the window scrolls; the work panels keep their proportions and never go below
// three quarters; pictures are drawn for the screen's pixel ratio; pictures that carry text show it
// at its design size, its lines apart.
//
// FOLIARIUM_SCREENSHOTS=<folder> also saves a picture of each window there, for looking at.

#include "editorhelpers.h"

#include "archive/versionswindow.h"
#include "core/cardhistory.h"
#include "core/screenfit.h"
#include "documents/allegacartella.h"
#include "documents/cartella.h"
#include "documents/crearrtf.h"
#include "documents/exportwindow.h"
#include "documents/testoletto.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"
#include "shell/conventions.h"
#include "shell/helpwindows.h"
#include "shell/onscreen.h"
#include "shell/picture.h"
#include "shell/workwindow.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>

using namespace editortest;

namespace {

QRect globalRect(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The part of `w` its ancestors let be seen, in `w`'s coordinates.
QRect unclipped(const QWidget* w) {
    QRect seen = w->rect();
    QPoint offset(0, 0);
    for (const QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
        offset += c->pos();
        seen &= c->parentWidget()->rect().translated(-offset);
    }
    return seen;
}

ScreenScroller* scrollerOf(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* s = qobject_cast<ScreenScroller*>(p))
            return s;
    return nullptr;
}

bool isNamedControl(const QWidget* w, const QWidget* window) {
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !w->isWindow() && w->isVisibleTo(window) &&
           !w->size().isEmpty();
}

// The controls of a window the user sees: named by the program and shown; not the panels that hold
// them (their controls are looked at one by one).
QList<QWidget*> visibleControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!isNamedControl(w, window) || qobject_cast<ScreenScroller*>(w))
            continue;
        const QList<QWidget*> inside = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(inside.begin(), inside.end(), [&](QWidget* c) { return isNamedControl(c, window); }) &&
            !qobject_cast<QAbstractButton*>(w))
            continue;
        controls.append(w);
    }
    return controls;
}

// Scrolls a window that scrolls until `w` is in view, as the user would with the scroll bars.
void scrollTo(QWidget* w) {
    if (ScreenScroller* scroller = scrollerOf(w)) {
        const QPoint centre = w->mapTo(scroller->widget(), w->rect().center());
        scroller->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
    }
}

// Every visible control of `window` lies on the screen's available area, whole; where the window
// scrolls, once scrolled to as the user would. Pictures are drawn for the screen's pixel ratio.
void checkReachable(QWidget* window) {
    // One unit of leeway: at fractional scales the window's frame is rounded to whole units.
    const QRect area = window->screen()->availableGeometry().adjusted(-1, -1, 1, 1);
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("window %1 outside %2")
                            .arg(QDebug::toString(window->frameGeometry()), QDebug::toString(area))));
    const QList<QWidget*> controls = visibleControls(window);
    QVERIFY(controls.size() > 2);
    for (QWidget* w : controls) {
        scrollTo(w);
        const QString what = QStringLiteral("%1 %2 in %3 on %4")
                                 .arg(w->objectName(), QDebug::toString(globalRect(w)),
                                      QDebug::toString(window->geometry()), QDebug::toString(area));
        const QRect seen = unclipped(w);
        ScreenScroller* scroller = scrollerOf(w);
        if (scroller && (w->width() > scroller->viewport()->width() || w->height() > scroller->viewport()->height())) {
            // A control larger than the screen's room (a status line wider than a small screen) is seen
            // across (nearly) all the room there is, and the scroll bars bring the rest.
            QVERIFY2(area.contains(seen.translated(w->mapToGlobal(QPoint(0, 0)))), qPrintable(what));
            QVERIFY2(seen.width() >= 0.9 * std::min(w->width(), scroller->viewport()->width()) &&
                         seen.height() >= 0.9 * std::min(w->height(), scroller->viewport()->height()),
                     qPrintable(QStringLiteral("cut: ") + what + QDebug::toString(seen)));
            continue;
        }
        QVERIFY2(area.contains(globalRect(w)), qPrintable(what));
        QVERIFY2(seen == w->rect(), qPrintable(QStringLiteral("cut: ") + what));
        // A line of text is shown whole.
        if (auto* label = qobject_cast<QLabel*>(w);
            label && !label->wordWrap() && !label->text().isEmpty() && !label->text().contains(QLatin1Char('<'))) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width() - 2 * label->margin() - 2 * label->indent() + 1,
                     qPrintable(QStringLiteral("%1 \"%2\" needs %3, has %4")
                                    .arg(label->objectName(), label->text())
                                    .arg(needed)
                                    .arg(label->contentsRect().width())));
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && label->property("foliariumPicture").isValid()) {
            const QPixmap pixmap = label->pixmap();
            QCOMPARE(pixmap.devicePixelRatio(), label->devicePixelRatioF());
            QCOMPARE(pixmap.deviceIndependentSize().toSize(), label->contentsRect().size());
        }
    }
}

void saveScreenshot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("FOLIARIUM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The text of an SVG picture alone, in black: its shapes are left out, so the ink of a drawing is the
// ink of its letters. The baselines of its lines and the size of their letters are read on the way.
struct PictureText {
    QByteArray svg;
    QList<double> baselines;
    double fontSize = 0; // the largest letters on the first line
    QSizeF designSize;
};

PictureText textOf(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    PictureText text;
    QXmlStreamReader in(&file);
    QXmlStreamWriter out(&text.svg);
    QList<double> sizes{0};
    int skipping = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            const QString name = in.name().toString();
            const bool keep = name == QLatin1String("svg") || name == QLatin1String("g") ||
                              name == QLatin1String("text") || name == QLatin1String("tspan");
            if (skipping || !keep) {
                ++skipping;
                continue;
            }
            QXmlStreamAttributes attributes = in.attributes();
            double size = sizes.last();
            if (attributes.hasAttribute(QLatin1String("font-size")))
                size = attributes.value(QLatin1String("font-size")).toDouble();
            sizes.append(size);
            if (name == QLatin1String("svg"))
                text.designSize = QSizeF(attributes.value(QLatin1String("width")).toDouble(),
                                         attributes.value(QLatin1String("height")).toDouble());
            if ((name == QLatin1String("text") || name == QLatin1String("tspan")) &&
                attributes.hasAttribute(QLatin1String("y"))) {
                const double y = attributes.value(QLatin1String("y")).toDouble();
                if (text.baselines.isEmpty() || y < text.baselines.first() ||
                    (y == text.baselines.first() && size > text.fontSize))
                    text.fontSize = size;
                text.baselines.append(y);
            }
            QXmlStreamAttributes kept;
            for (const QXmlStreamAttribute& a : attributes)
                if (a.name() != QLatin1String("fill") && a.name() != QLatin1String("stroke"))
                    kept.append(a);
            if (name != QLatin1String("svg"))
                kept.append(QStringLiteral("fill"), QStringLiteral("#000000"));
            if (name == QLatin1String("svg"))
                out.writeStartElement(QStringLiteral("http://www.w3.org/2000/svg"), name);
            else
                out.writeStartElement(name);
            out.writeAttributes(kept);
        } else if (in.isEndElement()) {
            if (skipping) {
                --skipping;
                continue;
            }
            sizes.removeLast();
            out.writeEndElement();
        } else if (in.isCharacters() && !skipping) {
            out.writeCharacters(in.text().toString());
        }
    }
    std::sort(text.baselines.begin(), text.baselines.end());
    return text;
}

// The rows of `image` that hold ink (dark pixels): first and last.
std::pair<int, int> inkRows(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > 128 && qGray(row[x]) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

const char* const kWorkWindows[] = {"avvio", "menuServizi", "autori", "testate", "bibliografie"};

QWidget* workWindow(const QString& name) {
    LongLivedWindows& w = longLived();
    if (name == QLatin1String("avvio"))
        return w.avvio;
    if (name == QLatin1String("menuServizi"))
        return w.menuServizi;
    if (name == QLatin1String("autori"))
        return w.autori;
    if (name == QLatin1String("testate"))
        return w.testate;
    return w.bibliografie;
}

bool showWorkWindow(const QString& name) {
    if (name == QLatin1String("bibliografie"))
        return enterYear(QStringLiteral("2023"));
    QWidget* w = workWindow(name);
    if (w != longLived().avvio)
        handOver(longLived().avvio, w);
    else
        w->show();
    return QTest::qWaitForWindowExposed(w);
}

const char* const kDialogs[] = {
    "password",     "cambiaPassword",    "guida",         "info",          "splash",         "trovaAutori",
    "trovaTestate", "trovaBibliografie", "importaAutore", "esportaAutori", "esportaTestate", "esportaBibliografie",
    "rtf",          "allegati",          "cartella",      "versioni",      "testoLetto"};

constexpr EditorField kVersionField{"txtAutore", "Nome autore:", 116, 108, 300, 22, false};

// A dialog as its command opens it, shown without modality so the test can look at it.
QWidget* createDialog(const QString& name, std::unique_ptr<QWidget>& owned) {
    LongLivedWindows& w = longLived();
    auto* autori = static_cast<RecordEditor*>(w.autori);
    auto* testate = static_cast<RecordEditor*>(w.testate);
    auto* articoli = static_cast<RecordEditor*>(w.bibliografie);
    QWidget* dialog = nullptr;
    if (name == QLatin1String("password"))
        return w.password;
    if (name == QLatin1String("cambiaPassword"))
        return w.cambiaPassword;
    if (name == QLatin1String("guida"))
        dialog = new TfrmGuida(articoli);
    else if (name == QLatin1String("info"))
        dialog = new TfrmInfo(w.avvio);
    else if (name == QLatin1String("splash"))
        dialog = new TfrmSplash(w.avvio);
    else if (name == QLatin1String("trovaAutori"))
        dialog = createSearchWindow(autori, SearchOpening::Autori);
    else if (name == QLatin1String("trovaTestate"))
        dialog = createSearchWindow(testate, SearchOpening::Testate);
    else if (name == QLatin1String("trovaBibliografie"))
        dialog = createSearchWindow(articoli, SearchOpening::Bibliografie);
    else if (name == QLatin1String("importaAutore"))
        dialog = createSearchWindow(articoli, SearchOpening::ImportAutore);
    else if (name == QLatin1String("esportaAutori"))
        dialog = createExportWindow(autori);
    else if (name == QLatin1String("esportaTestate"))
        dialog = createExportWindow(testate);
    else if (name == QLatin1String("esportaBibliografie"))
        dialog = createExportWindow(articoli);
    else if (name == QLatin1String("rtf"))
        dialog = new TfrmCreaRTF(articoli);
    else if (name == QLatin1String("allegati"))
        dialog = new TfrmAllegaCartella(articoli);
    else if (name == QLatin1String("cartella"))
        dialog = new TfrmCartella(articoli);
    else if (name == QLatin1String("versioni")) {
        QList<cardhistory::Version> versions;
        for (int i = 0; i < 30; ++i)
            versions.append({1700000000000 + i * 60000, QStringLiteral("postazione"), QString(),
                             rawCard(kAutore, {{"Autore", "Autore " + QByteArray::number(i)}})});
        dialog = new TfrmVersioni(kAutore, std::span<const EditorField>(&kVersionField, 1), 1, versions, articoli);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    } else if (name == QLatin1String("testoLetto"))
        dialog = new TfrmTestoLetto(QStringLiteral("ritaglio.png"), QStringLiteral("La città è più bella."), QString(),
                                    articoli);
    owned.reset(dialog);
    return dialog;
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

private slots:
    void initTestCase() {
        // The screen ctest asked for, in the screen's own pixels.
        const QString expected = qEnvironmentVariable("FOLIARIUM_TEST_SCREEN");
        QScreen* screen = QGuiApplication::primaryScreen();
        qInfo("screen %dx%d units at %.2f pixels per unit, available %dx%d", screen->geometry().width(),
              screen->geometry().height(), screen->devicePixelRatio(), screen->availableGeometry().width(),
              screen->availableGeometry().height());
        if (!expected.isEmpty()) {
            const QSize pixels = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
            const QStringList wh = expected.split(QLatin1Char('x'));
            QVERIFY(qAbs(pixels.width() - wh[0].toInt()) <= 2 && qAbs(pixels.height() - wh[1].toInt()) <= 2);
        }
    }
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_program.reset(); }

    // A work window fills the room of its screen with its panel: scaled down alike in both directions
    // when the panel is larger than the room, never below three quarters; every control within reach.
    void workWindowFits_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : kWorkWindows)
            QTest::newRow(name) << name;
    }
    void workWindowFits() {
        QFETCH(QString, window);
        QVERIFY(showWorkWindow(window));
        auto* w = static_cast<WorkWindow*>(workWindow(window));
        saveScreenshot(w, window);
        const QSize room = roomOnScreen(w);
        const double scale = w->panelScale();
        const QSize panel = w->panel()->size();
        // The panel is as large as the room allows, its proportions kept, between 75 % and 100 %.
        QVERIFY2(scale >= screenfit::kSmallestScale && scale <= 1.0, qPrintable(QString::number(scale)));
        QVERIFY(qAbs(panel.width() - WorkWindow::kPanelSize.width() * scale) <= 1);
        QVERIFY(qAbs(panel.height() - WorkWindow::kPanelSize.height() * scale) <= 1);
        if (scale > screenfit::kSmallestScale) {
            QVERIFY2(panel.width() <= room.width() && panel.height() <= room.height(),
                     qPrintable(QDebug::toString(panel) + QDebug::toString(room)));
            QVERIFY2(scale == 1.0 || panel.width() >= room.width() - 2 || panel.height() >= room.height() - 2,
                     qPrintable(QDebug::toString(panel) + QDebug::toString(room)));
        }
        // Each control where its design puts it, at the panel's scale.
        for (QWidget* c : visibleControls(w)) {
            if (c->parentWidget() != w->panel())
                continue;
            const QRect design = designGeometry(c);
            const QRect expected = screenfit::scaled(design, scale);
            // A line of text may take a little more room than the scale gives it (letters come in whole
            // pixels), but never less.
            auto* label = qobject_cast<QLabel*>(c);
            const bool text = label && !label->wordWrap() && label->pixmap().isNull() && !label->text().isEmpty();
            const bool placed = text ? c->geometry().adjusted(-2, -2, 2, 2).contains(expected) &&
                                           c->width() <= expected.width() * 1.1 + 2
                                     : (c->geometry().topLeft() - expected.topLeft()).manhattanLength() <= 2 &&
                                           qAbs(c->width() - expected.width()) <= 2 &&
                                           qAbs(c->height() - expected.height()) <= 2;
            QVERIFY2(placed,
                     qPrintable(c->objectName() + QDebug::toString(c->geometry()) + QDebug::toString(expected)));
        }
        checkReachable(w);
    }

    // Every dialog lies within the screen, its controls reachable, scrolling where it is too large.
    void dialogFits_data() {
        QTest::addColumn<QString>("dialog");
        for (const char* name : kDialogs)
            QTest::newRow(name) << name;
    }
    void dialogFits() {
        QFETCH(QString, dialog);
        QVERIFY(showWorkWindow(QStringLiteral("bibliografie")));
        std::unique_ptr<QWidget> owned;
        QWidget* w = createDialog(dialog, owned);
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        saveScreenshot(w, dialog);
        checkReachable(w);
        w->hide();
    }

    // The mouse and the keys reach the controls where the screen shows them: a click on the last field
    // of the authors editor, found through the window at the place it is drawn, gives it the keyboard.
    void scaledControlsTakeInput() {
        QVERIFY(showWorkWindow(QStringLiteral("autori")));
        QWidget* w = longLived().autori;
        for (const char* name : {"txtGiudizio", "txtAutore", "txtCapolavoro"}) {
            QWidget* box = control(w, QLatin1String(name));
            scrollTo(box);
            const QPoint at = box->mapTo(w, box->rect().center());
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QTest::keyClicks(box, "Dante");
            QCOMPARE(textOf(w, QLatin1String(name)), QStringLiteral("Dante"));
        }
        saveScreenshot(w, QStringLiteral("autori-typed"));
        // Tab walks the fields; the one it reaches comes into view.
        QWidget* first = control(w, QStringLiteral("txtAutore"));
        first->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        QCOMPARE(reached->objectName(), QStringLiteral("txtGiudizio"));
        QCOMPARE(unclipped(reached), reached->rect());
        // Enter in the last field goes back to the first, and on along the top row: each field the
        // keyboard reaches comes into view, even where the panel scrolls sideways.
        QTest::keyClick(reached, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(unclipped(first), first->rect());
        for (const char* next : {"txtNazione", "txtPeriodo"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
            QCOMPARE(unclipped(QApplication::focusWidget()), QApplication::focusWidget()->rect());
        }
    }

    // A work window moved to a screen with less room scales its panel down to that screen's room, and
    // back to its design size on the larger screen (run with two screens side by side).
    void followsItsScreen() {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            QSKIP("one screen only");
        QScreen* large = screens[0];
        QScreen* small = screens[1];
        QVERIFY(showWorkWindow(QStringLiteral("autori")));
        auto* w = static_cast<WorkWindow*>(longLived().autori);
        QCOMPARE(w->screen(), large);
        QCOMPARE(w->panelScale(), 1.0);
        const auto moveTo = [w](QScreen* screen) {
            w->setWindowState(Qt::WindowNoState);
            w->move(screen->availableGeometry().topLeft() + QPoint(20, 20));
            QTRY_COMPARE(w->screen(), screen);
            w->setWindowState(Qt::WindowMaximized);
        };
        moveTo(small);
        QTRY_VERIFY(w->panelScale() < 1.0);
        QTRY_VERIFY(small->availableGeometry().adjusted(-1, -1, 1, 1).contains(w->frameGeometry()));
        checkReachable(w);
        // The letters shrink with the panel.
        QWidget* box = control(w, QStringLiteral("txtCapolavoro"));
        QCOMPARE(box->font().pointSizeF(), 12 * w->panelScale());
        moveTo(large);
        QTRY_COMPARE(w->panelScale(), 1.0);
        QCOMPARE(box->geometry(), QRect(116, 600, 300, 22));
        QCOMPARE(box->font().pointSizeF(), 12.0);
    }

    // Each picture that carries text, drawn at the size of the control that shows it: its lines stand
    // apart at their design spacing and its letters keep their design size, never squeezed into a band
    // thinner than a line of text.
    void picturesWithTextAreLegible_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : kWorkWindows)
            QTest::newRow(name) << name;
        for (const char* name : kDialogs)
            QTest::newRow(name) << name;
    }
    void picturesWithTextAreLegible() {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> owned;
        QWidget* w = nullptr;
        double windowScale = 1.0;
        if (std::find_if(std::begin(kWorkWindows), std::end(kWorkWindows),
                         [&](const char* n) { return window == QLatin1String(n); }) != std::end(kWorkWindows)) {
            QVERIFY(showWorkWindow(window));
            w = workWindow(window);
            windowScale = static_cast<WorkWindow*>(w)->panelScale();
        } else {
            w = createDialog(window, owned);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        int checked = 0;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            QString resource;
            if (auto* button = qobject_cast<PictureButton*>(c))
                resource = button->picture();
            else if (c->property("foliariumPicture").isValid())
                resource = QStringLiteral(":/pictures/%1.svg").arg(c->property("foliariumPicture").toString());
            if (resource.isEmpty() || !c->isVisibleTo(w))
                continue;
            const PictureText text = textOf(resource);
            if (text.baselines.isEmpty())
                continue;
            ++checked;
            const QString what = c->objectName() + QLatin1Char(' ') + resource;
            // Drawn as the program draws it, at the control's size and the screen's pixel ratio.
            QTemporaryFile svg(QDir::tempPath() + QStringLiteral("/picture-XXXXXX.svg"));
            QVERIFY(svg.open());
            svg.write(text.svg);
            svg.close();
            const qreal ratio = c->devicePixelRatioF();
            QImage image((QSizeF(c->size()) * ratio).toSize(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                drawSvgFitted(p, svg.fileName(), QRectF(QPointF(0, 0), QSizeF(image.size())));
            }
            // The picture is drawn at the control's size: the scale of its design in device pixels.
            const double fit =
                std::min(image.width() / text.designSize.width(), image.height() / text.designSize.height());
            // Its letters keep their design size (at the window's scale), give or take a tenth.
            QVERIFY2(fit >= 0.9 * windowScale * ratio,
                     qPrintable(what + QStringLiteral(": drawn at %1 of its design").arg(fit / ratio)));
            QFont font(QStringLiteral("Verdana"));
            font.setPixelSize(qMax(1, qRound(text.fontSize * fit)));
            const QFontMetricsF metrics(font);
            const double spread = (text.baselines.last() - text.baselines.first()) * fit;
            const auto [top, bottom] = inkRows(image);
            QVERIFY2(top >= 0, qPrintable(what + QStringLiteral(": no ink")));
            const double ink = bottom - top + 1;
            // At least the distance between the first and the last baseline and the height of small
            // letters: lines drawn over each other, or squeezed, leave a thinner band.
            QVERIFY2(ink >= spread + 0.8 * metrics.xHeight(),
                     qPrintable(what + QStringLiteral(": ink %1 px high, lines %2 px apart, small letters %3 px")
                                           .arg(ink)
                                           .arg(spread)
                                           .arg(metrics.xHeight())));
        }
        // The windows drawn without pictures: the versions, the searches and the text read from a scan.
        QVERIFY(checked > 0 || window == QLatin1String("versioni") || window == QLatin1String("testoLetto") ||
                window.startsWith(QLatin1String("trova")) || window.startsWith(QLatin1String("importa")));
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
