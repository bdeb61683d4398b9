// Builds the user guide "Guida.pdf" from its HTML source and the program's own SVG pictures.
//
//   makeguide <guida.html> <pictures folder> <Guida.pdf>
//
// Pictures are referenced in the source as <img src="pictures/NAME.svg" width="..."> and drawn sharp at
// four times their size. The PDF carries kMarker as its creator, so that the build recognises a guide
// it laid out itself (and replaces only that one).

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {
// Given by the build, which looks for it in the guide of the program folder.
const char kMarker[] = FOLIARIUM_GUIDE_MARKER;
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: makeguide <guida.html> <pictures folder> <Guida.pdf>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString pictures = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "makeguide: cannot read %s\n", qPrintable(source));
        return 1;
    }
    const QString html = QString::fromUtf8(in.readAll());

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    static const QRegularExpression picture(QStringLiteral("src=\"pictures/([A-Za-z0-9_]+)\\.svg\""));
    for (auto it = picture.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        QSvgRenderer svg(pictures + QLatin1Char('/') + name + QStringLiteral(".svg"));
        if (!svg.isValid()) {
            std::fprintf(stderr, "makeguide: no picture %s\n", qPrintable(name));
            return 1;
        }
        QImage image(svg.defaultSize() * 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pictures/%1.svg").arg(name)), image);
    }
    document.setHtml(html);

    // Written under a temporary name and renamed into place: a failed build leaves the last guide.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "makeguide: cannot write %s\n", qPrintable(output));
        return 1;
    }
    {
        QPdfWriter writer(&out);
        writer.setTitle(QStringLiteral("Guida all'utilizzo di Foliarium"));
        writer.setCreator(QString::fromLatin1(kMarker));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                         QPageLayout::Millimeter));
        document.print(&writer);
    }
    if (!out.commit()) {
        std::fprintf(stderr, "makeguide: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
