// The printed interpretation report of hand-built records, laid out on A4 and read back from the PDF.

#include "graphs_reports/ucreatetelvoreport.h"

#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/printtarget.h"
#include "graphtesting.h"
#include "support/qtprinters.h"
#include "support_gui/lookfolder.h"
#include "support_gui/pdftext.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TPrintedReport
{
    QStringList Pages;
    bool AnyConclusions = false;
    int HourlyGraphs = 0;
    int FromWakeGraphs = 0;
    QStringList TableNames;
    QStringList FooterNames;
    TRecordingSink Sink;
};

QStringList TableNames(const TJarnReportDocumentObjectList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        if (const auto *table = dynamic_cast<const TJarnReportTableObject *>(list.getByIndex(i)))
            names << table->Name();
    return names;
}

// Builds the record, calculates it with the builder's settings and prints its report to a PDF at 300 dpi,
// kept in the look folder under the name.
TPrintedReport Print(const std::function<void(TRecordBuilder &)> &build, const QString &name,
                     const std::function<void(TInterpretation &)> &settings = {})
{
    TPrintedReport report;
    TRecordBuilder builder;
    build(builder);
    if (settings)
        settings(*builder.Settings.Editable());
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    const std::unique_ptr<TCalculateTelvo2bScore> calc =
        CalculateRecord(*record->Locked(), *builder.Settings.Locked(), report.Sink);
    const QString file = LookFolder() + name + QStringLiteral(".pdf");
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    TPrintTarget target(writer);
    TTelvoPrinterReportGenerator generator;
    report.AnyConclusions = generator.UpdateReport(record.get(), calc.get(), false, target, report.Sink);
    report.HourlyGraphs = generator.NumHourlyGraphs();
    report.FromWakeGraphs = generator.NumHourlyFWGraphs();
    report.TableNames = TableNames(generator.Document());
    report.FooterNames = TableNames(generator.Document().Footer());
    generator.PrinterDrawer()->DrawDocument(generator.Document(), &generator.Style(),
                                            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                        QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    EXPECT_TRUE(generator.PrinterDrawer()->Print(false, -1, -1, 1, false, false));
    report.Pages = PdfPageTexts(file);
    return report;
}

// The page (from 1) whose text holds the words; 0 when none does.
int PageOf(const TPrintedReport &report, const QString &words)
{
    for (int i = 0; i < report.Pages.size(); ++i)
        if (report.Pages[i].simplified().contains(words))
            return i + 1;
    return 0;
}

// The texts' positions in the whole report are increasing: they come in this order.
void ExpectInOrder(const TPrintedReport &report, const QStringList &texts)
{
    const QString all = report.Pages.join(QLatin1Char('\n')).simplified();
    qsizetype at = 0;
    for (const QString &text : texts) {
        const qsizetype found = all.indexOf(text.simplified(), at);
        EXPECT_GE(found, 0) << text.toStdString() << " missing after position " << at;
        if (found >= 0)
            at = found + 1;
    }
}

// Four weeks of day shifts that fall at work, with a predicted value and two opinions, one deleted.
void WorkEffect(TRecordBuilder &record)
{
    record.Patient(QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("H123"));
    record.Predicted(ortPEF, 560);
    record.Weeks(4);
    record.Opinion(QStringLiteral("Falls at work"), esProbable);
    record.Comment(QStringLiteral("Cold\r\nsecond line"), At(3, 0), At(3, 23), false);
}

TEST(InterpretationReport, AClearWorkEffectWithAPredictedValue)
{
    const TPrintedReport report = Print(WorkEffect, QStringLiteral("report-workeffect"));
    ASSERT_TRUE(report.AnyConclusions);
    ASSERT_GE(report.Pages.size(), 4);
    // The daily chart leads with its opinions and comments; one clock-time graph shares its page with the
    // graphs from waking on paper; the conclusions start a page of their own.
    EXPECT_EQ(PageOf(report, QStringLiteral("Daily Max")), 1);
    EXPECT_EQ(PageOf(report, QStringLiteral("Opinions And Comments")), 1);
    EXPECT_EQ(report.HourlyGraphs, 1);
    const int hourly = PageOf(report, QStringLiteral("Average Hour for Rest and Day Shift days"));
    EXPECT_GT(hourly, 1);
    EXPECT_EQ(PageOf(report, QStringLiteral("Average Hour from Waking for Rest and Day Shift days")), hourly);
    EXPECT_GT(PageOf(report, QStringLiteral("Patient Details")),
              PageOf(report, QStringLiteral("Mean day of period")));
    ExpectInOrder(report,
                  {QStringLiteral("Opinions And Comments"), QStringLiteral("Probable occupational asthma"),
                   QStringLiteral("Falls at work"), QStringLiteral("Cold"), QStringLiteral("second line"),
                   QStringLiteral("Patient Details"), QStringLiteral("Name"), QStringLiteral("Ann Smith"),
                   QStringLiteral("Patient ID"), QStringLiteral("H123"), QStringLiteral("Quality"),
                   QStringLiteral("Number Preference"), QStringLiteral("Diurnal Variation"),
                   QStringLiteral("By Predicted"), QStringLiteral("Whole Record"), QStringLiteral("Scores"),
                   QStringLiteral("Probable occupational asthma, Falls at work (dr who)"),
                   QStringLiteral("Telvo score"),
                   QStringLiteral("Rest - Work PEF Difference Percent Predicted")});
    EXPECT_EQ(PageOf(report, QStringLiteral("There is no predicted")), 0);
    EXPECT_TRUE(report.TableNames.contains(QStringLiteral("dvtable")));
    // One exposure in the record's settings: no exposure table.
    EXPECT_FALSE(report.TableNames.contains(QStringLiteral("wetable")));
    EXPECT_EQ(report.FooterNames, QStringList{QStringLiteral("footertable")});
    // The footer on every page.
    for (int i = 0; i < report.Pages.size(); ++i) {
        EXPECT_TRUE(
            report.Pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(report.Pages.size())));
        EXPECT_TRUE(report.Pages[i].simplified().contains(QStringLiteral("Ann Smith, H123")));
        EXPECT_TRUE(report.Pages[i].contains(QStringLiteral("Job Entered")));
    }
}

