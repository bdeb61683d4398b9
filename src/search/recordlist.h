#pragma once
// The result list of a search window: one listing line per found card, in the order the search
// delivers them, each line keeping (out of sight) the number of the card it stands for.

#include "core/search.h"

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QStringList>

#include <vector>

class ListingModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListingModel(QObject* parent = nullptr);

    // Replaces the lines in one go; `found` is already in listing order.
    void setFound(std::vector<FoundCard> found);
    void clear();

    const QStringList& lines() const { return m_lines; }
    qint64 cardNumber(int row) const { return m_numbers[std::size_t(row)]; }
    // The year of the line's archive in a search over several years; 0 otherwise.
    int cardYear(int row) const { return m_years.empty() ? 0 : m_years[std::size_t(row)]; }
    // Where the keys were found, for a card whose hit the line does not show; empty otherwise.
    QString excerpt(int row) const { return m_excerpts.value(row); }

    // Every line is laid out this wide, wider than the list, so long lines scroll sideways.
    static constexpr int kLineWidth = 1600;
    static QFont lineFont();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_lines;
    std::vector<qint64> m_numbers;
    std::vector<int> m_years;
    QStringList m_excerpts;
    QFont m_font;
    QSize m_lineSize;
};

// The list box: single selection, all lines of one height, a double-click reported after the
// click has selected its line; Enter on the selected line is reported the same way.
class RecordList : public QListView {
    Q_OBJECT
public:
    explicit RecordList(QWidget* parent = nullptr);
    ListingModel* listing() const { return m_model; }

    // The selected line, -1 when none is.
    int selectedRow() const;
    void selectRow(int row);
    // Shows the scroll bars (after a search).
    void showScrollBars();

signals:
    void lineDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ListingModel* m_model;
};
