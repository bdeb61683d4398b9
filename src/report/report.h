#pragma once
// A small page-report engine: a page, bands printed one after the other (a title, a data band, a
// footer) and memos placed in the bands. Lengths are report units of 1/96 inch; mm() converts.
//
// Preparing lays the bands out on pages: each band is printed once, in the order it was added; a band
// that may break continues at the top of the next page, cut between two lines of its memos. The
// prepared pages are then painted on any paged device (a PDF writer, a printer) or on one painter.

#include <QColor>
#include <QDate>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QWidget;

namespace report {

inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;
constexpr double mm(double millimetres) {
    return millimetres * kUnitsPerMm;
}

// The expression a memo with expressions replaces by the date of preparation, as dd/mm/yyyy.
inline constexpr char kDateExpression[] = "[DATE]";

class ReportObject {
public:
    explicit ReportObject(const QString& name) : m_name(name) {}
    virtual ~ReportObject() = default;
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// A box of text lines, placed in its band. Lines are never wrapped: a line wider than the memo is cut
// at its right edge. Lines follow each other at a fixed pitch (lineHeight).
class Memo : public ReportObject {
public:
    Memo(const QString& name, const QRectF& geometry);

    QRectF geometry() const { return m_geometry; } // in its band
    double height() const { return m_geometry.height(); }
    void setHeight(double units) { m_geometry.setHeight(units); }

    // The text, split into lines at its line breaks (CR LF, LF or CR).
    void setText(const QString& text);
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void clearLines() { m_lines.clear(); }
    void appendLine(const QString& line) { m_lines.append(line); }
    int lineCount() const { return int(m_lines.size()); }
    const QStringList& lines() const { return m_lines; }

    QFont font;
    QColor textColour = Qt::black;
    QColor fillColour = Qt::transparent;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    // Whether [DATE] in the text is replaced when the report is prepared. Off for memos that show the
    // user's data, which print as they are.
    bool expressions = false;

    // The distance between two lines; by default 1.2 times the font's size.
    double lineHeight() const;
    void setLineHeight(double units) { m_lineHeight = units; }

private:
    QRectF m_geometry;
    QStringList m_lines;
    double m_lineHeight = 0;
};

class Band : public ReportObject {
public:
    enum class Kind { Title, Data, Footer };
    Band(const QString& name, Kind kind, double height);

    Kind kind() const { return m_kind; }
    double height() const { return m_height; }
    void setHeight(double units) { m_height = units; }
    // A band that may break continues on the next page when it does not fit.
    bool canBreak() const { return m_canBreak; }
    void setCanBreak(bool canBreak) { m_canBreak = canBreak; }

    Memo* addMemo(const QString& name, const QRectF& geometry);
    const std::vector<std::unique_ptr<Memo>>& memos() const { return m_memos; }

private:
    Kind m_kind;
    double m_height;
    bool m_canBreak = false;
    std::vector<std::unique_ptr<Memo>> m_memos;
};

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres

    QPageLayout layout() const;
    // The area inside the margins, in report units.
    QSizeF body() const;
};

enum class PrintOutcome { Printed, Cancelled, Failed };

class Report {
public:
    explicit Report(const QString& name);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The name the print job carries.
    const QString& name() const { return m_name; }
    PageSetup& page() { return m_page; }
    const PageSetup& page() const { return m_page; }

    // Bands print in the order they are added.
    Band* addBand(const QString& name, Band::Kind kind, double height);

    ReportObject* findObject(const QString& name) const;
    Memo* findMemo(const QString& name) const { return dynamic_cast<Memo*>(findObject(name)); }
    Band* findBand(const QString& name) const { return dynamic_cast<Band*>(findObject(name)); }

    // Lays the bands out on pages, discarding the pages of the last preparation. `today` is the date
    // [DATE] stands for.
    void prepare(const QDate& today = QDate::currentDate());
    int pageCount() const { return int(m_pages.size()); }

    // Paints one prepared page; the painter's origin is the page's top-left corner and `device` the
    // device it paints on (for its resolution).
    void paintPage(QPainter& painter, const QPaintDevice& device, int page) const;
    // Paints the prepared pages first..last (0-based; last -1 for the end), one device page each,
    // `copies` times (collated). False when the device could not be painted on.
    bool paint(QPagedPaintDevice* device, int first = 0, int last = -1, int copies = 1) const;

    // Asks through the print dialog (printdialog.h) where to print, then prints the prepared pages
    // under the report's name. The system's own notices (no printer) are the dialog's.
    PrintOutcome print(QWidget* parent) const;

private:
    // A memo's part on one page: its rectangle on the page and the run of lines that falls in it.
    struct Placed {
        int style; // index into m_styles
        QRectF rect;
        int firstLine;
        int lineCount;
    };
    // What a memo looked like when the report was prepared: its lines (evaluated) and style.
    struct Style {
        QStringList lines;
        QFont font;
        QColor textColour;
        QColor fillColour;
        Qt::Alignment alignment;
        double lineHeight;
    };
    using Page = std::vector<Placed>;

    void place(const Band& band, double from, double length, double top, const std::vector<int>& styles);
    static double breakPoint(const Band& band, double from, double room);

    QString m_name;
    PageSetup m_page;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<Style> m_styles;
    std::vector<Page> m_pages;
};

} // namespace report
