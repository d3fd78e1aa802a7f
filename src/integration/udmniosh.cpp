/*
 * Turns an EasyOne database into records, one for each patient the user picks. The constructor
 * reads three tables into memory; Run then asks for the patients, fills in the headers, adds the
 * events and the blows, and hands the records over. Joining, sorting and grouping are done in
 * code, and the statements quoted above the methods give the selection they reproduce. The passes
 * find a patient's record by name through RecordOf, so names with equal keys share one record. The
 * caller's list is touched only after the whole conversion has succeeded.
 */
#include "integration/udmniosh.h"

#include "foundation/dates.h"
#include "foundation/uiusermessageprocessor.h"
#include "integration/choosepatients.h"
#include "integration/udatabaseconversion.h"
#include "integration/umdbtools.h"
#include "record/uobjects_curves.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

namespace {

constexpr qint64 MsPerMinute = 60000;
constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsNoon = MsPerDay / 2;

// Decisions on times are taken in whole milliseconds: a date-time's fraction is inexact.
qint64 Ms(TDateTime value)
{
    // A TDateTime counts days, so 0.5 becomes 43200000. Rounding keeps a value a hair below a
    // whole millisecond from dropping to the one before.
    return std::llround(value * MSecsPerDay);
}

qint64 TimeOfDayMs(TDateTime value)
{
    const qint64 ms = Ms(value) % MsPerDay;
    return ms < 0 ? ms + MsPerDay : ms;
}

// Taking off the time of day first makes the division exact, so negative values round down too:
// -0.25 lies on day -1, where plain division would give 0. The value -1, used for no time, is
// midnight of day -1.
qint64 DayOf(TDateTime value)
{
    const qint64 ms = Ms(value);
    return (ms - TimeOfDayMs(value)) / MsPerDay;
}

// The time of day of a four-character code hhmm; -1 for none: "____", "0000", a text that is not two
// numbers or not a time of day.
qint64 CodeTimeMs(const QString &code)
{
    // Also catches a code cut from a text that is too short, as mid then returns fewer than four
    // characters.
    if (code.size() != 4)
        return -1;
    bool hoursOK = false;
    bool minutesOK = false;
    const int hours = code.left(2).toInt(&hoursOK);
    const int minutes = code.mid(2).toInt(&minutesOK);
    if (!hoursOK || !minutesOK || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 ||
        (hours == 0 && minutes == 0))
        return -1;
    // 0730 gives 25200000 + 1800000 = 27000000.
    return hours * 3600000LL + minutes * MsPerMinute;
}

// The columns are looked up by name once, so the loops over the rows can use plain indexes.
struct TTestDescrColumns
{
    explicit TTestDescrColumns(const TDataRows &t)
        : Name(t.FieldIndex("Name")), Birthdate(t.FieldIndex("birthdate")), Height(t.FieldIndex("height")),
          Weight(t.FieldIndex("weight")), Gender(t.FieldIndex("gender")), Smoker(t.FieldIndex("smoker")),
          Ethnic(t.FieldIndex("ethnic")), Date(t.FieldIndex("Date")), PatientID(t.FieldIndex("PatientID")),
          SerNr(t.FieldIndex("SerNr")), RecNum(t.FieldIndex("RecNum")), AutoQCOn(t.FieldIndex("AutoQCOn"))
    {
    }
    int Name, Birthdate, Height, Weight, Gender, Smoker, Ethnic, Date, PatientID, SerNr, RecNum, AutoQCOn;
};

struct TTrialColumns
{
    explicit TTrialColumns(const TDataRows &t)
        : SerNr(t.FieldIndex("SerNr")), RecNum(t.FieldIndex("RecNum")), PrePost(t.FieldIndex("PrePost")),
          Date(t.FieldIndex("Date")), Accept(t.FieldIndex("Accept")), CuFVLen(t.FieldIndex("CuFVLen")),
          CurveFV(t.FieldIndex("CurveFV")), CuVTLen(t.FieldIndex("CuVTLen")), CurveVT(t.FieldIndex("CurveVT"))
    {
        // In the order of the reading types, each with its factor from the meter's units: the sign is
        // reversed, and flows go from litres per second to litres per minute.
        const char *names[ReadingTypeCount] = {"PEF",   "FEV1",  "FEV3",  "FEV6",    "FVC",
                                               "FEF25", "FEF50", "FEF75", "FEF2575", "PIF"};
        for (int i = 0; i < ReadingTypeCount; ++i)
            Values[i] = t.FieldIndex(QLatin1String(names[i]));
    }
    int SerNr, RecNum, PrePost, Date, Accept, CuFVLen, CurveFV, CuVTLen, CurveVT;
    int Values[ReadingTypeCount];
};

const float ValueFactors[ReadingTypeCount] = {-60, -1, -1, -1, -1, -60, -60, -60, -60, -60};

// A curve column: 16-bit signed integers, little-endian, in hexadecimal. A column shorter than its
// length keeps the points it holds; one of an odd number of bytes is not a curve.
std::unique_ptr<TSpirometryGraphContainer> Curve(const QVariant &column, const QVariant &length,
                                                 float spacing, float yFactor, const QString &what)
{
    const QString hex = FieldAsString(column).trimmed();
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]*$"));
    // Four digits make one point. An empty column passes this check and gives a curve without
    // points.
    if (!hexDigits.match(hex).hasMatch() || hex.size() % 4 != 0)
        throw EDatabaseError(QStringLiteral("The %1 is not a list of 2-byte points").arg(what));
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // A negative length counts as 0. Eight digits hold 2 points, so a length of 5 gives 2 and the
    // loop never reads past the bytes.
    const int count = std::clamp(FieldAsInteger(length), 0, static_cast<int>(bytes.size() / 2));
    auto curve = std::make_unique<TSpirometryGraphFixedSpacing>();
    curve->setFirstX(0);
    curve->setSpacing(spacing);
    curve->SetNumDataPoints(count);
    for (int i = 0; i < count; ++i) {
        // The bytes are taken as unsigned, or a low byte from 80 hexadecimal up could spread its
        // sign over the high one. The cast to qint16 then brings back the sign of the whole: 9CFF
        // is 0xFF9C, which is -100, and a factor of -0.01 makes it 1.
        const auto low = static_cast<quint8>(bytes[2 * i]);
        const auto high = static_cast<quint8>(bytes[2 * i + 1]);
        curve->SetDataPointY(i, yFactor * static_cast<qint16>(static_cast<quint16>(low | (high << 8))));
    }
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

// Good for a single Run, as Run adds to FRecords and FRecordOfName and nothing empties them. The
// table source is used only during construction, while the sink is kept by reference and has to
// outlive the object.
class TEasyOneConversion
{
public:
    TEasyOneConversion(ITableSource &tables, IProcessUserMessageNestable &sink)
        : FSink(sink), FTestDescr(ReadKindTable(tables, QStringLiteral("TestDescr"))), FT(FTestDescr),
          FTrial(ReadTableIgnoringCase(tables, QStringLiteral("Trial"))), FR(FTrial),
          FPrePost(ReadTableIgnoringCase(tables, QStringLiteral("prepost")))
    {
    }

