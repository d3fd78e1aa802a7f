/*
 * Merges several spirometry records into one and cuts the combined record into pieces again.
 * Combine sorts the input by date, copies the earliest record and adds the others one at a time;
 * Split makes a record and a calculation for each range in FSplitPoints. Splitting reads the
 * combined record and the sorted input, so it follows Combine, with the input left as it was.
 * Trouble with meters, event order, overlaps or the calculation is noted in a flag and raises an
 * exception unless the matching FIgnore flag is set.
 */
#include "analysis/ucombineandsplit.h"

#include "foundation/brackets.h"
#include "foundation/dates.h"
#include "record/uobjects_workexposures.h"

#include <algorithm>

namespace {

// 24 * 60 * 60 * 1000 as a whole number, so that Bridge can compare integers instead of fractions
// of a day.
constexpr int64_t MSecsPerDayInt = 86400000;

// Only the letters a to z change.
QString AsciiUpper(const QString &text)
{
    // A letter outside a to z keeps its case, so "né" becomes "Né" and does not equal "NÉ". Both
    // sides of a comparison have to go through this.
    QString result = text;
    for (QChar &c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

// This list and the one in IsNonLinearMeter do not cover every type. A meter in neither, such as
// omMiniWrightNonLinear, sets neither the linear nor the non-linear flag in CheckMeters.
bool IsLinearMeter(TelvoMeterType type)
{
    switch (type) {
    case omMiniWrightLinear:
    case omEasyOne:
    case omPiko1:
    case omVitalographDiary:
    case omSpida5:
    case omMiniWrightDigital:
    case omAsma1:
    case omOtherLinear:
        return true;
    default:
        return false;
    }
}

// Unknown and various meters belong here too, as nothing shows that their readings are linear.
bool IsNonLinearMeter(TelvoMeterType type)
{
    return type == omUnknown || type == omOtherNonLinear || type == omVarious;
}

TDateTime StartOf(const TSpirometryRecordReadOnly &record)
{
    return record.TimelineReadOnly()->StartDateTime();
}

TDateTime EndOf(const TSpirometryRecordReadOnly &record)
{
    return record.TimelineReadOnly()->EndDateTime();
}

// Appends the workplace unless it is empty or already part of the text.
QString AppendWorkplace(const QString &workplace, const QString &added)
{
    // "Mill" added to an empty text gives "Mill", and "Bakery" added to that gives "Mill, Bakery";
    // adding "Mill" once more changes nothing.
    if (added.isEmpty() || workplace.contains(added))
        return workplace;
    return workplace.isEmpty() ? added : workplace + QStringLiteral(", ") + added;
}

void AddMissingAgents(TDemographic &to, const TDemographicReadOnly &from)
{
    const TTelvoAgentListReadOnly &agents = *from.AgentsReadOnly();
    for (int i = 0; i < agents.Count(); ++i) {
        const TTelvoAgentReadOnly &agent = *agents.getAgentReadOnly(i);
        if (to.AgentsReadOnly()->IndexOf(&agent) >= 0)
            continue;
        // The target gets a copy of its own, so a later change to its header leaves the source
        // record alone.
        auto copy = std::make_unique<TTelvoAgentContainer>();
        copy->Editable()->Copy(agent);
        to.Agents()->Add(copy);
    }
}

// The search runs on the list as it grows, so a text repeated within the source is added once. A
// text already present keeps its own flag, and the source's flag for it is ignored.
void AddMissingTexts(TJarnStringList &to, const TJarnStringListReadOnly &from, bool withFlags)
{
    for (int i = 0; i < from.Count(); ++i) {
        if (to.IndexOf(from.getByIndex(i)) >= 0)
            continue;
        const int added = to.Add(from.getByIndex(i));
        if (withFlags)
            to.setBoolObject(added, from.getBoolObject(i));
    }
}

QString MessageDate(TDateTime dt)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), dt);
}

} // namespace

TCombineAndSplitRecords::TCombineAndSplitRecords(IProcessUserMessage &messageProcessor)
    : FMessageProcessor(messageProcessor), FCombined(std::make_unique<TSpirometryRecordContainer>())
{
    // From here on a change to the combined record reaches RecordChanged, which drops the kept
    // calculation.
    FCombinedSubscription = FCombined->Locked()->RegisterClient(this);
}

