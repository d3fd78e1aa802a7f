// The score table's rows and likelihood sentences, chosen from figures alone.

#include "graphs_reports/ucreatetelvoreport_scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Sentences are compared as whole strings, so the spacing is part of what is tested: several have
// two spaces in a row, as in "workers with  a history" or "will have  occupational asthma". A
// space tidied here and not in the table's own text makes the cases that expect the sentence fail.
const QString s83Absolute =
    QStringLiteral("83% of workers with suboptimal data and a score >= 15.7 will have occupational asthma.");
const QString s98Absolute =
    QStringLiteral("98% of workers with optimal data and a score >= 15.7 will have occupational asthma.");
const QString s48Absolute = QStringLiteral(
    "48% of workers with a history suggestive of occupational asthma and suboptimal data and a "
    "score < 15.7 will have  occupational asthma.");
const QString s31Absolute =
    QStringLiteral("31% of workers with  a history suggestive of occupational asthma and optimal data and a "
                   "score < 15.7 will have occupational asthma.");
const QString s86Percent =
    QStringLiteral("86% of workers with optimal data and a score >= 3.3 will have occupational asthma.");
const QString s37Percent = QStringLiteral(
    "37% of workers with  a history suggestive of occupational asthma and suboptimal data and a "
    "score < 3.3 will have occupational asthma.");
const QString s18Percent =
    QStringLiteral("18% of workers with  a history suggestive of occupational asthma and optimal data and a "
                   "score < 3.3 will have  occupational asthma.");
const QString s91ABC =
    QStringLiteral("91% of workers with optimal data and a score >= 15 will have occupational asthma.");
const QString s32ABC =
    QStringLiteral("32% of workers with  a history suggestive of occupational asthma and optimal data and a "
                   "score < 15 will have occupational asthma.");
const QString s93Timepoint = QStringLiteral(
    "93% of workers with analysable data and a positive timepoint score will have occupational asthma.");
const QString s23Timepoint = QStringLiteral(
    "23% of workers with  a history suggestive of occupational asthma and analysable data and a "
    "negative timepoint score  will have occupational asthma.");
const QString s83Telvo = QStringLiteral(
    "83% of workers with sub optimal data and a positive Telvo score will have occupational asthma.");
const QString s92Telvo = QStringLiteral(
    "92% of workers with optimal data and a positive Telvo score will have occupational asthma.");
const QString s36Telvo = QStringLiteral(
    "36% of workers with  a history suggestive of occupational asthma and sub optimal data and a "
    "negative Telvo score will have occupational asthma.");
const QString s26Telvo =
    QStringLiteral("26% of workers with  a history suggestive of occupational asthma and optimal data and a "
                   "negative Telvo score will have occupational asthma.");
const QString sNoPredicted = QStringLiteral("There is no predicted PEF for this record.");

// Stands for a figure that was never worked out. A NaN compares false both with >= and with <, so
// a score holding it belongs on neither side of a threshold and must get neither of the two
// sentences.
const float cNaN = std::numeric_limits<float>::quiet_NaN();
// The nearest single towards zero, which for the positive thresholds used here is the largest
// value still under them: 15.7F goes down by about 0.00000095 and 3.3F by about 0.00000024. The
// pairs of cases at and below a threshold therefore leave no value between them untested.
float Below(float value)
{
    return std::nextafter(value, 0.0F);
}

// A calculated PEF record of a day shift without a predicted value, in basic mode: every score known,
// every quality met, nothing positive (the timepoint test negative).
TScoreFigures Figures()
{
    TScoreFigures f;
    f.ReadingTypeDescription = QStringLiteral("PEF");
    f.ReadingTypeUnits = QStringLiteral("L/Min");
    f.Optimal = true;
    f.AnyComplexes = true;
    // Below the 2.5 at which the Telvo score turns positive, so these figures also give a Telvo
    // sentence. It goes to HeaderSentences and not to the rows, which is why the sentence cases do
    // not list it.
    f.Utilities2 = 1.5F;
    f.OstikCalculated = true;
    // Below 15.7, so with Optimal set the unchanged figures give the 31% sentence.
    f.OstikWR = 10;
    f.Shift = osDay;
    f.ABCQuality = true;
    f.HasFromWakeAreas = true;
    // Only the number shown in the row. Whether the ABC score is positive comes from ABCPositive:
    // the ABCPositive case keeps this 4, far under the 15 its sentence speaks of, and still
    // expects the 91% sentence.
    f.FromWakeAreaPerHour = 4;
    f.HasTimepoint = true;
    f.TimepointQuality = true;
    f.TimepointStatement = QStringLiteral("Timepoint analysis negative");
    f.TimepointPositive = tsNo;
    return f;
}

