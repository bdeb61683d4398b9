#include "report.h"

#include "core/formats.h"
#include "printdialog.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Lengths closer than this (a thousandth of a unit) are equal: heights computed from line counts
// must not lose a line to rounding.
constexpr double kEpsilon = 1e-3;

// The longest start of `line` no wider than `width` (device units) with these metrics.
QString cutToWidth(const QString& line, const QFontMetricsF& metrics, double width) {
    if (metrics.horizontalAdvance(line) <= width + kEpsilon)
        return line;
    qsizetype low = 0;
    qsizetype high = line.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(line.left(mid)) <= width + kEpsilon)
            low = mid;
        else
            high = mid - 1;
    }
    // Never end on the first half of a surrogate pair.
    if (low > 0 && line.at(low - 1).isHighSurrogate())
        --low;
    return line.left(low);
}

} // namespace

// ---- definition

Memo::Memo(const QString& name, const QRectF& geometry) : ReportObject(name), m_geometry(geometry) {}

void Memo::setText(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    m_lines = text.isEmpty() ? QStringList() : text.split(lineBreak);
}

double Memo::lineHeight() const {
    if (m_lineHeight > 0)
        return m_lineHeight;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / kUnitsPerInch;
    return points * kUnitsPerInch / 72.0 * 1.2;
}

Band::Band(const QString& name, Kind kind, double height) : ReportObject(name), m_kind(kind), m_height(height) {}

Memo* Band::addMemo(const QString& name, const QRectF& geometry) {
    m_memos.push_back(std::make_unique<Memo>(name, geometry));
    return m_memos.back().get();
}

QPageLayout PageSetup::layout() const {
    return QPageLayout(QPageSize(size), orientation, margins, QPageLayout::Millimeter);
}

QSizeF PageSetup::body() const {
    const QSizeF paper = layout().fullRect(QPageLayout::Millimeter).size();
    return QSizeF(mm(paper.width() - margins.left() - margins.right()),
                  mm(paper.height() - margins.top() - margins.bottom()));
}

Report::Report(const QString& name) : m_name(name) {}

Report::~Report() = default;

Band* Report::addBand(const QString& name, Band::Kind kind, double height) {
    m_bands.push_back(std::make_unique<Band>(name, kind, height));
    return m_bands.back().get();
}

ReportObject* Report::findObject(const QString& name) const {
    for (const auto& band : m_bands) {
        if (band->name() == name)
            return band.get();
        for (const auto& memo : band->memos())
            if (memo->name() == name)
                return memo.get();
    }
    return nullptr;
}

// ---- preparation

void Report::prepare(const QDate& today) {
    m_pages.clear();
    m_styles.clear();
    m_pages.emplace_back();
    const double bodyHeight = m_page.body().height();
    const QString date = formats::shortDate(today);

    double top = 0; // where the next band starts on the current page
    for (const auto& band : m_bands) {
        std::vector<int> styles;
        for (const auto& memo : band->memos()) {
            Style style{memo->lines(),    memo->font,      memo->textColour,
                        memo->fillColour, memo->alignment, std::max(memo->lineHeight(), kEpsilon)};
            if (memo->expressions)
                for (QString& line : style.lines)
                    line.replace(QLatin1String(kDateExpression), date);
            styles.push_back(int(m_styles.size()));
            m_styles.push_back(std::move(style));
        }

        double from = 0; // the part of the band already placed
        double left = band->height();
        for (;;) {
            const double room = bodyHeight - top;
            if (left <= room + kEpsilon) {
                place(*band, from, left, top, styles);
                top += left;
                break;
            }
            double cut = band->canBreak() ? breakPoint(*band, from, room) : 0;
            if (cut <= kEpsilon) {
                if (top > kEpsilon) { // try again on a fresh page
                    m_pages.emplace_back();
                    top = 0;
                    continue;
                }
                // Not even a fresh page holds a line: the page gets what it can hold, cut off.
                cut = std::min(left, bodyHeight);
                if (!band->canBreak() || cut <= kEpsilon) {
                    place(*band, from, left, top, styles);
                    top += left;
                    break;
                }
            }
            place(*band, from, cut, top, styles);
            from += cut;
            left -= cut;
            m_pages.emplace_back();
            top = 0;
        }
    }
}

// How much of a breaking band, from `from` on, fits in `room` without cutting a line of a memo in two.
double Report::breakPoint(const Band& band, double from, double room) {
    double cut = room;
    for (const auto& memo : band.memos()) {
        const double memoTop = memo->geometry().top();
        const double memoBottom = memo->geometry().bottom();
        const double at = from + cut;
        if (at > memoTop + kEpsilon && at < memoBottom - kEpsilon) {
            const double pitch = std::max(memo->lineHeight(), kEpsilon);
            const double lines = std::floor((at - memoTop) / pitch + kEpsilon);
            cut = std::max(0.0, memoTop + lines * pitch - from);
        }
    }
    return cut;
}

