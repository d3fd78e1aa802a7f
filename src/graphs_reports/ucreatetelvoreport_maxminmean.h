#pragma once
// The daily maximum, minimum and mean chart on paper: the chart's picture
// placed on as many pages as it needs, centred, for the daily window's printing
// and preview.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportstyles.h"

#include <QPageLayout>

#include <memory>

class IProcessUserMessage;
class TCalculateTelvo2bScore;
class TDrawMaxMinMeanGraphToMetaFile;
class TPrintTarget;
class TSpirometryRecordReadOnly;

class TMaxMinMeanReport : public TObject
{
public:
    TMaxMinMeanReport();
    ~TMaxMinMeanReport() override;

    // The record and the calculations stay the caller's; the target and the sink
    // must outlive the drawer.
    void UpdateReport(TPrintTarget &printer, const TSpirometryRecordReadOnly *record,
                      const TCalculateTelvo2bScore *calculation, IProcessUserMessage &messages,
                      const QPageLayout &pageSetup, bool hideComplexScores,
                      const TCalculateTelvo2bScore *solarData);
    // Frees the chart and the drawer and empties the document.
    void FreeReport();

    TJarnReportPrinterDrawer *Drawer() const { return FDrawer.get(); }
    TJarnReportDocument *Document() const { return FDocument.get(); }
    TJarnReportStyle *Style() const { return FStyle.get(); }

private:
    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportPrinterDrawer> FDrawer;
    std::unique_ptr<TDrawMaxMinMeanGraphToMetaFile> FGraphDrawer;
    std::unique_ptr<TJarnReportStyle> FStyle;
};