// Works on a copy and returns it, so a caller must assign the result, and changes made to the
// figures before the call are kept unless they are to the four fields set here.
TScoreFigures WithPredicted(TScoreFigures f)
{
    // Three separate figures with separate effects: RecordPredicted decides on the header's notice
    // that there is no predicted value, a PseudoDaysPredicted of -1 leaves the absolute difference
    // in use, and a PredictedPEF of 0 takes away the percentage and ABC sentences.
    f.RecordPredicted = f.PseudoDaysPredicted = f.PredictedPEF = 500;
    // Below 3.3, so an optimal record gets the 18% sentence until a case sets another percentage.
    f.OstikPredicted = 2;
    return f;
}

// Collects the sentences that stand among the rows, in table order. Those in HeaderSentences are
// not included and are tested on their own.
QStringList Sentences(const TScoreTable &table)
{
    QStringList list;
    for (const TScoreRow &row : table.Rows)
        if (row.Kind == TScoreRow::srSentence)
            list << row.Label;
    return list;
}

// The labels and values of the score rows, "label = value", and statements as they stand.
QStringList ScoreRows(const TScoreTable &table)
{
    // Borders and sentences are left out, so the positions callers use, such as front() or at(1),
    // count score rows and statements and are not indexes into table.Rows.
    QStringList list;
    for (const TScoreRow &row : table.Rows)
        if (row.Kind == TScoreRow::srScore)
            list << row.Label + QStringLiteral(" = ") + row.Value;
        else if (row.Kind == TScoreRow::srStatement)
            list << row.Label;
    return list;
}

// One row of the sentence table: a change to the basic figures and the complete list expected from
// it. Since whole lists are compared, a sentence too many or in the wrong order fails as surely as
// a missing one.
struct TSentenceCase
{
    const char *Name;
    // May alter single fields or replace the figures altogether, as the cases that call
    // WithPredicted do.
    std::function<void(TScoreFigures &)> Change;
    QStringList Expected;
};