    void Run(TReadRecords &records)
    {
        const std::optional<QStringList> chosen = ChooseRecordPatients(
            FSink, QStringLiteral("EasyOne database conversion"),
            QStringLiteral("Please choose the patients to open from this database"), DistinctNames());
        // A cancelled choice and an empty one both end the conversion without records and without
        // an error.
        if (!chosen || chosen->isEmpty())
            return;
        // All records are created before the first pass, so RecordOf can find each of them. A
        // record's child sink is numbered by its place in the chosen list.
        for (int i = 0; i < chosen->size(); ++i) {
            FRecordOfName.insert(CompareKey(chosen->at(i)), static_cast<int>(FRecords.size()));
            FRecords.emplace_back().Sink = FSink.getChildProcessorNestable(i);
        }
        ReadHeaders();
        {
            // Each of the three passes steps at most once per record, when it meets that patient's
            // first row. A patient without bedtimes or blows skips a step, so the bar can end
            // short of its total. The block removes the bar before the records are handed over.
            TConversionWaitBar bar(3 * static_cast<int>(FRecords.size()));
            AddEventsFromCodes(bar);
            AddGoToBedEvents(bar);
            AddBlows(bar);
        }
        for (TConvertedRecord &converted : FRecords)
            HandOver(converted, records);
    }

private:
    QString NameOf(int row) const { return FieldAsString(FTestDescr.Value(row, FT.Name)); }

