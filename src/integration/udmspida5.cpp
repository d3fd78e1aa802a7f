/*
 * Reads the patient, exam and test tables of a Spida 5 database, lets the user choose patients by
 * display name and builds one record for each chosen id. TSpida5Conversion loads the tables when
 * constructed; Run then makes the records, fills their headers, joins the tests to them, adds the
 * blows and hands the records over. Until then they sit in FRecords, and FRecordOfID leads from an
 * id to its place there. A failing header ends the conversion, whereas an unreadable value or
 * curve is reported to that patient's own sink and the work goes on.
 */
#include "integration/udmspida5.h"

#include "foundation/sysutils.h"
#include "foundation/uiusermessageprocessor.h"
#include "integration/choosepatients.h"
#include "integration/udatabaseconversion.h"
#include "integration/umdbtools.h"
#include "record/uobjects_blows.h"
#include "record/uobjects_curves.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <deque>
#include <numeric>

namespace {

// EXAM_RESULTS names its tests in the columns TEST1 to TEST30; this sizes the array of their
// positions and bounds the loops over it.
constexpr int TestsPerExam = 30;

// The database's own text of a date: dd/mm/yyyy, with the time when it is not midnight.
QString DateText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    const TDateTime date = FieldAsDateTime(value);
    // The text is the last part of the display name, so another format could change which patients
    // share a name. In FormatDateTime nn is minutes: 08:30 on a day gives 14/03/1958 08:30:00,
    // midnight gives 14/03/1958 alone.
    return FormatDateTime(
        TimeOf(date) == 0 ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), date);
}

// Column positions, looked up by name once so that the loops over rows can fetch by number. They
// hold only for the table they were built from.
struct TPatientColumns
{
    explicit TPatientColumns(const TDataRows &t)
        : ID(t.FieldIndex("id")), FirstName(t.FieldIndex("first_name")), LastName(t.FieldIndex("last_name")),
          DOB(t.FieldIndex("dob")), Medication(t.FieldIndex("medication")), Height(t.FieldIndex("height")),
          Sex(t.FieldIndex("sex")), Weight(t.FieldIndex("weight")), Race(t.FieldIndex("race")),
          Smoker(t.FieldIndex("smoker")), Occupation(t.FieldIndex("occupation"))
    {
    }
    int ID, FirstName, LastName, DOB, Medication, Height, Sex, Weight, Race, Smoker, Occupation;
};

struct TExamColumns
{
    explicit TExamColumns(const TDataRows &t) : ID(t.FieldIndex("ID")), Date(t.FieldIndex("DATE"))
    {
        // Column names count from 1 and the array from 0, so Tests[0] is TEST1 and Tests[29] is
        // TEST30.
        for (int n = 0; n < TestsPerExam; ++n)
            Tests[n] = t.FieldIndex(QStringLiteral("TEST%1").arg(n + 1));
    }
    int ID, Date;
    int Tests[TestsPerExam];
};

struct TTestColumns
{
    explicit TTestColumns(const TDataRows &t)
        : Index(t.FieldIndex("INDEX")), FVLCount(t.FieldIndex("FVL_COUNT")), FVL(t.FieldIndex("FVL")),
          VTLCount(t.FieldIndex("VTL_COUNT")), VTL(t.FieldIndex("VTL"))
    {
        // The order has to match AllReadingTypes, because AddBlow takes Values[i] as the type
        // AllReadingTypes[i]; a swapped pair would be stored under the wrong types and could be
        // scaled wrongly too.
        const char *names[ReadingTypeCount] = {"PEF",   "FEV1",  "FEV3",  "FEV6",     "FVC",
                                               "FEF25", "FEF50", "FEF75", "FEF25-75", "PIF"};
        for (int i = 0; i < ReadingTypeCount; ++i)
            Values[i] = t.FieldIndex(QLatin1String(names[i]));
    }
    int Index, FVLCount, FVL, VTLCount, VTL;
    int Values[ReadingTypeCount];
};

// Hundredths of litres, and of litres per second, which become litres per minute.
double ReadingValue(const QVariant &value, TDFReadingType type)
{
    const double litres = FieldAsFloat(value) / 100;
    // 350 as FEV1 gives 3.5 litres, while 850 as PEF gives 8.5 litres per second and so 510 litres
    // per minute. A type not listed here is treated as a flow and multiplied by 60.
    return type == ortFEV1 || type == ortFEV3 || type == ortFEV6 || type == ortFVC ? litres : litres * 60;
}