// GoogleTest finds this through the parameter's type, so it has to stay in the same namespace as
// TSentenceCase. Without it a failure would describe the parameter as a dump of its bytes.
void PrintTo(const TSentenceCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ScoreSentences : public testing::TestWithParam<TSentenceCase>
{
};

TEST_P(ScoreSentences, FollowTheRules)
{
    // Each case starts from fresh figures, so nothing one case changes reaches another.
    TScoreFigures f = Figures();
    GetParam().Change(f);
    EXPECT_EQ(Sentences(ChooseScoreTable(f)), GetParam().Expected);
}

// The negative timepoint test's sentence, which most cases also carry.
const QStringList tp{s23Timepoint};

// The lambda at the end makes Name part of the test's name, as in
// Table/ScoreSentences.FollowTheRules/ABCNaN. GoogleTest therefore needs each Name to be unique,
// not empty, and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreSentences,
    testing::Values(
        // Absolute difference, without a predicted value, at 15.7 and the next single below.
        TSentenceCase{
            "AbsoluteOptimalAt", [](TScoreFigures &f) { f.OstikWR = 15.7F; }, {s98Absolute, s23Timepoint}},
        TSentenceCase{"AbsoluteOptimalBelow",
                      [](TScoreFigures &f) { f.OstikWR = Below(15.7F); },
                      {s31Absolute, s23Timepoint}},
        TSentenceCase{"AbsoluteSuboptimalAt",
                      [](TScoreFigures &f) {
                          // The threshold stays at 15.7 for suboptimal data; only the sentences
                          // change, 83% and 48% in place of 98% and 31%.
                          f.Optimal = false;
                          f.OstikWR = 15.7F;
                      },
                      {s83Absolute, s23Timepoint}},
        TSentenceCase{"AbsoluteSuboptimalBelow",
                      [](TScoreFigures &f) {
                          f.Optimal = false;
                          f.OstikWR = Below(15.7F);
                      },
                      {s48Absolute, s23Timepoint}},
        TSentenceCase{"AbsoluteNaN", [](TScoreFigures &f) { f.OstikWR = cNaN; }, tp},
        TSentenceCase{"AbsoluteWithoutMeans", [](TScoreFigures &f) { f.OstikCalculated = false; }, tp},
        TSentenceCase{"AbsoluteNonPEF", [](TScoreFigures &f) { f.ReadingType = ortFEV1; }, tp},
        TSentenceCase{"AbsoluteNegativePredicted",
                      [](TScoreFigures &f) { f.PseudoDaysPredicted = -1; },
                      {s31Absolute, s23Timepoint}},
        // Percent predicted, at 3.3 and the next single below.
        TSentenceCase{"PercentOptimalAt",
                      [](TScoreFigures &f) {
                          // WithPredicted has to come first: called after the next line it would
                          // put OstikPredicted back to 2, and the case would test the low side.
                          // The F matters too, as 3.3F is really about 3.29999995, so a comparison
                          // with the double 3.3 would put it below the threshold.
                          f = WithPredicted(f);
                          f.OstikPredicted = 3.3F;
                      },
                      {s86Percent, s32ABC, s23Timepoint}},
        TSentenceCase{"PercentOptimalBelow",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          f.OstikPredicted = Below(3.3F);
                      },
                      {s18Percent, s32ABC, s23Timepoint}},
        TSentenceCase{"PercentSuboptimalAt",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          // A suboptimal record at or above 3.3 has no sentence of its own, unlike
                          // the absolute difference, which has one for all four combinations. The
                          // ABC sentence about optimal data stays, because it depends on
                          // ABCQuality and not on Optimal.
                          f.Optimal = false;
                          f.OstikPredicted = 3.3F;
                      },
                      {s32ABC, s23Timepoint}},
        TSentenceCase{"PercentSuboptimalBelow",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          f.Optimal = false;
                          f.OstikPredicted = Below(3.3F);
                      },
                      {s37Percent, s32ABC, s23Timepoint}},
        TSentenceCase{"PercentNaN",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          // An unknown percentage does not fall back on the absolute difference,
                          // although OstikWR still holds 10.
                          f.OstikPredicted = cNaN;
                      },
                      {s32ABC, s23Timepoint}},
        TSentenceCase{"PercentWithoutPredictedPEF",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          // The other two predicted figures stay at 500, so the absolute sentence
                          // does not step in for the percentage one, and the ABC sentence goes as
                          // well.
                          f.PredictedPEF = 0;
                      },
                      tp},
        // ABC from waking: needs a predicted PEF and its quality.
        TSentenceCase{"ABCPositive",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          f.ABCPositive = true;
                      },
                      {s18Percent, s91ABC, s23Timepoint}},
        TSentenceCase{"ABCNegative",
                      [](TScoreFigures &f) { f = WithPredicted(f); },
                      {s18Percent, s32ABC, s23Timepoint}},
        TSentenceCase{"ABCQualityNotMet",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          f.ABCQuality = false;
                          // Set to positive so that the unmet quality is the one thing that can
                          // hold the sentence back. The negative sentence must not appear in its
                          // place either.
                          f.ABCPositive = true;
                      },
                      {s18Percent, s23Timepoint}},
        TSentenceCase{"ABCNaN",
                      [](TScoreFigures &f) {
                          f = WithPredicted(f);
                          // The quality is met here, so the missing area alone suppresses the
                          // sentence.
                          f.FromWakeAreaPerHour = cNaN;
                      },
                      {s18Percent, s23Timepoint}},
        // Timepoint.
        TSentenceCase{"TimepointPositive",
                      [](TScoreFigures &f) { f.TimepointPositive = tsYes; },
                      {s31Absolute, s93Timepoint}},
        TSentenceCase{"TimepointNegative",
                      [](TScoreFigures &f) { f.TimepointPositive = tsNo; },
                      {s31Absolute, s23Timepoint}},
        TSentenceCase{
            "TimepointNotSure", [](TScoreFigures &f) { f.TimepointPositive = tsNotSure; }, {s31Absolute}},
        TSentenceCase{"TimepointQualityNotMet",
                      [](TScoreFigures &f) {
                          f.TimepointQuality = false;
                          f.TimepointPositive = tsYes;
                      },
                      {s31Absolute}},
        TSentenceCase{"TimepointNonPEF",
                      [](TScoreFigures &f) {
                          // Another reading type loses the absolute difference sentence but keeps
                          // the timepoint one.
                          f.ReadingType = ortFEV1;
                          f.TimepointPositive = tsYes;
                      },
                      {s93Timepoint}},
        // Only the basic mode writes sentences after the rows.
        TSentenceCase{"Advanced",
                      [](TScoreFigures &f) {
                          // With a predicted value the basic mode would write three sentences,
                          // 18%, 32% and 23%, so the empty list is due to the mode alone.
                          f = WithPredicted(f);
                          f.Mode = uimAdvanced;
                      },
                      {}},
        TSentenceCase{"Research", [](TScoreFigures &f) { f.Mode = uimResearch; }, {}}),
    [](const testing::TestParamInfo<TSentenceCase> &info) { return info.param.Name; });