TEST(InterpretationReport, WithoutWorkReadingsNoScoresAndNoWarnings)
{
    for (const bool opinion : {false, true}) {
        const TPrintedReport report = Print(
            [&](TRecordBuilder &record) {
                ReadingDays(
                    record, 14, {8, 12, 16, 20}, [](int, int) { return 500.0F; }, false);
                if (opinion)
                    record.Opinion(QStringLiteral("Nothing at work"), esNo);
            },
            QStringLiteral("report-nowork"));
        ASSERT_TRUE(report.AnyConclusions);
        const QString all = report.Pages.join(QLatin1Char('\n')).simplified();
        EXPECT_EQ(all.contains(QStringLiteral("Not enough data to calculate scores.")), !opinion);
        EXPECT_EQ(all.contains(QStringLiteral(
                      "No evidence of occupational asthma on this record, Nothing at work (dr who)")),
                  opinion);
        EXPECT_FALSE(all.contains(QStringLiteral("Telvo score")));
        EXPECT_FALSE(all.contains(QStringLiteral("Warning")));
        EXPECT_FALSE(all.contains(QStringLiteral("There is no predicted")));
    }
}

// Weeks of day shifts at two exposures in turn, without a predicted value.
TEST(InterpretationReport, TwoExposuresWithoutAPredictedValue)
{
    const TPrintedReport report = Print(
        [](TRecordBuilder &record) {
            record.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Work"), true,
                                                                        0x000000FF);
            record.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Home"), true,
                                                                        0x0000FF00);
            record.Diary(42, [](TRecordBuilder &r, int day) {
                r.Event(oeWakeUp, At(day, 6));
                const bool work = day % 7 < 5;
                if (work)
                    r.StartWork(At(day, 8), (day / 7) % 2);
                for (int h = 6; h <= 22; h += 2)
                    r.Reading(At(day, h, 10), work && h > 8 ? 430 + 10 * ((day / 7) % 2) : 500);
                if (work)
                    r.Event(oeEndWork, At(day, 16));
                r.Event(oeGoToBed, At(day, 23));
            });
        },
        QStringLiteral("report-twoexposures"),
        [](TInterpretation &settings) { settings.WorkExposures()->getWorkExposure(1)->setIncluded(true); });
    ASSERT_TRUE(report.AnyConclusions);
    // The day-shift graph and one graph per exposure, by clock time and from waking.
    EXPECT_EQ(report.HourlyGraphs, 3);
    EXPECT_EQ(report.FromWakeGraphs, 3);
    ExpectInOrder(report, {QStringLiteral("Work Exposures"), QStringLiteral("Work (in)"),
                           QStringLiteral("l/min"), QStringLiteral("Home (in)"), QStringLiteral("Scores"),
                           QStringLiteral("There is no predicted PEF for this record."),
                           QStringLiteral("Rest - Work PEF Difference Absolute")});
}

} // namespace
