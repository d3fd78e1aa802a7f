#pragma once
// The quality grades of a finished calculation: whether the record is good enough for the 2b score
// (readings per day, work periods of at least three days, three consecutive complexes of adequate
// quality), whether each shift's data is good enough for the area (ABC) score and for the timepoint
// analysis, how steeply the record slopes and whether its readings look rounded, each with the
// sentence the reports show. The check also marks every period and complex as of adequate quality
// or not.

#include "record/tdfexceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TCalculateTelvo2bScore;
class TAverageWorkPefByHourReadOnly;
class TIntegerMaxMinMeanTotalSDReadOnly;
class TIntegerMaxMinModeTotalReadOnly;

TELVO_DECLARE_EXCEPTION(ETDFCalcException, ETDFException)
TELVO_DECLARE_EXCEPTION(EQualityNotCalculated, ETDFCalcException)

class TTimepointQuality
{
public:
    bool Quality() const { return FQuality; }
    const QString &QualityStatement() const { return FQualityStatement; }
    // The timepoint result, or why it is not available.
    const QString &Statement() const { return FStatement; }
    // Grades one work curve against the rest days' modal waking hour.
    void Grade(const TAverageWorkPefByHourReadOnly &hours, const TIntegerMaxMinModeTotalReadOnly &restWaking,
               const TIntegerMaxMinModeTotalReadOnly &shiftWaking);

private:
    bool FQuality = false;
    QString FQualityStatement;
    QString FStatement;
};

class TABCQuality
{
public:
    bool Quality() const { return FQuality; }
    const QString &QualityStatement() const { return FQualityStatement; }
    // Grades by the shift's and the rest days' numbers of days and the mean readings per day.
    void Grade(int32_t shiftDays, int32_t restDays, long double readingsPerDay);

private:
    bool FQuality = false;
    QString FQualityStatement;
};

class TTelvoQuality
{
public:
    // Grades the calculation's finalised data and marks its periods and complexes; may run again
    // for a new calculation.
    void CheckQuality(const TCalculateTelvo2bScore &score);

    // Every property but Slope raises EQualityNotCalculated before the first CheckQuality.
    bool Telvo2Quality() const;
    const TABCQuality *ABCDay() const;
    const TABCQuality *ABCAfternoon() const;
    const TABCQuality *ABCNight() const;
    const TABCQuality *ABCWork() const;
    const TTimepointQuality *TimepointDay() const;
    const TTimepointQuality *TimepointAfternoon() const;
    const TTimepointQuality *TimepointNight() const;
    const TTimepointQuality *TimepointWork() const;
    // The slope of the record's least-squares line, per day.
    long double Slope() const { return FSlope; }
    bool Rounding50() const;
    bool Rounding25() const;
    // The days with fewer than 4 readings and their date ranges.
    const QList<int32_t> &ThreeReadingIndices() const;
    const QStringList &ThreeReadingDates() const;
    // The date ranges of the work periods shorter than 3 days and of the complexes not of adequate
    // quality.
    const QStringList &InvalidPeriod() const;
    const QStringList &InvalidComplex() const;
    const QString &Telvo2QualityStatement() const;
    const QString &SlopeStatement() const;
    const QString &NumPrefStatement() const;

private:
    void RequireCalculated() const;
    void CheckSlope();
    bool ReadingsPerDayRule(QString &reasons);
    void PeriodRule();
    bool ComplexRule(QString &reasons);
    void CheckDigitPreference();
    void GradeShifts();

    const TCalculateTelvo2bScore *FData = nullptr;
    bool FTelvo2Quality = false;
    TABCQuality FABCDay;
    TABCQuality FABCAfternoon;
    TABCQuality FABCNight;
    TABCQuality FABCWork;
    TTimepointQuality FTimepointDay;
    TTimepointQuality FTimepointAfternoon;
    TTimepointQuality FTimepointNight;
    TTimepointQuality FTimepointWork;
    long double FSlope = 0;
    bool FRounding50 = false;
    bool FRounding25 = false;
    bool FQualityCalculated = false;
    QList<int32_t> FThreeReadingIndices;
    QStringList FThreeReadingStrings;
    QStringList FInvalidPeriodStrings;
    QStringList FInvalidComplexStrings;
    QString FTelvo2QualityStatement;
    QString FSlopeStatement;
    QString FNumPrefStatement;
};