    // The chosen patient's record; null for another patient.
    TConvertedRecord *RecordOf(const QString &name)
    {
        const auto found = FRecordOfName.constFind(CompareKey(name));
        // The pointer stays valid through the passes, since no record is added after Run's first
        // loop.
        return found == FRecordOfName.constEnd() ? nullptr : &FRecords[static_cast<size_t>(*found)];
    }

    // The test rows ordered by the keys, equal keys in table order.
    template <class Key> std::vector<int> Ordered(const TDataRows &table, Key key) const
    {
        std::vector<int> rows(static_cast<size_t>(table.RowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        // Keys are worked out once per row, not at each comparison. At this point rows still
        // counts 0, 1, 2 and so on, so a key's place is its row number, as the comparison below
        // expects. The key(0) in decltype is not evaluated, so an empty table does no harm.
        std::vector<decltype(key(0))> keys;
        keys.reserve(rows.size());
        for (const int row : rows)
            keys.push_back(key(row));
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
        });
        return rows;
    }

    // Select distinct name from TestDescr order by name
    QStringList DistinctNames() const
    {
        // Spellings with the same CompareKey are listed once, in the spelling of the row that
        // comes first in the order.
        QStringList names;
        QSet<QString> seen;
        for (const int row : Ordered(FTestDescr, [this](int r) { return OrderKey(NameOf(r)); }))
            if (!seen.contains(CompareKey(NameOf(row)))) {
                seen.insert(CompareKey(NameOf(row)));
                names << NameOf(row);
            }
        return names;
    }

    // Select name, first(birthdate) as bd, first(height) as h, first(weight) as w, first(gender) as g,
    // first(smoker) as s, first(ethnic) as e, first(asthma) as a from TestDescr group by name
    // A null value leaves its part of the header unset rather than reading as 0.
    void ReadHeaders()
    {
        // A patient's first row in table order supplies the whole header; a null in it is not
        // filled from later rows.
        QSet<const TConvertedRecord *> done;
        for (int row = 0; row < FTestDescr.RowCount(); ++row) {
            TConvertedRecord *converted = RecordOf(NameOf(row));
            if (!converted || done.contains(converted))
                continue;
            done.insert(converted);
            ReadHeader(row, converted->Editable());
        }
    }

    void ReadHeader(int row, TSpirometryRecord &record)
    {
        const auto value = [&](int column) -> const QVariant & { return FTestDescr.Value(row, column); };
        TDemographic &header = *record.Demographic();
        header.splitAndSetNames(NameOf(row));
        header.setMeterType(omEasyOne);
        if (!value(FT.Birthdate).isNull())
            header.setDOB(FieldAsDateTime(value(FT.Birthdate)));
        // A height of 175 goes into the header as 1.75.
        if (!value(FT.Height).isNull())
            header.setHeight(static_cast<float>(FieldAsFloat(value(FT.Height)) / 100));
        if (!value(FT.Weight).isNull())
            record.VHeader()->setWeight(static_cast<float>(FieldAsFloat(value(FT.Weight))));
        if (!value(FT.Gender).isNull())
            header.setSex(FieldAsInteger(value(FT.Gender)) != 0 ? tsFemale : tsMale);
        if (!value(FT.Ethnic).isNull()) {
            static const TPredictedRace races[] = {orBlackAfrican, orWhite, orHispanic, orAsian, orOther};
            const int ethnic = FieldAsInteger(value(FT.Ethnic));
            // The table has five entries, so any other number leaves the race as it was.
            if (ethnic >= 0 && ethnic < 5)
                header.setRace(races[ethnic]);
        }
        record.VHeader()->setSmoker(FieldAsInteger(value(FT.Smoker)) != 0);
        // Asked last, because the predicted values depend on the header data set above.
        if (header.checkPredictedData())
            header.CalculatePredicteds();
    }