TCombineAndSplitRecords::~TCombineAndSplitRecords()
{
    // Cancelled first, so that no change notice arrives while the members are being taken apart.
    FCombinedSubscription.Cancel();
    // The calculations refer to the readings of the records they were made of.
    FSplitData.Editable()->Clear();
    FCombinedData.reset();
}

void TCombineAndSplitRecords::RecordChanged(TSpirometryRecordContainer *, TRecordChangeType)
{
    // A calculation refers to the record's readings as they were: after any change it must go.
    FCombinedData.reset();
}

// Selecting

namespace {

// By ID when one is given (trimmed, letters a to z without regard to case), else by name among the
// records without an ID.
bool IsPatientsRecord(const QString &upperName, const QString &upperID,
                      const TSpirometryRecordReadOnly &record)
{
    const TDemographicReadOnly &header = *record.DemographicReadOnly();
    return upperID.isEmpty() ? header.ID().isEmpty() && AsciiUpper(header.PatientName()) == upperName
                             : AsciiUpper(header.ID()) == upperID;
}

} // namespace

// Neither overload clears the input, so records from several lists can be gathered by repeated
// calls before Combine.
void TCombineAndSplitRecords::selectRecordsToCombine(const QString &patientName, const QString &patientID,
                                                     const TSpirometryRecordListReadOnly &records)
{
    // Trimmed before it is tested for being empty, so an ID of spaces alone selects by name.
    const QString id = AsciiUpper(patientID.trimmed());
    const QString name = AsciiUpper(patientName);
    for (int i = 0; i < records.Count(); ++i) {
        const TSpirometryRecordReadOnly *record = records.getSpirometryRecordReadOnly(i);
        if (IsPatientsRecord(name, id, *record))
            addRecordToCombine(record);
    }
}

void TCombineAndSplitRecords::selectRecordsToCombine(const QString &patientName, const QString &patientID,
                                                     const std::vector<TSpirometryRecordContainer *> &records)
{
    const QString id = AsciiUpper(patientID.trimmed());
    const QString name = AsciiUpper(patientName);
    for (TSpirometryRecordContainer *record : records)
        if (IsPatientsRecord(name, id, *record->Locked()))
            addRecordToCombine(record->Locked());
}

void TCombineAndSplitRecords::addRecordToCombine(const TSpirometryRecordReadOnly *record)
{
    FInput.Editable()->Add(record);
}

// Combining

void TCombineAndSplitRecords::Combine(const TSpirometryRecordListReadOnly &records)
{
    // Replaces whatever was selected before, where addRecordToCombine adds to it.
    TSpirometryRecordReadOnlyObjectList &input = *FInput.Editable();
    input.Clear();
    input.Copy(records);
    Combine();
}

void TCombineAndSplitRecords::Combine()
{
    const TSpirometryRecordReadOnlyObjectListReadOnly &input = *FInput.Locked();
    if (input.Count() == 0)
        throw ECombineAndSplitException(QStringLiteral("No records to combine / split."));
    // The flags and bridge markers describe the latest run only, so they are reset before any
    // check can raise. The meters of all records are looked at before the first is copied, because
    // the resulting status decides how the first one's header and readings are treated as well.
    FCombinedData.reset();
    FRecordsOverlap = false;
    FValidEventOrder = true;
    FValidCalculation = true;
    FBridgeMarkers.clear();
    CheckMeters();
    // Bridge measures the gap from the end of what is combined so far, which needs the records in
    // date order. MakeSplitRecord relies on the same order when it takes the first to the last
    // overlapping record as one stretch.
    FInput.Editable()->Sort(rsmDateAsc);

    const TSpirometryRecordReadOnly &first = *input.getSpirometryRecordReadOnly(0);
    TSpirometryRecord &combined = CombinedRecord();
    const TUpdateBracket updates(combined);
    combined.Copy(first, true);
    // The copy brings the first record's file name with it. The combined record is not that file,
    // so it loses the name and counts as modified.
    combined.setFilename(QString());
    combined.setModified(true);
    combined.setCheckOverwrite(true);
    TDemographic &header = *combined.Demographic();
    header.Interpretation()->setAsReccomended();
    // Colours go by position in the list, and MergeDemographic colours the exposures it adds by
    // the same rule, so the series carries on from here.
    TWorkExposureList &exposures = *header.Interpretation()->WorkExposures();
    for (int i = 0; i < exposures.Count(); ++i)
        exposures.getWorkExposure(i)->setColour(DefaultColour(i));
    switch (FMeterStatus) {
    case msAllLinear:
        header.setMeterType(omOtherLinear);
        header.setMeterName(QStringLiteral("Various linear meters"));
        break;
    case msAllNonLinear:
        header.setMeterType(omOtherNonLinear);
        header.setMeterName(QStringLiteral("Various non-linear meters"));
        break;
    // When the mixture is ignored the readings are joined as they are, since ConvertsReadings
    // answers false for every status but msAllLinear.
    case msCantCope:
        if (!FIgnoreMeterLinearity)
            throw ECombineAndSplitException(QStringLiteral("Cannot combine linear and non linear readings"));
        header.setMeterType(omUnknown);
        break;
    // The meter type and name copied from the first record already hold for all types here.
    case msAllSame:
        break;
    }
    // The earliest record's readings are on the combined scale too.
    if (ConvertsReadings(first)) {
        TSpirometryList &timeline = *combined.Timeline();
        for (int i = 0; i < timeline.Count(); ++i)
            Linearise(first, *timeline.getSpirometry(i));
    }
    for (int i = 1; i < input.Count(); ++i)
        AddFurtherRecord(*input.getSpirometryRecordReadOnly(i));
}

