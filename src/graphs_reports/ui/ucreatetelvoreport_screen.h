#pragma once
// The interpretation report laid out on screen: one screen page per section (daily chart, time of day,
// time from waking, shift trends, conclusions), the daily chart answering the mouse through the
// handlers the window fills in. The combined form is the plain report; the form with buttons adds the
// buttons that act on the record (add, edit and delete comments and opinions, check the outliers, set
// the settings as recommended) and, in the advanced modes, the day explanations.
//
// The reference widget is the window's daily panel: the buttons take its font and are placed on the
// panels the window names. A button's work runs in the next turn of the event loop, so that the report
// it belongs to may be rebuilt meanwhile; nothing it raises leaves the event loop.

#include "document/jarnreportengine_mouseevents.h"
#include "graphs_reports/ucreatetelvoreport.h"

#include <QPointer>

class QWidget;
class TJarnReportScreenDrawer;
class TJarnReportScreenPage;
class TJarnReportTableFormerCell;

class TTelvoScreenCombinedReportGenerator : public TTelvoReportGenerator
{
public:
    TTelvoScreenCombinedReportGenerator();

    // Generates for the screen with the widget as reference, then makes the screen drawer (pages of 500
    // by 500 until measured). The record, calculation, sink and widget must outlive the report.
    // Raises as GenerateReport does.
    bool UpdateReport(TSpirometryRecordContainer *container, const TCalculateTelvo2bScore *calculation,
                      IProcessUserMessage &messages, int formPixelsPerInch, QWidget &refCanvas,
                      bool hideComplexScores);
    // Measures and draws the pages; the buttons are disabled for a read-only record. Running out of
    // memory is told as "There is not enough memory to show the report." and leaves the report as far
    // as it got; other errors propagate.
    void Draw() { DrawThrough(rsConclusions); }
    // The same for the sections up to the one given alone, whose pages come out as Draw makes them: the
    // pages of the later sections are none until Draw.
    void DrawThrough(TSection last);
    // Whether the section's page was laid out by the last drawing; false for an absent section.
    bool SectionDrawn(TSection section) const
    {
        return FPageIndexes[section] >= 0 && section <= FDrawnThrough;
    }

    bool GenerateReport(TSpirometryRecordContainer *container, const TCalculateTelvo2bScore *calculation,
                        bool hideComplexScores, const QPaintDevice &reference, bool forPrinter) override;
    void AddMaxMinMeanGraph() override;
    void AddScoreTable() override;
    void HideControls() override;
    void FreeReport() override;

    TJarnReportScreenDrawer *ScreenDrawer() const;
    // The section's index among the screen pages, -1 when the report has no such section.
    int SectionPageIndex(TSection section) const { return FPageIndexes[section]; }
    // None without a drawer, for an absent section, or past the pages drawn.
    TJarnReportScreenPage *SectionPage(TSection section) const;
    TJarnReportScreenPage *MaxMinMeanPage() const { return SectionPage(rsMaxMinMean); }
    TJarnReportScreenPage *HourlyPage() const { return SectionPage(rsHourly); }
    TJarnReportScreenPage *HourlyFromWakePage() const { return SectionPage(rsHourlyFromWake); }
    TJarnReportScreenPage *ShiftTrendsPage() const { return SectionPage(rsShiftTrends); }
    TJarnReportScreenPage *ConclusionsPage() const { return SectionPage(rsConclusions); }
    // Places the embedded controls of the daily (conclusions) page on the parent at the offset.
    void positionMaxMinMeanControls(int x, int y, QWidget *parent) const;
    void positionConclusionControls(int x, int y, QWidget *parent) const;

    // The handlers of the daily chart's cell; the window fills them in.
    TMouseEvents &MaxMinMeanMouseEvents() { return FMaxMinMeanMouseEvents; }
    // The daily chart of the report; none without one.
    const TDrawMaxMinMeanGraphToMetaFile *MaxMinMeanChart() const { return maxminmean.get(); }
    // The record the buttons change when the report is of a copy of it: none while the copy is not the
    // record as it is (the click is then left, as a report of the record as it is follows).
    void setEditedRecord(std::function<TSpirometryRecordContainer *()> edited)
    {
        FEditedRecord = std::move(edited);
    }

protected:
    // The record the buttons change; none before the first report.
    TSpirometryRecordContainer *EditedRecord() const { return FEditedRecord ? FEditedRecord() : CPatient; }
    QWidget *RefCanvas() const { return FRefCanvas; }
    IProcessUserMessage &Messages() const;

private:
    QPointer<QWidget> FRefCanvas;
    TMouseEvents FMaxMinMeanMouseEvents;
    std::function<TSpirometryRecordContainer *()> FEditedRecord;
    int FPageIndexes[SectionCount];
    // The last section laid out; -1 for none.
    int FDrawnThrough = -1;
    bool FControlsEnabled = true;
};

class TTelvoScreenReportGenerator : public TTelvoScreenCombinedReportGenerator
{
public:
    void AddOpinionsAndComments() override;
    void AddOpinionRow(int index, const QStringList &lines, TJarnReportTableFormer &former) override;
    void AddCommentRow(int index, const QStringList &lines, TJarnReportTableFormer &former) override;
    void AddQuality() override;
    void AddExtremeReadings() override;
    void AddNotRecommendedWarning() override;

    // The buttons' work, also for the tests: index is into the record's full list.
    void EditComment(int index);
    void DeleteComment(int index);
    void EditOpinion(int index);
    void DeleteOpinion(int index);
    void CheckAllOutliers();
    void SetAsRecommended();

private:
    void AddDayExplanations();
    // A button cell whose work runs in the next turn, reporting what it raises.
    std::unique_ptr<TJarnReportTableFormerCell> Button(const QString &caption, int index, int rowSpan,
                                                       std::function<void(int)> work);
};

// The sink's message when a report does not fit in memory.
inline const QString cNotEnoughMemoryForReport =
    QStringLiteral("There is not enough memory to show the report.");