// Puts the part [from, from + length) of a band on the current page at `top`.
void Report::place(const Band& band, double from, double length, double top, const std::vector<int>& styles) {
    Page& page = m_pages.back();
    const double to = from + length;
    for (std::size_t i = 0; i < band.memos().size(); ++i) {
        const Memo& memo = *band.memos()[i];
        const QRectF g = memo.geometry();
        const double visibleTop = std::max(g.top(), from);
        const double visibleBottom = std::min(g.bottom(), to);
        if (visibleBottom - visibleTop <= kEpsilon)
            continue;
        const Style& style = m_styles[std::size_t(styles[i])];
        int first = 0;
        int count = int(style.lines.size());
        if (visibleTop > g.top() + kEpsilon || visibleBottom < g.bottom() - kEpsilon) {
            // A piece of a memo broken across pages: the lines wholly inside it.
            first = int(std::ceil((visibleTop - g.top()) / style.lineHeight - kEpsilon));
            const int end = int(std::floor((visibleBottom - g.top()) / style.lineHeight + kEpsilon));
            first = std::clamp(first, 0, count);
            count = std::clamp(end, first, count) - first;
        }
        page.push_back({styles[i], QRectF(g.left(), top + visibleTop - from, g.width(), visibleBottom - visibleTop),
                        first, count});
    }
}

// ---- painting

void Report::paintPage(QPainter& painter, const QPaintDevice& device, int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    // Memos are laid out in units; the painter works in device pixels so that fonts keep their
    // size in points on every device.
    const double sx = device.logicalDpiX() / kUnitsPerInch;
    const double sy = device.logicalDpiY() / kUnitsPerInch;
    const QPointF origin(mm(m_page.margins.left()) * sx, mm(m_page.margins.top()) * sy);

    for (const Placed& placed : m_pages[std::size_t(pageIndex)]) {
        const Style& style = m_styles[std::size_t(placed.style)];
        const QRectF rect(origin.x() + placed.rect.left() * sx, origin.y() + placed.rect.top() * sy,
                          placed.rect.width() * sx, placed.rect.height() * sy);
        if (style.fillColour.alpha() > 0)
            painter.fillRect(rect, style.fillColour);
        if (placed.lineCount == 0)
            continue;

        painter.save();
        painter.setClipRect(rect);
        painter.setFont(style.font);
        painter.setPen(style.textColour);
        const QFontMetricsF metrics(style.font, &device);
        const double pitch = style.lineHeight * sy;
        double y = rect.top();
        if (style.alignment & Qt::AlignVCenter)
            y += std::max(0.0, (rect.height() - pitch * placed.lineCount) / 2);
        else if (style.alignment & Qt::AlignBottom)
            y += std::max(0.0, rect.height() - pitch * placed.lineCount);
        // The baseline sits where the font's height is centred in the line's pitch.
        const double baseline = (pitch - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();

        // Left-aligned lines (the long lists) go out as runs of the font's glyphs, cut where the next
        // glyph would cross the edge: no shaping and no measuring of each line, which a list of
        // thousands of pages would feel. Text the font has no glyph for takes the general path.
        QRawFont raw;
        if ((style.alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft) {
            raw = QRawFont::fromFont(style.font);
            if (raw.isValid())
                raw.setPixelSize(style.font.pointSizeF() * device.logicalDpiY() / 72.0);
        }
        for (int i = 0; i < placed.lineCount; ++i, y += pitch) {
            const QString& line = style.lines[placed.firstLine + i];
            if (line.isEmpty())
                continue;
            if (raw.isValid()) {
                QList<quint32> glyphs = raw.glyphIndexesForString(line);
                if (!glyphs.contains(0u)) {
                    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
                    QList<QPointF> positions;
                    positions.reserve(glyphs.size());
                    double x = 0;
                    for (const QPointF& advance : advances) {
                        if (x + advance.x() > rect.width() + kEpsilon)
                            break;
                        positions.append(QPointF(x, 0));
                        x += advance.x();
                    }
                    glyphs.resize(positions.size());
                    QGlyphRun run;
                    run.setRawFont(raw);
                    run.setGlyphIndexes(glyphs);
                    run.setPositions(positions);
                    painter.drawGlyphRun(QPointF(rect.left(), y + baseline), run);
                    continue;
                }
            }
            const QString text = cutToWidth(line, metrics, rect.width());
            if (text.isEmpty())
                continue;
            double x = rect.left();
            if (style.alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
                const double free = rect.width() - metrics.horizontalAdvance(text);
                x += (style.alignment & Qt::AlignRight) ? free : free / 2;
            }
            painter.drawText(QPointF(x, y + baseline), text);
        }
        painter.restore();
    }
}

bool Report::paint(QPagedPaintDevice* device, int first, int last, int copies) const {
    if (last < 0 || last >= pageCount())
        last = pageCount() - 1;
    first = std::max(first, 0);
    // The whole sheet is the painter's; the engine keeps the margins itself.
    QPageLayout layout = m_page.layout();
    layout.setMode(QPageLayout::FullPageMode);
    device->setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    bool firstSheet = true;
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        for (int i = first; i <= last; ++i) {
            if (!firstSheet && !device->newPage()) {
                painter.end();
                return false;
            }
            firstSheet = false;
            paintPage(painter, *device, i);
        }
    }
    return painter.end();
}

PrintOutcome Report::print(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_name);
    printer.setCreator(QStringLiteral("Foliarium"));
    printer.setPageLayout(m_page.layout());
    if (!printdialog::ask(printer, pageCount(), parent))
        return PrintOutcome::Cancelled;

    int first = 0;
    int last = pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(printer.toPage() > 0 ? printer.toPage() - 1 : last, last);
    }
    // A printer that cannot make copies itself (a PDF file) gets each copy painted.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (first > last)
        return PrintOutcome::Cancelled;
    return paint(&printer, first, last, copies) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

} // namespace report