// Compares every type with the first record's, so the input must not be empty. omPiko1 with
// omEasyOne gives msAllLinear. omPiko1 with omMiniWrightNonLinear does too, because that meter is
// in neither list and its readings can be converted. omPiko1 with omOtherNonLinear gives
// msCantCope.
void TCombineAndSplitRecords::CheckMeters()
{
    const TSpirometryRecordReadOnlyObjectListReadOnly &input = *FInput.Locked();
    const TelvoMeterType reference = input.getSpirometryRecordReadOnly(0)->DemographicReadOnly()->MeterType();
    bool different = false, linear = false, nonLinear = false, unknown = false;
    for (int i = 0; i < input.Count(); ++i) {
        const TelvoMeterType type = input.getSpirometryRecordReadOnly(i)->DemographicReadOnly()->MeterType();
        different = different || type != reference;
        linear = linear || IsLinearMeter(type);
        nonLinear = nonLinear || IsNonLinearMeter(type);
        unknown = unknown || type == omUnknown;
    }
    // Tested before sameness: a single unknown meter is enough for msCantCope, even when all the
    // records have an unknown one.
    if (unknown)
        FMeterStatus = msCantCope;
    else if (!different)
        FMeterStatus = msAllSame;
    else if (nonLinear)
        FMeterStatus = linear ? msCantCope : msAllNonLinear;
    else
        FMeterStatus = linear ? msAllLinear : msAllNonLinear;
    FValidMeterLinearity = FMeterStatus != msCantCope;
}

// The flag is set whether or not the exception follows, so a caller that ignores the order can
// still tell that it was wrong.
void TCombineAndSplitRecords::CheckEventOrder(const TSpirometryRecordReadOnly &record)
{
    if (record.TimelineReadOnly()->ValidEventOrder())
        return;
    FValidEventOrder = false;
    if (!FIgnoreEventOrder)
        throw ECombineAndSplitException(
            QStringLiteral("Event markers (Wake Up, Start Work etc) are not in the correct order."));
}

bool TCombineAndSplitRecords::ConvertsReadings(const TSpirometryRecordReadOnly &record) const
{
    // Conversion is for bringing different meters to one linear scale. Two records both made with
    // omMiniWrightNonLinear have the status msAllSame and keep their own scale.
    if (FMeterStatus != msAllLinear)
        return false;
    const TDemographicReadOnly &header = *record.DemographicReadOnly();
    if (header.MeterType() == omMiniWrightNonLinear)
        return true;
    // Any other meter has to be known as linear; an answer of not sure is refused as well, since
    // its readings would be mixed in uncorrected.
    if (header.IsMeterLinear() != tsYes)
        throw Exception(QStringLiteral("Cannot linearise readings from this type of meter."));
    return false;
}

// Changes the item in place, so it must be the combined record's own item and must pass through
// here once: a second pass would correct the corrected value again.
void TCombineAndSplitRecords::Linearise(const TSpirometryRecordReadOnly &record,
                                        TSpirometryContainer &item) const
{
    // Events such as a wake-up carry no reading to convert.
    if (item.ItemType() != oeReading)
        return;
    // Only PEF has a correction; the other measures are kept as they were.
    TSpirometryReading &reading = *item.AsReading()->Editable();
    reading.setValue(ortPEF,
                     static_cast<float>(LineariseMeterReading(record.DemographicReadOnly()->MeterType(),
                                                              ortPEF, reading.getValue(ortPEF))));
}