// A record of one patient (one id), with whether a curve point had to be left out.
struct TSpidaRecord : TConvertedRecord
{
    // Row in patient_details, from which ReadHeader takes the details and JoinedTests the id to
    // sort by.
    int PatientRow = 0;
    // Set by Curve for either kind of graph and read in HandOver, so that the patient gets one
    // message however many points were dropped.
    bool DodgyGraphs = false;
};

// An XY curve from (0, 0) through count pairs of whole numbers (x, y), scaled; a pair with a negative y
// is the meter program's fault with high flows and is left out. A text of fewer pairs raises.
std::unique_ptr<TSpirometryGraphContainer> Curve(const QVariant &text, const QVariant &countValue,
                                                 double xScale, double yScale, bool &dodgy)
{
    // A run of line breaks, spaces and commas counts as one separator: 5,12 and 10,30 on two lines
    // give four numbers, which are two pairs.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n, ]+"));
    const QStringList numbers = FieldAsString(text).split(separators, Qt::SkipEmptyParts);
    // A negative count is taken as 0, which leaves a curve of the starting point alone.
    const int count = std::max(0, FieldAsInteger(countValue));
    // Whole pairs are compared: 7 numbers hold 3 points, so a count of 4 raises instead of reading
    // past the list. Numbers beyond the count are ignored.
    if (count > numbers.size() / 2)
        throw EDatabaseError(QStringLiteral("the curve holds %1 points where its count says %2")
                                 .arg(numbers.size() / 2)
                                 .arg(count));
    std::vector<std::pair<double, double>> points{{0, 0}};
    for (int i = 0; i < count; ++i) {
        const int x = StrToInt(numbers[2 * i]);
        const int y = StrToInt(numbers[2 * i + 1]);
        // Only y is tested. The pair is dropped whole, so the points on either side of it become
        // neighbours in the curve.
        if (y < 0)
            dodgy = true;
        else
            points.emplace_back(x * xScale, y * yScale);
    }
    // The size is set before the points and is known only now, since dropped pairs make it
    // smaller: 10 pairs with 2 negative ones give 9 points, the starting point included.
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetNumDataPoints(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        curve->SetDataPointX(static_cast<int>(i), static_cast<float>(points[i].first));
        curve->SetDataPointY(static_cast<int>(i), static_cast<float>(points[i].second));
    }
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

class TSpida5Conversion
{
public:
    // Members are initialised in the order of their declaration, so each table is read before its
    // columns are looked up. A table that cannot be read raises here, before the user is asked
    // anything.
    TSpida5Conversion(ITableSource &tables, QString fileName, IProcessUserMessageNestable &sink)
        : FSink(sink), FFileName(std::move(fileName)),
          FPatients(ReadKindTable(tables, QStringLiteral("patient_details"))), FP(FPatients),
          FExams(ReadTableIgnoringCase(tables, QStringLiteral("EXAM_RESULTS"))), FE(FExams),
          FTests(ReadTableIgnoringCase(tables, QStringLiteral("TEST_RESULTS"))), FT(FTests)
    {
    }

    void Run(TReadRecords &records)
    {
        // Select distinct last_name + ", " + first_name + ", " + cstr(dob) as patientname from
        // patient_details
        // A missing part leaves its place empty: the database's "+" would make the whole name null, and
        // such a patient could not be chosen.
        std::vector<QString> names;
        // names[row] belongs to the same row of FPatients; MakeRecords relies on this to get from
        // a chosen name back to its rows.
        for (int row = 0; row < FPatients.RowCount(); ++row)
            names.push_back(FieldAsString(FPatients.Value(row, FP.LastName)) + QStringLiteral(", ") +
                            FieldAsString(FPatients.Value(row, FP.FirstName)) + QStringLiteral(", ") +
                            DateText(FPatients.Value(row, FP.DOB)));
        const std::optional<QStringList> chosen = ChoosePatientsOrCancel(
            FSink, QStringLiteral("Spida 5 database conversion"),
            QStringLiteral("Please choose the patients to open from this database"), DistinctNames(names));
        if (!chosen)
            return;
        // This has to come first: ReadHeaders walks the records made here, and JoinedTests finds
        // the owner of an exam through FRecordOfID.
        MakeRecords(*chosen, names);
        ReadHeaders();
        {
            // The block ends the bar's life before the hand-over. Its size is the number of
            // records because AddBlows steps it when the rows move on to another record.
            TConversionWaitBar bar(static_cast<int>(FRecords.size()));
            AddBlows(bar);
        }
        for (TSpidaRecord &converted : FRecords)
            HandOver(converted, records);
    }

private:
    static QStringList DistinctNames(const std::vector<QString> &names)
    {
        QStringList distinct;
        QSet<QString> seen;
        // The first spelling met stands for all names with the same key. MakeRecords compares by
        // that key too, so rows with another spelling are still found.
        for (const QString &name : names)
            if (!seen.contains(CompareKey(name))) {
                seen.insert(CompareKey(name));
                distinct << name;
            }
        std::stable_sort(distinct.begin(), distinct.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return distinct;
    }

    // Patients who share a display name are chosen together, but each id keeps a record of its own, with
    // its own tests and a child of the sink captioned with the name.
    void MakeRecords(const QStringList &chosen, const std::vector<QString> &names)
    {
        for (const QString &name : chosen) {
            for (int row = 0; row < FPatients.RowCount(); ++row) {
                const QString id = CompareKey(FPatients.Value(row, FP.ID));
                // Passes over other names and ids that already have a record. Two rows of one name
                // with the ids 7 and 12 make two records; a second row with id 7 makes none, so
                // the first row supplies the header.
                if (CompareKey(names[static_cast<size_t>(row)]) != CompareKey(name) ||
                    FRecordOfID.contains(id))
                    continue;
                // The size before the insertion is the index the new record is about to get.
                FRecordOfID.insert(id, static_cast<int>(FRecords.size()));
                TSpidaRecord &converted = FRecords.emplace_back();
                converted.PatientRow = row;
                converted.Sink = FSink.createChildProcessor(name);
            }
        }
    }

    // Select id, first_name, last_name, dob, medication, last_name + ", " + first_name + ", " + cstr(dob)
    // as patientname, height, sex, weight, race, id, smoker, occupation from patient_details
    void ReadHeaders()
    {
        // The try encloses the whole loop: the first header that fails is reported to the main
        // sink and raised again, which ends the conversion for all patients.
        try {
            for (TSpidaRecord &converted : FRecords)
                ReadHeader(converted.PatientRow, converted.Editable());
        } catch (const Exception &e) {
            FSink.processUserMessage(
                QString(),
                QStringLiteral("Could not read demographic information from this Spida 5 database file: ") +
                    e.Message(),
                QString());
            throw;
        }
    }

    // A null value leaves its part of the header unset rather than reading as 0.
    void ReadHeader(int row, TSpirometryRecord &record)
    {
        const auto value = [&](int column) -> const QVariant & { return FPatients.Value(row, column); };
        TDemographic &header = *record.Demographic();
        header.setFirstName(FieldAsString(value(FP.FirstName)));
        header.setFamilyName(FieldAsString(value(FP.LastName)));
        header.setID(FieldAsString(value(FP.ID)));
        if (!FieldAsString(value(FP.Occupation)).isEmpty())
            header.AddJob(FieldAsString(value(FP.Occupation)));
        if (!FieldAsString(value(FP.Medication)).isEmpty())
            header.AddTreatment(FieldAsString(value(FP.Medication)));
        header.setMeterType(omSpida5);
        if (!value(FP.DOB).isNull())
            header.setDOB(FieldAsDateTime(value(FP.DOB)));
        // Height and weight are both divided by 100: 175 becomes 1.75, and a weight of 7250
        // becomes 72.5.
        if (!value(FP.Height).isNull())
            header.setHeight(static_cast<float>(FieldAsFloat(value(FP.Height)) / 100));
        if (!value(FP.Weight).isNull())
            record.VHeader()->setWeight(static_cast<float>(FieldAsFloat(value(FP.Weight)) / 100));
        if (!value(FP.Sex).isNull())
            header.setSex(FieldAsInteger(value(FP.Sex)) == 0 ? tsMale : tsFemale);
        if (!value(FP.Race).isNull()) {
            // The database's number is the index into this table, so the order must stay: 2 gives
            // orBlackAfrican. The number 1 and those outside 0 to 5 leave the race unset.
            static const TPredictedRace races[] = {orWhite,    orUnknown, orBlackAfrican,
                                                   orHispanic, orAsian,   orOther};
            const int race = FieldAsInteger(value(FP.Race));
            if (race >= 0 && race < 6 && races[race] != orUnknown)
                header.setRace(races[race]);
        }
        record.VHeader()->setSmoker(FieldAsInteger(value(FP.Smoker)) != 0);
        record.VHeader()->setConvertedFromFilename(FFileName);
    }

    // One row of the join: the exam's owner, the row numbers in EXAM_RESULTS and TEST_RESULTS, and
    // the place, 0 to 29, that first named the test.
    struct TJoined
    {
        // Points into FRecords. A deque does not move its elements when it grows at the end, which
        // a vector might.
        TSpidaRecord *Record;
        int Exam, Test, Position;
    };

    // SELECT last_name + ", " + first_name + ", " + cstr(dob) as patientname, PATIENT_DETAILS.ID, ...,
    // TEST_RESULTS.FVL, TEST_RESULTS.VTL FROM (PATIENT_DETAILS INNER JOIN EXAM_RESULTS ON
    // PATIENT_DETAILS.ID = EXAM_RESULTS.ID) INNER JOIN TEST_RESULTS ON (EXAM_RESULTS.TEST1 =
    // TEST_RESULTS.INDEX) or ... or (EXAM_RESULTS.TEST30= TEST_RESULTS.INDEX) ORDER BY PATIENT_DETAILS.ID,
    // EXAM_RESULTS.DATE;
    // One row per exam and test result, whichever of its thirty places name the result; rows of one
    // exam follow the first of those places. Only the chosen patients' rows are made.
    std::vector<TJoined> JoinedTests()
    {
        // Built once, so that the places of an exam need no search through the whole table.
        // Several rows may carry one index, and each of them joins.
        QHash<QString, QList<int>> testsOfIndex;
        for (int row = 0; row < FTests.RowCount(); ++row)
            testsOfIndex[CompareKey(FTests.Value(row, FT.Index))] << row;
        std::vector<TJoined> joined;
        for (int exam = 0; exam < FExams.RowCount(); ++exam) {
            const auto owner = FRecordOfID.constFind(CompareKey(FExams.Value(exam, FE.ID)));
            if (owner == FRecordOfID.constEnd())
                continue;
            TSpidaRecord *record = &FRecords[static_cast<size_t>(*owner)];
            // Starts afresh for each exam: a test named in TEST2 and TEST5 of one exam gives a
            // single row with position 1, while two exams that name it give a row each.
            QSet<int> met;
            for (int n = 0; n < TestsPerExam; ++n) {
                const QVariant &index = FExams.Value(exam, FE.Tests[n]);
                // An empty place names no test, just as null matches nothing in the SQL join.
                if (index.isNull())
                    continue;
                for (const int test : testsOfIndex.value(CompareKey(index)))
                    if (!met.contains(test)) {
                        met.insert(test);
                        joined.push_back({record, exam, test, n});
                    }
            }
        }
        // Tuples compare from left to right: patient id first, then exam date, then place. They
        // are made once here rather than at each comparison.
        std::vector<std::tuple<TOrderKey, TDateTime, int>> keys;
        keys.reserve(joined.size());
        for (const TJoined &j : joined)
            keys.emplace_back(OrderKey(FPatients.Value(j.Record->PatientRow, FP.ID)),
                              FieldAsDateTime(FExams.Value(j.Exam, FE.Date)), j.Position);
        std::vector<size_t> order(joined.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Indices are sorted, not the rows, because keys and joined must stay aligned. Being
        // stable, the sort leaves rows with equal keys in the order they were joined.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        std::vector<TJoined> ordered;
        ordered.reserve(joined.size());
        for (const size_t i : order)
            ordered.push_back(joined[i]);
        return ordered;
    }

    void AddBlows(TConversionWaitBar &bar)
    {
        TSpidaRecord *converted = nullptr;
        TSpirometryReading *reading = nullptr;
        QString index;
        for (const TJoined &j : JoinedTests()) {
            const QString thisIndex = FieldAsString(FTests.Value(j.Test, FT.Index));
            // A new reading starts when the record or the index changes; otherwise the row is a
            // further blow of the current one. Rows with the indices 5, 5, 6 of one patient give
            // two readings, the first with two blows. Only neighbours are compared, so the result
            // depends on the order from JoinedTests.
            if (j.Record != converted || CompareKey(thisIndex) != CompareKey(index)) {
                // The aggregates wait until the reading has its last blow, which shows only when
                // the next reading begins.
                if (reading)
                    reading->calculateAggregates();
                if (j.Record != converted)
                    bar.StepIt();
                converted = j.Record;
                index = thisIndex;
                reading = converted->Editable()
                              .AddReading({}, FieldAsDateTime(FExams.Value(j.Exam, FE.Date)), {})
                              ->Editable();
            }
            // Both pointers are set by now: converted starts as null, so the first row takes the
            // branch above.
            AddBlow(j.Test, *converted, *reading);
        }
        // No later row closes the last reading, so it is done here; without any joined tests there
        // is none.
        if (reading)
            reading->calculateAggregates();
    }

    // The values and the two curves have a try block each, so a failure in one is reported without
    // losing the others, and the blow is added in any case.
    void AddBlow(int test, TSpidaRecord &converted, TSpirometryReading &reading)
    {
        const auto value = [&](int column) -> const QVariant & { return FTests.Value(test, column); };
        const QString index = FieldAsString(value(FT.Index));
        IProcessUserMessage &sink = *converted.Sink;
        // When a value fails, those before it are kept, while it and those after it stay 0.
        std::vector<float> values(ReadingTypeCount, 0.0f);
        try {
            // A value the reading cannot hold is this blow's problem, not the conversion's.
            for (int i = 0; i < ReadingTypeCount; ++i) {
                const auto read = static_cast<float>(ReadingValue(value(FT.Values[i]), AllReadingTypes[i]));
                CheckReadingValue(read);
                values[static_cast<size_t>(i)] = read;
            }
        } catch (const Exception &e) {
            sink.processUserMessage(QString(),
                                    QStringLiteral("Could not read blow at index: ") + index +
                                        QStringLiteral(". ") + e.Message(),
                                    QString());
        }
        std::unique_ptr<TSpirometryGraphContainer> fvLoop;
        try {
            // The pair (25, 40) becomes (2.5, 240). If Curve raises, the pointer stays empty and
            // the blow goes in without this graph.
            fvLoop = Curve(value(FT.FVL), value(FT.FVLCount), 0.1, 6, converted.DodgyGraphs);
        } catch (const Exception &e) {
            sink.processUserMessage(QString(),
                                    QStringLiteral("Could not read flow volume graph at index: ") + index +
                                        QStringLiteral(". ") + e.Message(),
                                    QString());
        }
        std::unique_ptr<TSpirometryGraphContainer> vtGraph;
        try {
            // The pair (600, 35) becomes (1, 3.5).
            vtGraph = Curve(value(FT.VTL), value(FT.VTLCount), 1.0 / 600, 0.1, converted.DodgyGraphs);
        } catch (const Exception &e) {
            sink.processUserMessage(QString(),
                                    QStringLiteral("Could not read volume time graph at index: ") + index +
                                        QStringLiteral(". ") + e.Message(),
                                    QString());
        }
        // The list of types runs parallel to values. The volume time graph is passed before the
        // flow volume loop, the reverse of the order in which they were read.
        reading.AddBlow(tsNotSure, values, {std::begin(AllReadingTypes), std::end(AllReadingTypes)},
                        std::move(vtGraph), std::move(fvLoop));
    }

    // Gives the warning about dropped points before passing the record on. The :: below is needed:
    // without it this method would call itself without end.
    void HandOver(TSpidaRecord &converted, TReadRecords &records)
    {
        if (converted.DodgyGraphs)
            converted.Sink->processUserMessage(
                QString(),
                QStringLiteral(
                    "Invalid graph data found. Some graphs will be missing some data points. This is a "
                    "Spida5 problem with high peak flow readings. This problem only affects the graphs "
                    "and not the readings."),
                QString());
        ::HandOver(converted, records);
    }

    IProcessUserMessageNestable &FSink;
    const QString FFileName;
    const TDataRows FPatients;
    const TPatientColumns FP;
    const TDataRows FExams;
    const TExamColumns FE;
    const TDataRows FTests;
    const TTestColumns FT;
    // In the order of the chosen names, patients of one name in table order.
    std::deque<TSpidaRecord> FRecords;
    // From the compare key of a patient id to the index in FRecords. Ids that were not chosen are
    // absent, which is how JoinedTests leaves out their exams.
    QHash<QString, int> FRecordOfID;
};

} // namespace

void TdmSpida5::Convert(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    TMdbToolsTableSource tables(fileName);
    Convert(tables, fileName, sink, records);
}

void TdmSpida5::Convert(ITableSource &tables, const QString &fileName, IProcessUserMessageNestable &sink,
                        TReadRecords &records)
{
    // Collected apart from the caller's list: if Run raises, this list is dropped and records
    // stays as it was. Otherwise the new records follow those already there.
    TReadRecords converted;
    TSpida5Conversion(tables, fileName, sink).Run(converted);
    for (auto &record : converted)
        records.push_back(std::move(record));
}
