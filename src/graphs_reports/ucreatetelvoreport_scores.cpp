/*
 * Turns one set of figures into the ordered rows of the score table and the sentences of its
 * header. ChooseScoreTable makes a builder for a single call, and Build runs the sections in the
 * order their rows are to appear, each adding to one shared table that is moved out at the end. A
 * section decides for itself whether it applies and puts its own rule in front. Scores are tested
 * for being calculated and finite before they are printed as numbers or compared with a threshold.
 */
#include "graphs_reports/ucreatetelvoreport_scores.h"

#include "record/uobjects_demographic.h"

#include <cmath>

namespace {

// Single-precision thresholds: a stored 15.7 compares as equal to 15.7, not below it.
constexpr float cOstikWRThreshold = 15.7F;
constexpr float cOstikPredictedThreshold = 3.3F;
// 2.5 is exact in binary, so a stored 2.5 meets this threshold in single or double precision
// alike.
constexpr float cTelvoScoreThreshold = 2.5F;

class TScoreTableBuilder
{
public:
    // Keeps a reference only, so the figures must outlive the builder.
    explicit TScoreTableBuilder(const TScoreFigures &figures) : f(figures) {}

    // Meant for one call per builder, because the finished table is moved out of the member. The
    // order of the calls is the order of the rows on paper.
    TScoreTable Build()
    {
        TelvoScore();
        if (Research()) {
            Border();
            Score(QStringLiteral("Telvo score, Highest 3 consecutive quality complexes"),
                  Fixed2(f.Utilities2Max3QualityComplex, f.AnyComplexes));
        }
        // Picks one of two forms of the rest-work difference, never both. Zero, a negative value
        // or NaN fails the test and gives the absolute form.
        if (f.PseudoDaysPredicted > 0)
            PercentPredicted();
        else
            Absolute();
        ClockTimeABC();
        FromWakeABC();
        Timepoint();
        HeaderSentences();
        // A member is not moved implicitly on return; without std::move the whole table would be
        // copied.
        return std::move(t);
    }

private:
    bool Research() const { return f.Mode == uimResearch; }
    // Relies on the order of the enumerators: a mode placed before uimBasic counts as basic too.
    bool Basic() const { return f.Mode <= uimBasic; }
    bool PEF() const { return f.ReadingType == ortPEF; }
    QString ShiftLabel() const { return ShiftTypeToString(f.Shift) + QStringLiteral(" shifts "); }
    QString QualitySuffix() const { return f.ABCQuality ? QString() : QStringLiteral(" (suboptimal data)"); }

    // isfinite turns away infinities as well as NaN, even when the flag says the score was
    // calculated.
    static bool Known(float value, bool calculated) { return calculated && std::isfinite(value); }
    static QString Fixed2(float value, bool calculated)
    {
        // Rounding is for display only. A score of 2.496 prints as 2.50 but is still compared as
        // 2.496, so it stays below the 2.5 threshold.
        return Known(value, calculated) ? QString::asprintf("%.2f", static_cast<double>(value))
                                        : cNotCalculated;
    }

    // Each optional section adds its rule after its own early return, so a skipped section leaves
    // no stray rule.
    void Border() { t.Rows.push_back(TScoreRow{TScoreRow::srBorder, {}, {}, {}}); }
    void Score(const QString &label, const QString &value)
    {
        t.Rows.push_back(TScoreRow{TScoreRow::srScore, label, value, {}});
    }
    void Sentence(const QString &text, const QString &name = {})
    {
        t.Rows.push_back(TScoreRow{TScoreRow::srSentence, text, {}, name});
    }

    void TelvoScore() { Score(QStringLiteral("Telvo score"), Fixed2(f.Utilities2, f.AnyComplexes)); }

    void Absolute()
    {
        Border();
        const bool known = Known(f.OstikWR, f.OstikCalculated);
        Score(QStringLiteral("Rest - Work ") + f.ReadingTypeDescription +
                  QStringLiteral(" Difference Absolute"),
              known ? TDemographicReadOnly::FormatForReadingTypes(f.ReadingType, f.OstikWR) +
                          QLatin1Char(' ') + f.ReadingTypeUnits
                    : cNotCalculated);
        // The value is shown in any mode and for any reading type; the likelihoods are given only
        // for a known PEF score in basic mode.
        if (!(known && Basic() && PEF()))
            return;
        // The threshold itself counts as high: exactly 15.7 with suboptimal data gives the 83%
        // sentence, and 15.6 with optimal data the 31% one.
        const bool high = f.OstikWR >= cOstikWRThreshold;
        if (!f.Optimal && high)
            Sentence(QStringLiteral("83% of workers with suboptimal data and a score >= 15.7 will have "
                                    "occupational asthma."),
                     QStringLiteral("lefttest"));
        else if (f.Optimal && high)
            Sentence(QStringLiteral("98% of workers with optimal data and a score >= 15.7 will have "
                                    "occupational asthma."));
        else if (!f.Optimal)
            Sentence(QStringLiteral("48% of workers with a history suggestive of occupational asthma and "
                                    "suboptimal data and a score < 15.7 will have  occupational asthma."));
        else
            Sentence(QStringLiteral("31% of workers with  a history suggestive of occupational asthma and "
                                    "optimal data and a score < 15.7 will have occupational asthma."));
    }