// The order of the steps counts. The overlap test and Bridge need the combined timeline as it was
// before this record's items, and CopyTimeline needs the exposure map that MergeDemographic
// builds. The event order and overlap checks come first, so that a refusal by them leaves the
// combined record without any part of this one.
void TCombineAndSplitRecords::AddFurtherRecord(const TSpirometryRecordReadOnly &record)
{
    CheckEventOrder(record);
    const TSpirometryListReadOnly &combined = *Combined()->TimelineReadOnly();
    if (DateTimeRangesOverlap(StartOf(record), EndOf(record), combined.StartDateTime(),
                              combined.EndDateTime())) {
        FRecordsOverlap = true;
        if (!FIgnoreOverlapping)
            throw ECombineAndSplitException(
                QStringLiteral("Dates of files to combine are not allowed to overlap."));
    }
    MergeDemographic(record);
    Bridge(record);
    CopyTimeline(record);
    CopyCommentsAndOpinions(record);
}

void TCombineAndSplitRecords::MergeDemographic(const TSpirometryRecordReadOnly &record)
{
    TDemographic &to = *CombinedRecord().Demographic();
    const TDemographicReadOnly &from = *record.DemographicReadOnly();

    // Entry i of the map tells where exposure i of this record stands in the combined list. If the
    // combined list holds A and the record holds B and A, the map becomes 1, 0 and the combined
    // list A, B. It is built anew for each record.
    TIntegerList &map = *FWorkExposureMap.Editable();
    map.Clear();
    TWorkExposureList &exposures = *to.Interpretation()->WorkExposures();
    const TWorkExposureListReadOnly &theirs = *from.Interpretation()->WorkExposures();
    for (int i = 0; i < theirs.Count(); ++i) {
        const TWorkExposureReadOnly &exposure = *theirs.getWorkExposureReadOnly(i);
        const int index = to.Interpretation()->WorkExposuresReadOnly()->IndexOf(&exposure);
        if (index >= 0) {
            map.Add(index);
            continue;
        }
        // The count before the addition is the index the new exposure will get, so this line has
        // to come before the Add.
        map.Add(exposures.Count());
        exposures.Add(exposure.Description(), exposure.Included(), DefaultColour(exposures.Count()));
    }
    AddMissingAgents(to, from);
    AddMissingTexts(*to.Treatments(), *from.TreatmentsReadOnly(), false);
    // These lines are appended without a search for repeats, unlike the treatments, jobs and
    // device sets.
    const TJarnStringListReadOnly &supplemental = *from.SupplementalInformationReadOnly();
    for (int i = 0; i < supplemental.Count(); ++i)
        to.SupplementalInformation()->Add(supplemental.getByIndex(i));
    // An empty exposure takes the record's text. Once two texts differ the result is "Various",
    // and it stays so for the records that follow. A record with an empty exposure also counts as
    // differing from a filled one.
    if (to.Exposure().isEmpty())
        to.setExposure(from.Exposure());
    else if (to.Exposure() != from.Exposure())
        to.setExposure(QStringLiteral("Various"));
    to.setWorkplace(AppendWorkplace(to.Workplace(), from.Workplace()));
    AddMissingTexts(*to.Jobs(), *from.JobsReadOnly(), true);
    AddMissingTexts(*to.DevSets(), *from.DevSetsReadOnly(), false);

    // Every field on which the record differs becomes unknown.
    if (to.FirstName() != from.FirstName())
        to.setFirstName(QString());
    if (to.MiddleNames() != from.MiddleNames())
        to.setMiddleNames(QString());
    if (to.FamilyName() != from.FamilyName())
        to.setFamilyName(QString());
    // A cleared field stays cleared. With the IDs "A", "B" and "A" in turn, the second record
    // empties the ID, and the third differs from the empty text and empties it again.
    if (to.ID() != from.ID())
        to.setID(QString());
    if (to.DOB() != from.DOB())
        to.ClearDOB();
    if (to.Age() != from.Age())
        to.setAge(0);
    if (to.Race() != from.Race())
        to.setRace(orVarious);
    if (to.Instruction() != from.Instruction())
        to.setInstruction(itVarious);
    if (to.Sex() != from.Sex())
        to.setSex(tsVarious);
    if (to.Height() != from.Height())
        to.setHeight(0);
    // A meter chosen from the meter status stays: "Various" would lose whether the readings are linear,
    // and a further combination would refuse them.
    if (FMeterStatus == msAllSame) {
        if (to.MeterType() != from.MeterType())
            to.setMeterType(omVarious);
        if (to.MeterName() != from.MeterName())
            to.setMeterName(QString());
    }
    if (to.ConfoundingFactors() != from.ConfoundingFactors())
        to.setConfoundingFactors(cfVarious);
    if (to.HalfScale() != from.HalfScale())
        to.setHalfScale(tsNotSure);
    if (to.Workplace() != from.Workplace())
        to.setWorkplace(QString());
    if (to.NegGSReason() != from.NegGSReason())
        to.setNegGSReason(ngsVarious);
    if (to.PosGSReason() != from.PosGSReason())
        to.setPosGSReason(pgsVarious);
    // Each reading type and each of its three values is judged alone, so a differing predicted
    // value becomes 0 while equal limits are kept.
    for (TDFReadingType type : AllReadingTypes) {
        if (to.getPredicteds(type) != from.getPredicteds(type))
            to.setPredicteds(type, 0);
        if (to.getUpperLimits(type) != from.getUpperLimits(type))
            to.setUpperLimits(type, 0);
        if (to.getLowerLimits(type) != from.getLowerLimits(type))
            to.setLowerLimits(type, 0);
    }
}