    // The wake-up, start and end times met last, and where the last start was placed; -1 for none.
    struct TEventTimes
    {
        // S keeps the start as coded, to compare with the next test's code, and S2 the start after
        // Placed, to place the end by. Comparing with S2 would make an unchanged code look new
        // once its start had been moved by half a day.
        TDateTime W = -1, S = -1, S2 = -1, E = -1;
    };

    // Whether a code's time is new: more than a minute from the remembered time of day, or the same
    // time on a later day once the test is past it.
    static bool IsNewTime(qint64 codeMs, TDateTime remembered, qint64 day, qint64 testMs)
    {
        // With 0700 remembered from Monday, a Tuesday test at 06:30 that still carries 0700 brings
        // nothing new, but one at 07:30 does, as Tuesday's 07:00 has passed. With nothing
        // remembered the comparison is with midnight, so codes from 0002 on are new at once.
        return std::llabs(codeMs - TimeOfDayMs(remembered)) > MsPerMinute ||
               (DayOf(remembered) != day && codeMs < testMs);
    }

    // SELECT Date, PatientID, Name FROM TestDescr ORDER BY name ASC, Date ASC;
    // The times start afresh with each patient, else a patient's first wake-up at the time of day the
    // previous patient last woke would be lost.
    void AddEventsFromCodes(TConversionWaitBar &bar)
    {
        std::vector<TDateTime> dates(static_cast<size_t>(FTestDescr.RowCount()));
        for (int row = 0; row < FTestDescr.RowCount(); ++row)
            dates[static_cast<size_t>(row)] = FieldAsDateTime(FTestDescr.Value(row, FT.Date));
        // Date order within a patient is essential, since each code is judged against the time
        // remembered from the tests before it.
        const auto key = [&](int row) {
            return std::make_pair(OrderKey(NameOf(row)), dates[static_cast<size_t>(row)]);
        };
        TConvertedRecord *converted = nullptr;
        QString previous;
        TEventTimes times;
        // An empty name may have the same key as the empty previous; without this flag its first
        // row would not start a patient.
        bool first = true;
        for (const int row : Ordered(FTestDescr, key)) {
            if (first || CompareKey(NameOf(row)) != previous) {
                first = false;
                previous = CompareKey(NameOf(row));
                converted = RecordOf(NameOf(row));
                times = {};
                if (converted)
                    bar.StepIt();
            }
            if (converted)
                AddEventsOfTest(dates[static_cast<size_t>(row)],
                                FieldAsString(FTestDescr.Value(row, FT.PatientID)), times,
                                converted->Editable());
        }
    }

