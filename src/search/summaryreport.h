#pragma once
// The printed summary of a search window's list: one report definition, the same in the three search
// windows; only the title differs.

#include "report/report.h"

#include <QStringList>

#include <memory>

namespace summary {

inline constexpr char kReportName[] = "Riepilogo dati";
// The height of one listed line and the room the data band keeps below the lines, in report units.
inline constexpr double kLineHeight = 12.822;
inline constexpr double kDataBandExtra = 10;
inline constexpr char kDateBar[] = "Stampa eseguita in data [DATE]";

// A4 landscape, 10 mm margins; the title bar ReportTitle/txtTitolo, the data band MasterData/txtRiepilogo
// in Courier New 8, the date bar Footer/txtPagina.
std::unique_ptr<report::Report> makeReport();

// Writes the title and the lines into the report and sets the two heights from the number of lines.
void fill(report::Report& report, const QString& title, const QStringList& lines);

} // namespace summary