// Marks a gap of more than a day so that the record can be split there. If the combined record
// ends on day 10 at 22:00 and the next starts on day 15 at 06:00, the discontinuity falls on day
// 10 at 23:00, the wake-up on day 11 at 06:00 and the go-to-bed on day 14 at 22:00. A gap over 24
// hours leaves more than 8 hours between that wake-up and go-to-bed.
void TCombineAndSplitRecords::Bridge(const TSpirometryRecordReadOnly &record)
{
    // Taken as a value before any marker is added, because the markers themselves move the end of
    // the combined timeline.
    const TDateTime end = Combined()->TimelineReadOnly()->EndDateTime();
    // Without items on both sides there is no gap to bridge; a start of 0 is taken as an empty
    // combined timeline.
    if (record.TimelineReadOnly()->Count() == 0 || Combined()->TimelineReadOnly()->StartDateTime() == 0)
        return;
    // Compared in whole milliseconds: a gap of exactly one day is no gap.
    if (Round(static_cast<long double>(StartOf(record) - end) * MSecsPerDay) <= MSecsPerDayInt)
        return;
    for (const auto &[type, dt] :
         {std::pair{oeWakeUp, end + 8 * OneHour}, std::pair{oeDiscontinuity, end + OneHour},
          std::pair{oeGoToBed, StartOf(record) - 8 * OneHour}}) {
        CombinedRecord().AddEvent(type, dt);
        FBridgeMarkers.emplace_back(type, dt);
    }
}

void TCombineAndSplitRecords::CopyTimeline(const TSpirometryRecordReadOnly &record)
{
    // Settled once, before the first item is copied, so a meter that cannot be converted raises
    // before the timeline has grown.
    const bool convert = ConvertsReadings(record);
    const TIntegerListReadOnly &map = *FWorkExposureMap.Locked();
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    TSpirometryRecord &combined = CombinedRecord();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        std::unique_ptr<TSpirometryContainer> copy = TSpirometryContainer::FactoryCreate(item);
        if (item.ItemType() == oeStartWork) {
            // The item numbers its exposure by its own record's list, so the number is translated:
            // with the map 1, 0 an index of 0 becomes 1. An index outside the map becomes 0
            // instead of reading past its end.
            const int exposure = item.AsStartWork()->ExposureIndex();
            copy->AsStartWork()->Editable()->setExposureIndex(
                exposure >= 0 && exposure < map.Count() ? map.getInteger(exposure) : 0);
        }
        if (convert)
            Linearise(record, *copy);
        combined.Add(copy);
    }
}