    void PercentPredicted()
    {
        Border();
        const bool known = Known(f.OstikPredicted, f.OstikCalculated);
        Score(QStringLiteral("Rest - Work ") + f.ReadingTypeDescription +
                  QStringLiteral(" Difference Percent Predicted"),
              known ? QString::asprintf("%.2f%%", static_cast<double>(f.OstikPredicted)) : cNotCalculated);
        // Needs a predicted PEF as well, which is a separate figure from the PseudoDaysPredicted
        // that selected this section.
        if (!(known && Basic() && PEF() && f.PredictedPEF > 0))
            return;
        const bool high = f.OstikPredicted >= cOstikPredictedThreshold;
        // Three of the four combinations have a sentence. A score of 3.5 from suboptimal data
        // matches none of them and leaves the score row alone.
        if (f.Optimal && high)
            Sentence(QStringLiteral("86% of workers with optimal data and a score >= 3.3 will have "
                                    "occupational asthma."));
        else if (!f.Optimal && !high)
            Sentence(QStringLiteral("37% of workers with  a history suggestive of occupational asthma and "
                                    "suboptimal data and a score < 3.3 will have occupational asthma."));
        else if (f.Optimal && !high)
            Sentence(QStringLiteral("18% of workers with  a history suggestive of occupational asthma and "
                                    "optimal data and a score < 3.3 will have  occupational asthma."));
    }

    void ClockTimeABC()
    {
        if (!(Research() && f.HasClockTimeAreas))
            return;
        Border();
        // The areas are already known to exist here, hence the constant true; a non-finite area
        // still reads as not calculated.
        Score(QStringLiteral("ABC (Area Between Curves) Clock Time ") + ShiftLabel() + QualitySuffix(),
              Fixed2(f.ClockTimeAreaPerHour, true));
    }

    void FromWakeABC()
    {
        // Unlike the clock time section, this row appears in every mode, with or without areas.
        Border();
        Score(QStringLiteral("ABC (Area Between Curves) score ") + ShiftLabel() + QualitySuffix(),
              Fixed2(f.FromWakeAreaPerHour, f.HasFromWakeAreas));
        // ABCQuality is required here, so both sentences below can speak of optimal data.
        if (!(Known(f.FromWakeAreaPerHour, f.HasFromWakeAreas) && Basic() && PEF() && f.PredictedPEF > 0 &&
              f.ABCQuality))
            return;
        // The verdict arrives ready made in ABCPositive; the 15 in the sentences is not compared
        // here, so a change of that limit must be made in both places.
        if (f.ABCPositive)
            Sentence(QStringLiteral("91% of workers with optimal data and a score >= 15 will have "
                                    "occupational asthma."));
        else
            Sentence(QStringLiteral("32% of workers with  a history suggestive of occupational asthma and "
                                    "optimal data and a score < 15 will have occupational asthma."));
    }

    void Timepoint()
    {
        if (!f.HasTimepoint)
            return;
        Border();
        // Without enough quality the statement runs across both columns instead of standing as a
        // score, and no likelihood follows.
        if (!f.TimepointQuality) {
            t.Rows.push_back(TScoreRow{TScoreRow::srStatement, f.TimepointStatement, {}, {}});
            return;
        }
        Score(QStringLiteral("Timepoint Analysis ") + ShiftLabel(), f.TimepointStatement);
        if (!Basic())
            return;
        // tsNotSure matches neither branch and gets no sentence.
        if (f.TimepointPositive == tsYes)
            Sentence(QStringLiteral("93% of workers with analysable data and a positive timepoint score will "
                                    "have occupational asthma."));
        else if (f.TimepointPositive == tsNo)
            Sentence(QStringLiteral("23% of workers with  a history suggestive of occupational asthma and "
                                    "analysable data and a negative timepoint score  will have occupational "
                                    "asthma."));
    }

    void HeaderSentences()
    {
        // Every mode but research gets header sentences, a wider rule than the Basic() test used
        // for the sentences among the rows.
        if (Research())
            return;
        if (PEF() && Known(f.Utilities2, f.AnyComplexes)) {
            // A score of exactly 2.5 is positive: with optimal data it gives the 92% sentence.
            const bool positive = f.Utilities2 >= cTelvoScoreThreshold;
            if (!f.Optimal && positive)
                t.HeaderSentences << QStringLiteral(
                    "83% of workers with sub optimal data and a positive Telvo "
                    "score will have occupational asthma.");
            else if (f.Optimal && positive)
                t.HeaderSentences << QStringLiteral(
                    "92% of workers with optimal data and a positive Telvo score "
                    "will have occupational asthma.");
            else if (!f.Optimal)
                t.HeaderSentences << QStringLiteral(
                    "36% of workers with  a history suggestive of occupational "
                    "asthma and sub optimal data and a negative Telvo score "
                    "will have occupational asthma.");
            else
                t.HeaderSentences << QStringLiteral(
                    "26% of workers with  a history suggestive of occupational "
                    "asthma and optimal data and a negative Telvo score will "
                    "have occupational asthma.");
        }
        // Written as a negated comparison so that NaN counts as no prediction too. It stands
        // outside the PEF test and applies to every reading type.
        if (!(f.RecordPredicted > 0))
            t.HeaderSentences << QStringLiteral("There is no predicted ") + f.ReadingTypeDescription +
                                     QStringLiteral(" for this record.");
    }

    const TScoreFigures &f;
    TScoreTable t;
};

} // namespace

TScoreTable ChooseScoreTable(const TScoreFigures &figures)
{
    return TScoreTableBuilder(figures).Build();
}
