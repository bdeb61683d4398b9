// How a window designed at a fixed size meets a smaller screen: the scale of a work panel in the room
// it has, the places of its controls at that scale, and the size of a dialog that scrolls.
#include "core/screenfit.h"

#include <QTest>

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void panelScale_data() {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<double>("scale");
        const QSize panel(995, 692);
        QTest::newRow("large screen: as designed") << QSize(1916, 1036) << 1.0;
        QTest::newRow("exactly the panel") << panel << 1.0;
        QTest::newRow("a unit too low") << QSize(1200, 691) << 691.0 / 692;
        QTest::newRow("a unit too narrow") << QSize(994, 900) << 994.0 / 995;
        // 1366 x 768 at 125 %: 1093 x 614 units, less the frame.
        QTest::newRow("laptop at 125 %: the height decides") << QSize(1089, 580) << 580.0 / 692;
        // 1024 x 600 at 100 %, narrower and lower: the tighter side decides.
        QTest::newRow("netbook") << QSize(1020, 560) << 560.0 / 692;
        QTest::newRow("narrow and tall: the width decides") << QSize(800, 1000) << 800.0 / 995;
        QTest::newRow("three quarters exactly") << QSize(1000, 519) << 0.75;
        // 1366 x 768 at 150 %: 911 x 512 units; below three quarters the panel stays at three quarters.
        QTest::newRow("laptop at 150 %: no smaller than 75 %") << QSize(907, 478) << 0.75;
        QTest::newRow("tiny") << QSize(100, 100) << 0.75;
    }
    void panelScale() {
        QFETCH(QSize, room);
        QFETCH(double, scale);
        QCOMPARE(screenfit::panelScale(QSize(995, 692), room), scale);
        // What fits at that scale fits the room, unless it is held at three quarters.
        const QSize shown = screenfit::scaled(QSize(995, 692), scale);
        if (scale > screenfit::kSmallestScale)
            QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
    }

    // Controls that touch in the design touch at every scale, and keep their order: the edges are
    // scaled, not the sizes.
    void neighboursStayNeighbours() {
        for (double scale : {1.0, 0.99, 0.9, 0.8815, 0.861, 0.8, 0.75}) {
            for (int x = 0; x < 300; x += 7) {
                const QRect left(x, 10, 37, 39);
                const QRect right(x + 37, 10, 22, 39);
                const QRect a = screenfit::scaled(left, scale);
                const QRect b = screenfit::scaled(right, scale);
                QCOMPARE(a.right() + 1, b.left());
                QCOMPARE(a.top(), b.top());
                QCOMPARE(a.height(), b.height());
                // Never more than half a unit from the exact place.
                QVERIFY(qAbs(a.left() - x * scale) <= 0.5);
                QVERIFY(qAbs(b.left() + b.width() - (x + 59) * scale) <= 0.5);
            }
        }
        QCOMPARE(screenfit::scaled(QRect(116, 600, 300, 22), 1.0), QRect(116, 600, 300, 22));
        QCOMPARE(screenfit::scaled(QRect(116, 600, 300, 22), 0.75), QRect(87, 450, 225, 17));
    }

    void scrollingSize_data() {
        QTest::addColumn<QSize>("design");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fits") << QSize(862, 560) << QSize(1020, 596) << QSize(862, 560);
        QTest::newRow("too low: the width gains the bar") << QSize(862, 560) << QSize(907, 508) << QSize(876, 508);
        QTest::newRow("too low, no room for the bar") << QSize(862, 560) << QSize(870, 508) << QSize(870, 508);
        QTest::newRow("too wide: the height gains the bar") << QSize(862, 460) << QSize(800, 596) << QSize(800, 474);
        QTest::newRow("too wide and too low") << QSize(862, 560) << QSize(800, 500) << QSize(800, 500);
    }
    void scrollingSize() {
        QFETCH(QSize, design);
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QCOMPARE(screenfit::scrollingSize(design, room, 14), size);
    }
};

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