TEST(ScoreTable, TelvoScoreSentenceInTheHeader)
{
    // The columns follow this order. Expected is the whole header: the Telvo sentence, if there is
    // one, and then the notice about the missing predicted value.
    struct TCase
    {
        bool Optimal;
        float Score;
        bool AnyComplexes;
        TTelvoUIMode Mode;
        TDFReadingType Type;
        QStringList Expected;
    };
    // The threshold is 2.5. Basic and advanced mode both write the header, while research mode
    // leaves out even the predicted notice. In the last case a score of 0 would read as negative
    // and give the 26% sentence if AnyComplexes did not rule it out.
    const TCase cases[] = {
        {true, 2.5F, true, uimBasic, ortPEF, {s92Telvo, sNoPredicted}},
        {false, 2.5F, true, uimBasic, ortPEF, {s83Telvo, sNoPredicted}},
        {true, Below(2.5F), true, uimBasic, ortPEF, {s26Telvo, sNoPredicted}},
        {false, Below(2.5F), true, uimBasic, ortPEF, {s36Telvo, sNoPredicted}},
        {true, 2.5F, true, uimAdvanced, ortPEF, {s92Telvo, sNoPredicted}},
        {true, 2.5F, true, uimResearch, ortPEF, {}},
        {true,
         2.5F,
         true,
         uimBasic,
         ortFEV1,
         {QStringLiteral("There is no predicted FEV1 for this record.")}},
        // A score never calculated gets no sentence.
        {true, cNaN, true, uimBasic, ortPEF, {sNoPredicted}},
        {true, 0, false, uimBasic, ortPEF, {sNoPredicted}},
    };
    for (const TCase &c : cases) {
        TScoreFigures f = Figures();
        f.Optimal = c.Optimal;
        f.Utilities2 = c.Score;
        f.AnyComplexes = c.AnyComplexes;
        f.Mode = c.Mode;
        f.ReadingType = c.Type;
        // The type and its description are separate fields, so both are changed together to keep
        // the figures consistent.
        f.ReadingTypeDescription = c.Type == ortPEF ? QStringLiteral("PEF") : QStringLiteral("FEV1");
        const TScoreTable table = ChooseScoreTable(f);
        EXPECT_EQ(table.HeaderSentences, c.Expected) << c.Score << " mode " << c.Mode;
        // The row shows the score in every mode and for both reading types, even where the header
        // has no sentence. It is rounded to two decimals, so the value just below 2.5 reads "2.50"
        // beside the sentence for a negative score.
        const bool known = c.AnyComplexes && !std::isnan(c.Score);
        EXPECT_EQ(ScoreRows(table).front(),
                  QStringLiteral("Telvo score = ") +
                      (known ? QString::asprintf("%.2f", c.Score) : cNotCalculated));
    }
    // Only a predicted value above 0 counts as one.
    for (const float predicted : {-1.0F, 0.0F, cNaN, 480.0F}) {
        TScoreFigures f = Figures();
        f.RecordPredicted = predicted;
        // Written as !(predicted > 0) because NaN must count as missing: predicted <= 0 would be
        // false for it.
        EXPECT_EQ(ChooseScoreTable(f).HeaderSentences.contains(sNoPredicted), !(predicted > 0)) << predicted;
    }
}