    // The text holds three codes in a row: 073009001700 stands for wake-up at 07:30, start at
    // 09:00 and end at 17:00. They are first put on the day of the test. They must be handled in
    // this order, because a start is placed by the wake-up and an end by the placed start.
    static void AddEventsOfTest(TDateTime T, const QString &codes, TEventTimes &times,
                                TSpirometryRecord &record)
    {
        const qint64 day = DayOf(T);
        const TDateTime D = static_cast<double>(day);
        const qint64 testMs = TimeOfDayMs(T);
        const auto at = [D](qint64 ms) { return D + static_cast<double>(ms) / MSecsPerDay; };

        const qint64 w = CodeTimeMs(codes.mid(0, 4));
        if (w < 0) {
            // Once the time is forgotten, the same code in a later test can count as new again.
            times.W = -1;
        } else if (IsNewTime(w, times.W, day, testMs)) {
            times.W = at(w);
            record.AddEvent(oeWakeUp, times.W);
        }

        const qint64 s = CodeTimeMs(codes.mid(4, 4));
        if (s < 0) {
            // Only the coded start is forgotten. S2 keeps the last placed start, and an end in
            // this test is still placed by it.
            times.S = -1;
        } else if (IsNewTime(s, times.S, day, testMs)) {
            times.S = at(s);
            times.S2 = Placed(times.S, T, times.W);
            record.AddEvent(oeStartWork, times.S2);
        }

        const qint64 e = CodeTimeMs(codes.mid(8, 4));
        if (e < 0) {
            times.E = -1;
        } else if (IsNewTime(e, times.E, day, testMs)) {
            times.E = at(e);
            record.AddEvent(oeEndWork, Placed(times.E, T, times.S2));
        }
    }

    // A start (end) later than its test and more than a day after the wake-up (start) before it belongs
    // to the day before; one in the morning that falls before that wake-up (start) is in the afternoon.
    static TDateTime Placed(TDateTime time, TDateTime test, TDateTime before)
    {
        // With a wake-up on Monday at 20:00 and a test on Tuesday at 21:00, a start coded 2200 is
        // first put on Tuesday and moves to Monday 22:00. If before is -1, before + 1 is day 0, so
        // for present-day dates being later than the test is enough.
        if (Ms(time) > Ms(test) && Ms(time) > Ms(before + 1))
            time -= 1;
        // With a wake-up at 07:00, a start coded 0300 becomes 15:00; noon itself still counts as
        // morning. A time moved back above is still later than before, so at most one of the two
        // steps applies.
        if (Ms(before) > Ms(time) && TimeOfDayMs(time) <= MsNoon)
            time += 0.5;
        return time;
    }

    static QString TestKey(const QVariant &recNum, const QVariant &serNr)
    {
        // The separator keeps pairs apart: without it 1 with 23 and 12 with 3 would both read 123.
        return CompareKey(recNum) + QLatin1Char('\x1f') + CompareKey(serNr);
    }