// Each opinion gets its own record's period in front of its text, as in the combined record it
// would otherwise seem to be about the whole span. Comments carry their own start and end dates
// and need no such addition.
void TCombineAndSplitRecords::CopyCommentsAndOpinions(const TSpirometryRecordReadOnly &record)
{
    TSpirometryRecord &combined = CombinedRecord();
    const TTelvoCommentListReadOnly &comments = *record.Comments();
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly &comment = *comments.getCommentReadOnly(i);
        combined.AddComment(comment.UserName(), comment.Comment(), comment.StartDate(), comment.EndDate(),
                            comment.ExcludeReadings());
    }
    // "/" always: the text is stored and must read the same on any machine.
    const QString period =
        FormatDateTime(QStringLiteral("dd/mm/yyyy"), record.TimelineReadOnly()->StartDate()) +
        QStringLiteral(" - ") +
        FormatDateTime(QStringLiteral("dd/mm/yyyy"), record.TimelineReadOnly()->EndDate()) +
        QStringLiteral(" - ");
    const TTelvoOpinionListReadOnly &opinions = *record.Opinions();
    for (int i = 0; i < opinions.Count(); ++i) {
        const TTelvoOpinionReadOnly &opinion = *opinions.getOpinionReadOnly(i);
        combined.AddOpinion(opinion.UserName(), period + opinion.Opinion(), opinion.ExpertScore(),
                            opinion.DT());
    }
}

// The combined calculation

const TCalculateTelvo2bScore *TCombineAndSplitRecords::CombinedData()
{
    // A good calculation is kept until Combine or a change to the record drops it. A failed one is
    // not kept, so the next call tries again.
    if (FCombinedData)
        return FCombinedData.get();
    std::unique_ptr<TCalculateTelvo2bScore> calculation;
    // This text is used when the calculation ends without an exception but gives no valid data; an
    // exception's own message takes its place.
    QString failure = QStringLiteral("The scores of the combined record could not be calculated.");
    try {
        calculation = CalculateRecord(*Combined(), *Combined()->DemographicReadOnly()->Interpretation(),
                                      FMessageProcessor);
    } catch (const Exception &e) {
        failure = e.Message();
    }
    if (!calculation || !calculation->DataValid()) {
        FValidCalculation = false;
        // Callers that ignore failed calculations have to be ready for nullptr.
        if (FIgnoreCalculations)
            return nullptr;
        throw ECombineAndSplitException(failure);
    }
    FCombinedData = std::move(calculation);
    return FCombinedData.get();
}

// Split points

bool TCombineAndSplitRecords::CombinedEventOrderValid() const
{
    // A bridge is a wake-up, a discontinuity and a go-to-bed put into the gap between two records, not a
    // day of the patient's: the order is that of the records' own markers.
    const TSpirometryListReadOnly &timeline = *Combined()->TimelineReadOnly();
    TSpirometryItemReadOnlyObjectListContainer own;
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        const bool bridge =
            std::any_of(FBridgeMarkers.begin(), FBridgeMarkers.end(), [item](const auto &marker) {
                // An exact comparison of times works here because the marker was added to the
                // record with the very value kept in FBridgeMarkers.
                return marker.first == item->ItemType() && marker.second == item->DateTime();
            });
        if (!bridge)
            own.Editable()->Add(item);
    }
    return own.Locked()->ValidEventOrder();
}

