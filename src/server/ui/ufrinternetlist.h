#pragma once
// What the patient list and the record list of the patient-details file share: a list of rows that each
// own a copy of the details they show, sorting by a column, an incremental search typed into the list
// with its panel, optional check boxes and the lookups.
//
// Ownership: a row owns its details; the list view owns its rows, so a row's details go when the row is
// cleared, taken out and deleted, or goes with its view. Callers keep pointers to details only while the
// row stays.

#include "foundation/sysutils.h"

#include <QIcon>
#include <QSet>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class TInternetPersonalDetails;

// Which patient-details entries a list shows.
using TInternetDetailsFilter = std::function<bool(const TInternetPersonalDetails &details)>;

// One row: it owns a copy of the details it shows and sorts by its list's sort column and direction.
class TInternetListItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 51;

    explicit TInternetListItem(std::unique_ptr<TInternetPersonalDetails> details);
    ~TInternetListItem() override;

    TInternetPersonalDetails &Details() const { return *FDetails; }
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    std::unique_ptr<TInternetPersonalDetails> FDetails;
};

// The value a date or number column sorts by, kept beside its text, which an owner may overwrite.
constexpr int SortValueRole = Qt::UserRole + 1;

// A list view of details rows that leaves typing to the frame's incremental search.
class TInternetListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TInternetListView(QWidget *parent);

    // Qt's own type-ahead would move the selection under the incremental search.
    void keyboardSearch(const QString &) override {}
    // The width that shows the column's header and every cell whole.
    int ContentWidth(int column) const;

    // The column the rows sort by, and +1 ascending or -1 descending.
    int SortColumn = 2;
    int SortDirection = 1;
    // Sees every key first; true when it took the key.
    std::function<bool(QKeyEvent &event)> KeyHandler;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TfrInternetList : public QWidget
{
    Q_OBJECT

public:
    // The search's panel shows only while the search is on.
    bool UseIncrementalSearch() const { return FUseIncrementalSearch; }
    void setUseIncrementalSearch(bool value);
    // Rows added from now on show a check box.
    bool CheckBoxes() const { return FCheckBoxes; }
    void setCheckBoxes(bool value) { FCheckBoxes = value; }
    // What a double-click on a row (and Enter while searching) runs; nothing by default.
    void setOnDoubleClick(std::function<void()> handler) { FOnDoubleClick = std::move(handler); }

    int SortColumn() const { return lv->SortColumn; }
    int SortDirection() const { return lv->SortDirection; }
    // A click on the current sort column reverses it; on another column sorts ascending by that one.
    void ColumnClick(int column);
    void Sort();

    bool anySelected() const { return !lv->selectedItems().isEmpty(); }
    bool anyChecked() const;
    // The given server id of each ticked row's details.
    QSet<int32_t> CheckedIds(int32_t TInternetPersonalDetails::*id) const;
    // The details of a row, or nothing when the index is no row of details.
    TInternetPersonalDetails *getPersonalDetails(int index) const;
    // The first row whose details the test accepts, or -1.
    static int IndexOf(const QTreeWidget &list, const TInternetDetailsFilter &test);

    // The row's column widths fit header and content; the first column is wider by 16 pixels, and by 16
    // more with check boxes.
    void AutoSizeColumns();
    // The widths AutoSizeColumns gives, and their sum.
    QList<int> ContentWidths() const;
    int ContentsWidth() const;
    // Whether the columns take the width of their contents as long as they fit the list's width, also
    // after each sort and each change of the list's size; off by default.
    void setFitColumnsToWidth(bool value);
    // Column widths of the given contents within the width available: all of each while they fit, else the
    // widest are cut to one width, as wide as the room left allows.
    static QList<int> FitColumnWidths(const QList<int> &contents, int available);
    // Brings the row to the top of the visible rows.
    void scrollToTop(int index);

    // The search's keys; true when the key was taken. Owners that see keys first hand characters here.
    bool IncrementalSearchKeyPress(QKeyEvent &event);
    const QString &SearchString() const { return FSearchString; }
    int SearchIndex() const { return FSearchIndex; }

    QLabel *pincrementalsearch;
    TInternetListView *lv;

protected:
    TfrInternetList(const QStringList &headers, QWidget *parent);

    // A row of copied details in the list (the frame's own or an owner's staging list).
    TInternetListItem *AddRow(QTreeWidget &list, const TInternetPersonalDetails &details);
    // The cells of a new row.
    virtual void FillRow(TInternetListItem &row) const = 0;
    // Patient ID and names, a date as "dd/mm/yyyy" in the fourth column, and the read-only image.
    static void FillPatientColumns(TInternetListItem &row, TDateTime date, bool readOnly);
    // The date as "dd/mm/yyyy" and its sort value; a zero date (a record without readings) and the unknown
    // date (a patient without a date of birth) show empty.
    static void setDateCell(TInternetListItem &row, int column, TDateTime date);
    // Clears the rows of the list, freeing their details, and starts the search afresh.
    void ClearRows(QTreeWidget &list);
    void CopyCheckedRows(TfrInternetList &target) const;
    void ResetSearch();
    // Selects, focuses and shows the row.
    void GoToRow(QTreeWidgetItem *row);
    // What a search that finds nothing leaves: the start row selected again, or nothing selected.
    virtual void NoMatch() = 0;
    void setSearchStart(int index) { FSearchIndex = index; }
    // The image of a read-only entry.
    static QIcon ReadOnlyImage();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FitColumnsToWidth();
    void RunSearch();
    bool RowContains(const QTreeWidgetItem &row, const QString &text) const;

    bool FUseIncrementalSearch = true;
    bool FCheckBoxes = false;
    bool FFitColumnsToWidth = false;
    QString FSearchString;
    int FSearchIndex = -1;
    std::function<void()> FOnDoubleClick;
};
