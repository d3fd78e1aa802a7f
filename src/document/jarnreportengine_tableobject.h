#pragma once
// The table object: the document object that holds a table cell with its positioner and an optional
// header (a title, usually). The header and the table are laid out as one block, and when the first
// RowsWithHeader rows (ColsWithHeader columns) would not start on the header's page, the block moves to
// the next page and is laid out once more. The header is drawn once, above the table; it is not repeated
// on the pages the table continues on. And the builders that make tables and their cells.
//
// The table object owns its header objects and its table cell.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_tablecell.h"
#include "document/jarnreportengine_tableformer.h"

#include <QString>

#include <memory>
#include <vector>

class TJarnReportTableObject : public TJarnReportTableObjectBase
{
public:
    TJarnReportTableObject(std::unique_ptr<TJarnReportTableCell> table,
                           std::unique_ptr<TJarnReportPositionerFromLastCell> positioner,
                           int keepTogetherRows, int keepTogetherCols);
    ~TJarnReportTableObject() override;

    // Not fixed when rows or columns are kept with the header (the block may move); otherwise each holds
    // when it holds for every header object and the table.
    bool widthIsFixed(TJarnReportDrawer &drawer) const override;
    bool heightIsFixed(TJarnReportDrawer &drawer) const override;
    bool widthIsStable(TJarnReportDrawer &drawer) const override;
    bool heightIsStable(TJarnReportDrawer &drawer) const override;
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    // Lays the header and the table out, kept together as asked; the walk is left at where it was and
    // its corners are the table's.
    void positionObject(TJarnReportWalkState &walk) override;
    // After positionObject, nothing; placed by a container, lays out at the walk's position and gives
    // the block's size.
    void measureObject(TJarnReportWalkState &walk) override;
    // Every header object, then the table, where they were laid out.
    void drawObject(TJarnReportWalkState &walk) override;

    // A display object of the cell placed by the type and modifiers.
    void AddToHeader(std::unique_ptr<TJarnReportCell> cell, TJarnReportPositionFromCellType PositionType,
                     TJarnReportChangePositionTypes PositionModifiers);
    // A command; refused with EKeepTogetherError while the header is empty (the command stays the
    // caller's).
    template <class T> void AddToHeader(std::unique_ptr<T> &&command)
    {
        checkHeaderCommand();
        FHeader.Add(std::make_unique<TJarnReportKeepTogetherData>(
            std::unique_ptr<TJarnReportCommandObject>(std::move(command))));
    }

    TJarnReportTableCell *TableCell() const;
    const TJarnReportKeepTogetherDataList &Header() const { return FHeader; }
    int KeepTogetherRows() const { return FKeepTogetherRows; }
    int KeepTogetherCols() const { return FKeepTogetherCols; }
    // The table cell's.
    QString Name() const;
    void setName(const QString &name);

private:
    void checkHeaderCommand() const;
    // Lays the block out from the table start, once more from the next page when rows or columns kept
    // with the header would start on another page.
    void layOut(TJarnReportWalkState &walk);
    void attempt(TJarnReportWalkState &walk);
    template <class TQuery> bool everyObject(TQuery query) const;

    TJarnReportKeepTogetherDataList FHeader;
    TJarnReportPosition FTableStartPosition;
    TJarnReportPosition FHeaderStartPosition;
    std::unique_ptr<TJarnReportKeepTogetherData> FTable;
    int FKeepTogetherRows;
    int FKeepTogetherCols;
    // positionObject has laid the block out for the measureObject that follows it.
    bool FLaidOut = false;
};

// Builders. Every builder takes the cells, commands and former cells given to it.

// A single-line text cell in a former cell, with the style's set-style command unless StyleIndex is -1.
std::unique_ptr<TJarnReportTableFormerCell>
CreateTextTableCell(const QString &Text, int StyleIndex, int ColSpan, int RowSpan, bool AllowSplitAcross,
                    bool AllowSplitDown, std::unique_ptr<TJarnReportCommandObject> Command,
                    TJarnReportTableCellOptions Options);
std::unique_ptr<TJarnReportTableFormerCell> CreateParagraphTableCell(
    const QString &Text, int WidthValue, int StyleIndex, TJarnReportNNSMeasurementType WidthType, int ColSpan,
    int RowSpan, bool AllowSplitAcross, bool AllowSplitDown,
    std::unique_ptr<TJarnReportCommandObject> Command, TJarnReportTableCellOptions Options);
std::unique_ptr<TJarnReportTableFormerCell> CreateShrinkingParagraphTableCell(
    const QString &Text, int WidthValue, int StyleIndex, TJarnReportNNSMeasurementType WidthType,
    std::unique_ptr<TJarnReportCommandObject> Command, TJarnReportTableCellOptions Options, int ColSpan,
    int RowSpan, bool AllowSplitAcross, bool AllowSplitDown);

// A table of Rows x Columns cells given row by row (nullptr where a span covers the place), appended to
// the document. Another number of cells raises EBadlyFormedTable "Number of cells passed differs from
// number of cells in table."; rows and columns beyond the flag arrays may not be split across pages. The
// table stays reachable through the returned pointer while the document lives.
TJarnReportTableObject *AddTable(const QString &Name, TJarnReportDocumentObjectList &Document,
                                 TJarnReportPositionFromCellType PositionType,
                                 TJarnReportChangePositionTypes PositionModifiers, int Rows, int Columns,
                                 int RowsKeepWithHeader, int ColsKeepWithHeader,
                                 const std::vector<bool> &RowsAllowSplitAcrossPages,
                                 const std::vector<bool> &ColsAllowSplitAcrossPages, bool AllowSplitAcross,
                                 bool AllowSplitDown, TJarnReportTableFormerCells Cells);
// A table object of the former's cells (CreateTableCell says what is refused); the former keeps its
// counts and no cells.
std::unique_ptr<TJarnReportTableObject> CreateTableObject(const QString &Name,
                                                          TJarnReportPositionFromCellType PositionType,
                                                          TJarnReportChangePositionTypes PositionModifiers,
                                                          TJarnReportTableFormer &Former);
TJarnReportTableObject *AddTableObject(const QString &Name, TJarnReportDocumentObjectList &Document,
                                       TJarnReportPositionFromCellType PositionType,
                                       TJarnReportChangePositionTypes PositionModifiers,
                                       TJarnReportTableFormer &Former);
// A title in the table's header: the text across the remaining width, a set-style command for
// StyleIndex and a rule as high as that style's size below it.
void AddTableHeaderTitle(TJarnReportTableObject &Table, const QString &Text, int StyleIndex,
                         TJarnReportPositionFromCellType PositionType,
                         TJarnReportChangePositionTypes PositionModifiers);