// Works out the ranges only; Split makes the records. Suppose day 1 has a go-to-bed at 22:00, and
// day 2 a wake-up at 06:00, a discontinuity at 12:00 and a go-to-bed at 22:00. The first range
// then ends on day 2 at 05:59:59 and the next starts on day 2 at 22:00:01, so day 2 is in neither.
void TCombineAndSplitRecords::splitAtDiscontinuities()
{
    const TSpirometryListReadOnly &timeline = *Combined()->TimelineReadOnly();
    const TelvoEventTypes discontinuities = EventTypes({oeDiscontinuity});
    const TelvoEventTypes wakeUps = EventTypes({oeWakeUp});
    const TelvoEventTypes goToBeds = EventTypes({oeGoToBed});
    // Where a discontinuity cannot be placed is told before anything else.
    for (int d = timeline.NextEvent(discontinuities, -1); d >= 0;
         d = timeline.NextEvent(discontinuities, d)) {
        const QString at = MessageDate(timeline.getSpirometryReadOnly(d)->DateTime());
        // The second loop uses the wake-up and go-to-bed indices without testing them, so both
        // must be known to exist for every discontinuity before it starts.
        if (timeline.PreviousEvent(wakeUps, d) < 0)
            throw ECombineAndSplitException(
                QStringLiteral(
                    "The discontinuity at %1 has no wake-up before it, so the record cannot be split "
                    "there.")
                    .arg(at));
        if (timeline.NextEvent(goToBeds, d) < 0)
            throw ECombineAndSplitException(
                QStringLiteral(
                    "The discontinuity at %1 has no go-to-bed after it, so the record cannot be split "
                    "there.")
                    .arg(at));
    }
    if (!CombinedEventOrderValid())
        throw ECombineAndSplitException(QStringLiteral("Invalid event order in combined record."));
    TJarnDateRangeList &points = *FSplitPoints.Editable();
    // The second before the first item, like the second after the last one below, keeps the
    // outermost items inside their range however its bounds are compared.
    TDateTime start = timeline.StartDateTime() - OneSecond;
    for (int d = timeline.NextEvent(discontinuities, -1); d >= 0;
         d = timeline.NextEvent(discontinuities, d)) {
        const int wake = timeline.PreviousEvent(wakeUps, d);
        // A day that was closed before the discontinuity (as before a bridge, whose discontinuity comes
        // before its wake-up) is kept whole; a discontinuity within a day leaves that day out.
        const int closed = timeline.PreviousEvent(goToBeds, d);
        // At a bridge the last go-to-bed comes after the last wake-up, so a day closed at 22:00
        // gives an end of 22:00:01 and its go-to-bed is still included.
        const TDateTime end = closed > wake ? timeline.getSpirometryReadOnly(closed)->DateTime() + OneSecond
                                            : timeline.getSpirometryReadOnly(wake)->DateTime() - OneSecond;
        // A bridge right after a day left out closes a period that holds no time at all.
        if (end > start)
            points.Add(start, end, QString());
        // The next range begins after the go-to-bed that follows, which leaves out the rest of a
        // broken day or the bridge's own markers. If a broken day closes at 22:00 and a bridge
        // comes next, start and end are both 22:00:01 and no range is added.
        start = timeline.getSpirometryReadOnly(timeline.NextEvent(goToBeds, d))->DateTime() + OneSecond;
    }
    // Without a discontinuity this is the only range added, and it spans the whole record.
    points.Add(start, timeline.EndDateTime() + OneSecond, QString());
}

// Each start is paired with the end at the same position and surplus ends are ignored. Too few
// ends raise before the split points already held are cleared.
void TCombineAndSplitRecords::Split(const std::vector<TDateTime> &starts, const std::vector<TDateTime> &ends)
{
    if (ends.size() < starts.size())
        throw ERangeError(QStringLiteral("Range check error"));
    TJarnDateRangeList &points = *FSplitPoints.Editable();
    points.Clear();
    for (size_t i = 0; i < starts.size(); ++i)
        points.Add(starts[i], ends[i], QString());
    Split();
}

// Each date closes one range and opens the next, the first range beginning at 0: the dates 10 and
// 20 give 0 to 10 and 10 to 20.
void TCombineAndSplitRecords::Split(const TDateListReadOnly &dates)
{
    TDateTime start = 0;
    for (int i = 0; i < dates.Count(); ++i) {
        FSplitPoints.Editable()->Add(start, dates.getDateTime(i), QString());
        start = dates.getDateTime(i);
    }
    Split();
}

// Splitting

void TCombineAndSplitRecords::Split()
{
    if (Combined()->TimelineReadOnly()->Count() == 0)
        throw ECombineAndSplitException(QStringLiteral("No records to split."));
    // The calculations go before the records they refer to.
    FSplitData.Editable()->Clear();
    // FSplit only points at the records that FSplitRecords owns, so it is emptied before they are
    // destroyed.
    FSplit.Editable()->Clear();
    FSplitRecords.clear();
    const TJarnDateRangeListReadOnly &points = *FSplitPoints.Locked();
    for (int i = 0; i < points.Count(); ++i)
        MakeSplitRecord(points.getDateRangeReadOnly(i)->StartDT(), points.getDateRangeReadOnly(i)->EndDT());
    // A calculation refers to its record, so it is made once the record is complete. The records
    // are held by pointer and keep their addresses while FSplitRecords grows.
    for (const std::unique_ptr<TSpirometryRecordContainer> &record : FSplitRecords) {
        const TSpirometryRecordReadOnly &split = *record->Locked();
        FSplitData.Editable()->Add(
            CalculateRecord(split, *split.DemographicReadOnly()->Interpretation(), FMessageProcessor));
    }
}