    // Select distinct testdescr.name, testdescr.date, prepost.qcgrade from prepost, testDescr where
    // (testdescr.recnum = prepost.recnum) and (testdescr.sernr = prepost.sernr) and ((qcgrade = 3) or
    // (qcgrade = 11)) order by testdescr.name
    void AddGoToBedEvents(TConversionWaitBar &bar)
    {
        const int recnum = FPrePost.FieldIndex(QStringLiteral("recnum"));
        const int sernr = FPrePost.FieldIndex(QStringLiteral("sernr"));
        const int qcgrade = FPrePost.FieldIndex(QStringLiteral("qcgrade"));
        QHash<QString, QList<int>> gradesOfTest;
        for (int row = 0; row < FPrePost.RowCount(); ++row) {
            const QVariant &grade = FPrePost.Value(row, qcgrade);
            // A null grade becomes 0, which is neither wanted grade, so the row drops out as it
            // would in the statement.
            const int g = grade.isNull() ? 0 : FieldAsInteger(grade);
            if (g == 3 || g == 11)
                gradesOfTest[TestKey(FPrePost.Value(row, recnum), FPrePost.Value(row, sernr))] << g;
        }
        struct TBedTime
        {
            int Row;
            TDateTime Date;
        };
        std::vector<TBedTime> bedTimes;
        QSet<QString> seen;
        for (int row = 0; row < FTestDescr.RowCount(); ++row) {
            const auto found = gradesOfTest.constFind(
                TestKey(FTestDescr.Value(row, FT.RecNum), FTestDescr.Value(row, FT.SerNr)));
            if (found == gradesOfTest.constEnd())
                continue;
            const TDateTime date = FieldAsDateTime(FTestDescr.Value(row, FT.Date));
            for (const int grade : *found) {
                // Whole milliseconds give equal dates equal text. The grade is part of the key, so
                // a test with both 3 and 11 gets two events at the same time, while a repeated
                // grade gets one.
                const QString distinct = CompareKey(NameOf(row)) + QLatin1Char('\x1f') +
                                         QString::number(Ms(date)) + QLatin1Char('\x1f') +
                                         QString::number(grade);
                if (!seen.contains(distinct)) {
                    seen.insert(distinct);
                    bedTimes.push_back({row, date});
                }
            }
        }
        // Brings each patient's bedtimes together, so that the bar steps once per patient. Within
        // a name they keep table order, which need not be the order of their dates.
        std::stable_sort(bedTimes.begin(), bedTimes.end(), [this](const TBedTime &a, const TBedTime &b) {
            return NameOf(a.Row).compare(NameOf(b.Row), Qt::CaseInsensitive) < 0;
        });
        const TConvertedRecord *stepped = nullptr;
        for (const TBedTime &bedTime : bedTimes) {
            TConvertedRecord *converted = RecordOf(NameOf(bedTime.Row));
            if (!converted)
                continue;
            if (converted != stepped) {
                stepped = converted;
                bar.StepIt();
            }
            converted->Editable().AddEvent(oeGoToBed, bedTime.Date);
        }
    }

    // SELECT TestDescr.Name, TestDescr.AutoQCOn, Trial.SerNr, Trial.RecNum, Trial.Date, Trial.PEF,
    // Trial.FEV1, Trial.FEV6, Trial.FVC, Trial.FEF25, Trial.FEF50, Trial.FEF75, Trial.FEF2575, Trial.FEV3,
    // Trial.PIF, Trial.Accept, Trial.CuFVLen, Trial.CurveFV, Trial.CuVTLen, Trial.CurveVT FROM TestDescr
    // INNER JOIN Trial ON (TestDescr.SerNr = Trial.SerNr) AND (TestDescr.RecNum = Trial.RecNum) WHERE
    // (Trial.PrePost = 0) ORDER BY testdescr.name, Trial.SerNr, Trial.RecNum
    void AddBlows(TConversionWaitBar &bar)
    {
        // A key can belong to several tests. A matching trial is then joined with each of them, as
        // in the inner join.
        QHash<QString, QList<int>> testsOfKey;
        for (int row = 0; row < FTestDescr.RowCount(); ++row)
            testsOfKey[TestKey(FTestDescr.Value(row, FT.RecNum), FTestDescr.Value(row, FT.SerNr))] << row;
        struct TJoined
        {
            int Test, Trial;
        };
        std::vector<TJoined> joined;
        for (int trial = 0; trial < FTrial.RowCount(); ++trial) {
            const QVariant &prePost = FTrial.Value(trial, FR.PrePost);
            // In the statement a null is not equal to 0, so a null PrePost must be dropped and not
            // read as 0.
            if (prePost.isNull() || FieldAsFloat(prePost) != 0)
                continue;
            const auto found =
                testsOfKey.constFind(TestKey(FTrial.Value(trial, FR.RecNum), FTrial.Value(trial, FR.SerNr)));
            if (found != testsOfKey.constEnd())
                for (const int test : *found)
                    joined.push_back({test, trial});
        }
        std::vector<std::tuple<TOrderKey, TOrderKey, TOrderKey>> keys;
        keys.reserve(joined.size());
        for (const TJoined &j : joined)
            keys.emplace_back(OrderKey(NameOf(j.Test)), OrderKey(FTrial.Value(j.Trial, FR.SerNr)),
                              OrderKey(FTrial.Value(j.Trial, FR.RecNum)));
        // Indexes are sorted instead of the joined rows, so that keys and joined stay in step. The
        // sort is stable, which leaves the blows of one test in table order.
        std::vector<size_t> order(joined.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });

