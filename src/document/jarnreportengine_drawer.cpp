#include "document/jarnreportengine_drawer.h"

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_exceptions.h"
#include "foundation/uiusermessageprocessor.h"

TJarnReportDrawer::TJarnReportDrawer(const TJarnReportReferenceDevice &device, IProcessUserMessage *messages)
    : FReferenceDevice(device), FMessages(messages)
{
}

TJarnReportDrawer::~TJarnReportDrawer() = default;

void TJarnReportDrawer::setOrientation(TJarnReportPosition &, TJarnReportOrientation) {}

QString TJarnReportDrawer::ExpandLogicalFields(const QString &text) const
{
    // Most texts hold no field, and reading and formatting the clock costs more than looking.
    if (!text.contains(QLatin1String("{$")))
        return text;
    return ExpandDateTimeFields(text, Now());
}

void TJarnReportDrawer::setPixPerInch(double pixelsPerInchH, double pixelsPerInchV)
{
    FPixPerInchH = static_cast<float>(pixelsPerInchH);
    FPixPerInchV = static_cast<float>(pixelsPerInchV);
}

void TJarnReportDrawer::activatePage(TJarnReportPage *page)
{
    FPages.activatePage(page, FCurState.Style);
}

TJarnReportPage *TJarnReportDrawer::pageAt(int column, int row)
{
    if (TJarnReportPage *page = FPages.getPage(column, row))
        return page;
    return FPages.addPage(column, row, newPage(column, row));
}

TJarnReportPage *TJarnReportDrawer::activatePageAt(int column, int row)
{
    TJarnReportPage *page = pageAt(column, row);
    activatePage(page);
    return page;
}

void TJarnReportDrawer::addTableCell(TJarnReportCell *cell)
{
    FCurTableCells.push_back(cell);
}

void TJarnReportDrawer::removeTableCell(TJarnReportCell *cell)
{
    if (FCurTableCells.empty() || FCurTableCells.back() != cell)
        throw EJarnReportException(
            QStringLiteral("TJarnReportDrawer.removeTableCell: Trying to remove a table "
                           "cell that is not at the top of the stack."));
    FCurTableCells.pop_back();
}

TJarnReportTableCellBase *TJarnReportDrawer::getCurTableCell() const
{
    if (FCurTableCells.empty())
        return nullptr;
    auto *table = dynamic_cast<TJarnReportTableCellBase *>(FCurTableCells.back());
    if (!table)
        throw EJarnReportException(QStringLiteral("TJarnReportDrawer.getCurTableCell: Item in stack is not a "
                                                  "TJarnReportTableCell for some reason."));
    return table;
}

void TJarnReportDrawer::applyStyle(const TJarnReportPosition &position)
{
    // The page is activated first: applying a style to a page that is not active would raise.
    if (!position.Page())
        return;
    activatePage(position.Page());
    position.Page()->setStyle(FCurState.Style);
}

void TJarnReportDrawer::setStyle(TJarnReportPosition &position, int index)
{
    if (index == -1)
        return;
    CheckListIndex(index, FStyles ? FStyles->Count() : 0);
    FCurState.Style = FStyles->getStyle(index);
    applyStyle(position);
}

void TJarnReportDrawer::setTextStyle(TJarnReportPosition &position, const TJarnReportTextStyle &textStyle)
{
    FCurState.Style.TextStyle = textStyle;
    applyStyle(position);
}

void TJarnReportDrawer::setAlignment(TJarnReportPosition &position, TJarnReportAlignment alignment)
{
    FCurState.Style.TextStyle.Alignment = alignment;
    applyStyle(position);
}

void TJarnReportDrawer::setSpacings(TJarnReportPosition &position, const TJarnReportSpacings &spacings)
{
    FCurState.Style.Spacings = spacings;
    applyStyle(position);
}

void TJarnReportDrawer::setBrush(TJarnReportPosition &position, const TJarnReportBrush &brush)
{
    FCurState.Style.Brush = brush;
    applyStyle(position);
}

void TJarnReportDrawer::setPen(TJarnReportPosition &position, const TPenValues &pen)
{
    FCurState.Style.Pen = pen;
    applyStyle(position);
}

void TJarnReportDrawer::setIndentationFromStyle(TJarnReportPosition &position, int index)
{
    CheckListIndex(index, FStyles ? FStyles->Count() : 0);
    FCurState.Style.Indentations = FStyles->getStyle(index).Indentations;
    applyStyle(position);
}

void TJarnReportDrawer::setWatermarks(TJarnReportPosition &position, const QList<QImage> &bitmaps)
{
    FWatermarks.setWatermarks(bitmaps);
    if (position.Page())
        position.Page()->setWatermarks(FWatermarks);
}

void TJarnReportDrawer::saveState()
{
    FSavedStates.push_back(FCurState);
}

const TJarnReportDrawerState &TJarnReportDrawer::topSavedState() const
{
    CheckListIndex(static_cast<int>(FSavedStates.size()) - 1, static_cast<int>(FSavedStates.size()));
    return FSavedStates.back();
}

void TJarnReportDrawer::restoreState()
{
    FCurState = topSavedState();
    FSavedStates.pop_back();
    reactivateMostRecentPage();
}

void TJarnReportDrawer::restoreDrawingAttrs()
{
    FCurState.copyDrawingAttrs(topSavedState());
    FSavedStates.pop_back();
    reactivateMostRecentPage();
}

void TJarnReportDrawer::dropSavedState()
{
    topSavedState();
    FSavedStates.pop_back();
}

void TJarnReportDrawer::reactivateMostRecentPage()
{
    const TJarnReportPageCacher &cache = FPages.PageCacher();
    if (cache.Count() == 0)
        return;
    TJarnReportPage *page = cache.getByIndex(0);
    activatePage(page);
    page->setStyle(FCurState.Style);
}

void TJarnReportDrawer::discardPages()
{
    FSequentialPages.Clear();
    FPages.Clear();
}

TJarnReportPosition TJarnReportDrawer::beginPass(TJarnReportStyle *style, TJarnReportMode mode)
{
    discardPages();
    FDrawingMode = mode;
    FStyles = style;
    if (FStyles)
        FStyles->CreateStyles(RoundInt(referenceDevice().PixelsPerInchY));
    resetDrawingState();
    FWatermarks.Clear();
    TJarnReportPosition start(this, 0, 0, 0, 0);
    start.activatePage();
    return start;
}

void TJarnReportDrawer::endPass()
{
    FPages.DeactivateAll();
    FSequentialPages.Clear();
    for (TJarnReportPage *page : FPages.PagesInReadingOrder())
        if (!page->CanvasEmpty())
            FSequentialPages.Add(page);
}

void TJarnReportDrawer::resetDrawingState()
{
    FCurState = TJarnReportDrawerState();
    FSavedStates.clear();
    FCurTableCells.clear();
}

void TJarnReportDrawer::layOutDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style)
{
    FLayoutFailed = false;
    try {
        TJarnReportDrawDocumentAtPosition walk;
        walk.FPosition = beginPass(style, FDrawingMode);
        walk.FObjectCount = FObjectsLaidOut;
        walk.DrawDocument(document);
    } catch (const std::exception &error) {
        FLayoutFailed = true;
        const auto *own = dynamic_cast<const Exception *>(&error);
        const QString message = own ? own->Message() : QString::fromLocal8Bit(error.what());
        if (FMessages)
            FMessages->processUserMessage(
                QString(),
                QStringLiteral("Unexpected error when drawing the report: Error returned: \"") + message +
                    u'"',
                QString());
    }
    endPass();
}