TEST(ScoreTable, RowsInOrder)
{
    TScoreFigures f = Figures();
    // With both qualities unmet the ABC row keeps its 4.00 under a label marked as suboptimal, and
    // the timepoint text stands as a statement without a label.
    f.ABCQuality = false;
    f.TimepointQuality = false;
    EXPECT_EQ(
        ScoreRows(ChooseScoreTable(f)),
        (QStringList{QStringLiteral("Telvo score = 1.50"),
                     QStringLiteral("Rest - Work PEF Difference Absolute = 10 L/Min"),
                     QStringLiteral("ABC (Area Between Curves) score Day shifts  (suboptimal data) = 4.00"),
                     QStringLiteral("Timepoint analysis negative")}));

    // Starting again from Figures() brings both qualities back. The percentage row now takes the
    // place of the absolute one, and the rows for the highest three complexes and for clock time
    // join the list.
    f = WithPredicted(Figures());
    f.Mode = uimResearch;
    f.Shift = osNight;
    f.Utilities2Max3QualityComplex = 3.25F;
    f.OstikPredicted = 4.5F;
    f.HasClockTimeAreas = true;
    // Nearest single is about 12.3450003, just over the half, so two decimals give 12.35.
    f.ClockTimeAreaPerHour = 12.345F;
    const TScoreTable table = ChooseScoreTable(f);
    EXPECT_EQ(
        ScoreRows(table),
        (QStringList{QStringLiteral("Telvo score = 1.50"),
                     QStringLiteral("Telvo score, Highest 3 consecutive quality complexes = 3.25"),
                     QStringLiteral("Rest - Work PEF Difference Percent Predicted = 4.50%"),
                     QStringLiteral("ABC (Area Between Curves) Clock Time Night shifts  = 12.35"),
                     QStringLiteral("ABC (Area Between Curves) score Night shifts  = 4.00"),
                     QStringLiteral("Timepoint Analysis Night shifts  = Timepoint analysis negative")}));
    // A rule before every row but the first.
    EXPECT_EQ(table.Rows.front().Kind, TScoreRow::srScore);
    // Six rows leave five gaps between them.
    EXPECT_EQ(std::count_if(table.Rows.begin(), table.Rows.end(),
                            [](const TScoreRow &row) { return row.Kind == TScoreRow::srBorder; }),
              5);
}

TEST(ScoreTable, ScoresNeverCalculatedReadNotCalculated)
{
    TScoreFigures f = Figures();
    // The flags must win over the figures: OstikWR is still 10, the area still 4 and the Telvo
    // score still 1.5, and none of them may be shown.
    f.OstikCalculated = false;
    f.HasFromWakeAreas = false;
    f.AnyComplexes = false;
    EXPECT_EQ(ScoreRows(ChooseScoreTable(f)).mid(0, 3),
              (QStringList{QStringLiteral("Telvo score = Not calculated"),
                           QStringLiteral("Rest - Work PEF Difference Absolute = Not calculated"),
                           QStringLiteral("ABC (Area Between Curves) score Day shifts  = Not calculated")}));
    // Here the means count as calculated and only the percentage is NaN, which must read the same,
    // without a percent sign after it.
    f = WithPredicted(Figures());
    f.OstikPredicted = cNaN;
    EXPECT_EQ(ScoreRows(ChooseScoreTable(f)).at(1),
              QStringLiteral("Rest - Work PEF Difference Percent Predicted = Not calculated"));
}

TEST(ScoreTable, SuboptimalHighAbsoluteSentenceIsNamed)
{
    TScoreFigures f = Figures();
    f.Optimal = false;
    // Above 15.7 with suboptimal data and no predicted value, which selects the 83% sentence.
    f.OstikWR = 20;
    const TScoreTable table = ChooseScoreTable(f);
    // Looks the row up by Name and not by position, so rows added before it do not disturb the
    // test.
    const auto named = std::find_if(table.Rows.begin(), table.Rows.end(), [](const TScoreRow &row) {
        return row.Name == QStringLiteral("lefttest");
    });
    // Has to stop the test, since the next line would otherwise dereference the end iterator.
    ASSERT_NE(named, table.Rows.end());
    EXPECT_EQ(named->Label, s83Absolute);
}

} // namespace