        TConvertedRecord *converted = nullptr;
        TSpirometryReading *reading = nullptr;
        QString test;
        for (const size_t i : order) {
            const TJoined &j = joined[i];
            TConvertedRecord *owner = RecordOf(NameOf(j.Test));
            if (!owner)
                continue;
            const QString thisTest =
                TestKey(FTrial.Value(j.Trial, FR.RecNum), FTrial.Value(j.Trial, FR.SerNr));
            // After the sort the trials of one test follow each other, so a new patient or test
            // key starts a new reading. It takes its time from the first of its trials.
            if (owner != converted || thisTest != test) {
                // The aggregates rest on all blows of a reading, so they are calculated when the
                // next reading begins, and after the loop for the last one.
                if (reading)
                    reading->calculateAggregates();
                if (owner != converted)
                    bar.StepIt();
                converted = owner;
                test = thisTest;
                reading = converted->Editable()
                              .AddReading({}, FieldAsDateTime(FTrial.Value(j.Trial, FR.Date)), {})
                              ->Editable();
                reading->setStatus(FieldAsBoolean(FTestDescr.Value(j.Test, FT.AutoQCOn)) ? rcsNotOK : rcsOK);
            }
            AddBlow(j.Trial, *reading);
        }
        if (reading)
            reading->calculateAggregates();
    }

    void AddBlow(int trial, TSpirometryReading &reading) const
    {
        // The return type is spelled out to hand on a reference; without it the lambda would copy
        // each value, the long curve texts included.
        const auto value = [&](int column) -> const QVariant & { return FTrial.Value(trial, column); };
        // A stored 0 times a negative factor is -0.0; adding it to 0.0 gives a plain 0.
        std::vector<float> values;
        for (int i = 0; i < ReadingTypeCount; ++i)
            values.push_back(static_cast<float>(0.0 + ValueFactors[i] * FieldAsFloat(value(FR.Values[i]))));
        const QString at = DateTimeToDMYHMS(FieldAsDateTime(value(FR.Date)));
        // A curve that cannot be read throws and ends the whole conversion, so the text names the
        // blow by its time.
        reading.AddBlow(FieldAsBoolean(value(FR.Accept)) ? tsYes : tsNo, values,
                        {std::begin(AllReadingTypes), std::end(AllReadingTypes)},
                        Curve(value(FR.CurveVT), value(FR.CuVTLen), 0.001f, -0.01f,
                              QStringLiteral("volume-time curve of the blow at ") + at),
                        Curve(value(FR.CurveFV), value(FR.CuFVLen), 0.03f, -0.6f,
                              QStringLiteral("flow-volume curve of the blow at ") + at));
    }

    IProcessUserMessageNestable &FSink;
    // Members are initialised in the order of their declaration, so each table has to stand before
    // the columns that are looked up in it.
    const TDataRows FTestDescr;
    const TTestDescrColumns FT;
    const TDataRows FTrial;
    const TTrialColumns FR;
    const TDataRows FPrePost;
    // One per chosen name, in the chooser's order.
    std::deque<TConvertedRecord> FRecords;
    // Gives the index into FRecords for the CompareKey of a name.
    QHash<QString, int> FRecordOfName;
};

} // namespace

void TdmNIOSH::Convert(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    TMdbToolsTableSource tables(fileName);
    Convert(tables, sink, records);
}

void TdmNIOSH::Convert(ITableSource &tables, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    // Records are collected here first, so a conversion that throws halfway adds nothing to the
    // caller's list. Those already in that list stay in front.
    TReadRecords converted;
    TEasyOneConversion(tables, sink).Run(converted);
    for (auto &record : converted)
        records.push_back(std::move(record));
}
