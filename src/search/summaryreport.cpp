/*
 * Builds the one summary report definition the search windows print, and fills it for a print.
 * makeReport lays out the title, data and footer bands. fill finds their memos and the data band
 * by name, so it needs a report made by makeReport.
 */
#include "summaryreport.h"

namespace summary {

using report::Band;
using report::mm;

namespace {
// The fill behind the white text of the title bar and of the date bar.
const QColor kSlateGrey(0x70, 0x80, 0x90);
} // namespace

std::unique_ptr<report::Report> makeReport() {
    auto r = std::make_unique<report::Report>(QString::fromLatin1(kReportName));
    r->page().size = QPageSize::A4;
    r->page().orientation = QPageLayout::Landscape;
    r->page().margins = QMarginsF(10, 10, 10, 10);

    Band* title = r->addBand(QStringLiteral("ReportTitle"), Band::Kind::Title, mm(8));
    report::Memo* titolo = title->addMemo(QStringLiteral("txtTitolo"), QRectF(mm(2), mm(1), mm(273), mm(5)));
    titolo->setText(QStringLiteral("Riepilogo"));
    titolo->font = QFont(QStringLiteral("Verdana"), 9, QFont::Bold);
    titolo->textColour = Qt::white;
    titolo->fillColour = kSlateGrey;
    titolo->alignment = Qt::AlignCenter;

    // One row bound to no data: the band is printed once and breaks across pages.
    Band* data = r->addBand(QStringLiteral("MasterData"), Band::Kind::Data, mm(28));
    data->setCanBreak(true);
    report::Memo* riepilogo = data->addMemo(QStringLiteral("txtRiepilogo"), QRectF(mm(3), 0, mm(273), mm(28)));
    riepilogo->font = QFont(QStringLiteral("Courier New"), 8);
    riepilogo->setLineHeight(kLineHeight);

    Band* footer = r->addBand(QStringLiteral("Footer"), Band::Kind::Footer, mm(8));
    report::Memo* pagina = footer->addMemo(QStringLiteral("txtPagina"), QRectF(mm(3), mm(2), mm(272), mm(5)));
    pagina->setText(QString::fromLatin1(kDateBar));
    pagina->expressions = true;
    pagina->font = QFont(QStringLiteral("Verdana"), 8, QFont::Bold);
    pagina->textColour = Qt::white;
    pagina->fillColour = kSlateGrey;
    pagina->alignment = Qt::AlignCenter;
    return r;
}

void fill(report::Report& report, const QString& title, const QStringList& lines) {
    report.findMemo(QStringLiteral("txtTitolo"))->setText(title);
    report::Memo* riepilogo = report.findMemo(QStringLiteral("txtRiepilogo"));
    // Lines of an earlier fill are cleared first, so a report filled before holds only the new
    // lines.
    riepilogo->clearLines();
    for (const QString& line : lines)
        riepilogo->appendLine(line);
    // The heights follow the line count. With 3 lines the memo is 3 × 12.822 = 38.466 units and
    // the band 38.466 + 10 = 48.466. With no lines the memo is 0 high and the band is 10.
    riepilogo->setHeight(riepilogo->lineCount() * kLineHeight);
    report.findBand(QStringLiteral("MasterData"))->setHeight(riepilogo->height() + kDataBandExtra);
}

} // namespace summary
