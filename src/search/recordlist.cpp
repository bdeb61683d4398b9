/*
 * Holds one search's result lines and shows them in a single-selection list. ListingModel keeps
 * parallel per-row arrays: the text, the card number, and the year and excerpt, which are kept
 * only when some card has them. setFound replaces all of these inside one model reset. RecordList
 * shows the model with one row height for every line. A left double-click, or an unmodified Enter
 * while a line is selected, emits lineDoubleClicked.
 */
#include "recordlist.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

ListingModel::ListingModel(QObject* parent) : QAbstractListModel(parent), m_font(lineFont()) {
    // A fixed width of kLineWidth and the font height plus 2 pixels make every row the same size,
    // which setUniformItemSizes in RecordList relies on.
    m_lineSize = QSize(kLineWidth, QFontMetrics(m_font).height() + 2);
}

QFont ListingModel::lineFont() {
    QFont font(QStringLiteral("Courier New"), 12);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

void ListingModel::setFound(std::vector<FoundCard> found) {
    beginResetModel();
    m_lines.clear();
    m_numbers.clear();
    m_years.clear();
    m_excerpts.clear();
    m_lines.reserve(qsizetype(found.size()));
    m_numbers.reserve(found.size());
    // Years and excerpts are stored only if at least one card has them, so each vector is either
    // empty or has one entry per line. cardYear and excerpt check for the empty case.
    const bool years = std::any_of(found.begin(), found.end(), [](const FoundCard& f) { return f.year != 0; });
    const bool excerpts =
        std::any_of(found.begin(), found.end(), [](const FoundCard& f) { return !f.excerpt.isEmpty(); });
    // found is taken by value, so moving the line and excerpt strings out of it affects only this
    // copy.
    for (FoundCard& f : found) {
        // Over several years each line begins with the year of its card.
        m_lines.append(years ? yearText(f.year) + QStringLiteral("  ") + f.line : std::move(f.line));
        m_numbers.push_back(f.number);
        if (years)
            m_years.push_back(f.year);
        if (excerpts)
            m_excerpts.append(std::move(f.excerpt));
    }
    endResetModel();
}

void ListingModel::clear() {
    setFound({});
}

int ListingModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_lines.at(index.row());
    case Qt::FontRole:
        return m_font;
    case Qt::ForegroundRole:
        return QBrush(QColor(0, 0, 0));
    case Qt::SizeHintRole:
        return m_lineSize;
    case Qt::ToolTipRole:
        // value() returns an empty string past the end, so when no excerpts are stored the line
        // has no tooltip.
        return m_excerpts.value(index.row()).isEmpty() ? QVariant() : QVariant(m_excerpts.value(index.row()));
    default:
        return QVariant();
    }
}

RecordList::RecordList(QWidget* parent) : QListView(parent), m_model(new ListingModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(ListingModel::lineFont());
    setStyleSheet(QStringLiteral("QListView { background: white; }"));
}

int RecordList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RecordList::selectRow(int row) {
    // A row outside 0..rowCount-1 gives an invalid index, and the call then does nothing.
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return;
    // ClearAndSelect makes this row the only selected one and also the current one, so keyboard
    // moves start from it.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void RecordList::showScrollBars() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void RecordList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first, so the clicked line is already selected when the signal asks
    // for selectedRow.
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit lineDoubleClicked();
}

// Enter on the selected line does what a double-click does: the keyboard's way to recall a card.
void RecordList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // Auto-repeat is ignored, so holding Enter recalls only once. The key is accepted even
        // with no selection, so it never reaches the dialog.
        if (!event->isAutoRepeat() && selectedRow() >= 0)
            emit lineDoubleClicked();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
