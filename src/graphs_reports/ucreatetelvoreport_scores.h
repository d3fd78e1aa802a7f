#pragma once
// The rows of the interpretation report's score table and the likelihood sentences that go with them,
// chosen from a handful of figures. The generator fills the figures from its calculation; the choice
// itself reads nothing else, so that every rule can be checked without a record.
//
// A score that was never calculated (no complexes, no rest-day or work-day mean, a value that is not a
// number) reads "Not calculated" and gets no sentence: a likelihood written about a missing score would
// be a clinical error on paper.

#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TScoreFigures
{
    TTelvoUIMode Mode = uimBasic;
    // The reading type of the record's settings.
    TDFReadingType ReadingType = ortPEF;
    QString ReadingTypeDescription;
    QString ReadingTypeUnits;
    // The 2b quality is met.
    bool Optimal = false;
    // Utilities2 is meaningful only when there are complexes.
    bool AnyComplexes = false;
    float Utilities2 = 0;
    float Utilities2Max3QualityComplex = 0;
    // The Ostik scores are meaningful only with both a rest-day and a work-day mean.
    bool OstikCalculated = false;
    float OstikWR = 0;
    float OstikPredicted = 0;
    // The record's predicted value for its reading type, the one stored with the interpreted days and
    // the predicted PEF.
    float RecordPredicted = 0;
    float PseudoDaysPredicted = 0;
    float PredictedPEF = 0;
    // The work shift to report.
    TelvoShiftType Shift = osBlank;
    bool ABCQuality = false;
    bool HasClockTimeAreas = false;
    float ClockTimeAreaPerHour = 0;
    bool HasFromWakeAreas = false;
    float FromWakeAreaPerHour = 0;
    bool ABCPositive = false;
    bool HasTimepoint = false;
    bool TimepointQuality = false;
    QString TimepointStatement;
    T3S TimepointPositive = tsNotSure;
};

struct TScoreRow
{
    enum TKind
    {
        // A rule between score rows.
        srBorder,
        // A label and its value.
        srScore,
        // A statement across both columns.
        srStatement,
        // A likelihood sentence across both columns, indented.
        srSentence
    };
    TKind Kind = srBorder;
    QString Label;
    QString Value;
    // The cell's name, for the few that have one.
    QString Name;
};

struct TScoreTable
{
    // Sentences of the table's header, after the opinions; drawn in their own style.
    QStringList HeaderSentences;
    std::vector<TScoreRow> Rows;
};

inline const QString cNotCalculated = QStringLiteral("Not calculated");

TScoreTable ChooseScoreTable(const TScoreFigures &figures);