// Builds one piece from two sources: the items and comments come from the combined record, while
// the agents, treatments, exposure, workplace and opinions come from the input records that the
// range touches. A range whose ends are equal is accepted, one that runs backwards is not.
void TCombineAndSplitRecords::MakeSplitRecord(TDateTime from, TDateTime to)
{
    if (to < from)
        throw ECombineAndSplitException(QStringLiteral("Invalid time span"));
    const TSpirometryRecordReadOnlyObjectListReadOnly &input = *FInput.Locked();
    int first = -1, last = -1;
    // Finds the first and last overlapping record. Everything between them is used later, which
    // holds together because Combine left the input sorted by date.
    for (int i = 0; i < input.Count(); ++i) {
        const TSpirometryRecordReadOnly &record = *input.getSpirometryRecordReadOnly(i);
        if (!DateTimeRangesOverlap(StartOf(record), EndOf(record), from, to))
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    // A range that no record touches still gets an empty record, so the split records stand at the
    // same positions as the split points.
    FSplitRecords.push_back(std::make_unique<TSpirometryRecordContainer>());
    FSplit.Editable()->Add(FSplitRecords.back()->Locked());
    if (first < 0)
        return;

    TSpirometryRecord &split = *FSplitRecords.back()->Editable();
    const TUpdateBracket updates(split);
    TDemographic &header = *split.Demographic();
    // The combined header lists the agents and treatments of all the records, so these are removed
    // after the copy and gathered again from the records of this range only.
    header.Copy(*Combined()->DemographicReadOnly());
    header.setWorkplace(QString());
    header.setExposure(QString());
    header.DeleteAgents();
    header.DeleteTreatments();
    for (int i = first; i <= last; ++i) {
        const TDemographicReadOnly &from = *input.getSpirometryRecordReadOnly(i)->DemographicReadOnly();
        AddMissingAgents(header, from);
        AddMissingTexts(*header.Treatments(), *from.TreatmentsReadOnly(), false);
        if (header.Exposure().isEmpty())
            header.setExposure(from.Exposure());
        else if (header.Exposure() != from.Exposure())
            header.setExposure(QString());
        if (header.Instruction() != from.Instruction())
            header.setInstruction(itVarious);
        header.setWorkplace(AppendWorkplace(header.Workplace(), from.Workplace()));
    }

    // The combined timeline is used because its readings are already converted and its exposure
    // indices fit the exposure list just copied with the combined header. The input's items would
    // fit neither.
    const TSpirometryListReadOnly &timeline = *Combined()->TimelineReadOnly();
    const int firstItem = timeline.IndexAfterDateTime(from);
    const int lastItem = timeline.IndexBeforeDateTime(to);
    // A range that lies in a gap between two items finds no first item, or a last one before the
    // first, and copies nothing.
    if (firstItem >= 0 && lastItem >= firstItem)
        for (int i = firstItem; i <= lastItem; ++i) {
            std::unique_ptr<TSpirometryContainer> copy =
                TSpirometryContainer::FactoryCreate(*timeline.getSpirometryReadOnly(i));
            split.Add(copy);
        }
    // Needs all the items in place, since only then is it settled which markers stand at the two
    // ends of the piece.
    split.TidyMarkersAtStartAndEnd();

    const TTelvoCommentListReadOnly &comments = *Combined()->Comments();
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly &comment = *comments.getCommentReadOnly(i);
        // A comment keeps its full dates, so one that reaches across a cut goes unshortened into
        // both pieces.
        if (DateTimeRangesOverlap(comment.StartDate(), comment.EndDate(), from, to))
            split.AddComment(comment.UserName(), comment.Comment(), comment.StartDate(), comment.EndDate(),
                             comment.ExcludeReadings());
    }
    // Taken from the input, where the opinions lack the period text that CopyCommentsAndOpinions
    // puts in front. All the opinions of a record go along, so a record that reaches into two
    // ranges gives them to both pieces.
    for (int i = first; i <= last; ++i) {
        const TTelvoOpinionListReadOnly &opinions = *input.getSpirometryRecordReadOnly(i)->Opinions();
        for (int k = 0; k < opinions.Count(); ++k) {
            const TTelvoOpinionReadOnly &opinion = *opinions.getOpinionReadOnly(k);
            split.AddOpinion(opinion.UserName(), opinion.Opinion(), opinion.ExpertScore(), opinion.DT());
        }
    }
}
