// The demographic header in the older text record format: the header line of the readings file, the
// SPECIAL block of the day file and its supplemental-information blocks.

#include "foundation/fileio.h"
#include "foundation/fileioforjarnvars.h"
#include "foundation/strings_text.h"
#include "record/readproblems.h"
#include "record/uobjects_demographic.h"
#include "record/xmlvalues.h"

namespace {

// The width of the ID's field in the header line. SaveToTDF pads and checks against it and
// ReadHeaderFromTDF cuts by it, so another width would shift every later field of files already
// written.
constexpr int IDWidth = 15;

// The two words are part of the file format: YesNo writes them and ReadYesNo expects them, so they
// must not be translated or reworded.
const QString Yes = QStringLiteral("Yes");
const QString No = QStringLiteral("No");

// The predicted values of the SPECIAL block, in the order written; PEF has its place in the header line.
constexpr TDFReadingType PredictedTypes[] = {ortFEV1,  ortFEV3,  ortFEV6,    ortFVC, ortFEF25,
                                             ortFEF50, ortFEF75, ortFEF2575, ortPIF};
// The normal limits, FVC after FEF2575.
constexpr TDFReadingType LimitTypes[] = {ortPEF,   ortFEV1,  ortFEV3,    ortFEV6, ortFEF25,
                                         ortFEF50, ortFEF75, ortFEF2575, ortFVC,  ortPIF};

// The name becomes part of the tags, both when SaveSpecialToDIF writes them and when
// ReadSpecialFromDIF matches them. A renamed reading type would no longer match the tags of
// existing files.
QString TypeName(TDFReadingType type)
{
    return ReadingTypeInfo(type).Name;
}

void WriteLine(TTextFile &f, const QString &line)
{
    WriteText(f, line);
    WriteLineBreak(f);
}

QString YesNo(bool flag)
{
    return flag ? Yes : No;
}

// Five decimals right-aligned in eight characters, "." whatever the locale: 3.25 is " 3.25000".
QString FixedText(float value)
{
    // Eight is a minimum width, not a limit: 450 gives "450.00000", nine characters, and no digit
    // is cut off.
    return QString::asprintf("%8.5f", static_cast<double>(value));
}

// The rest of the line, moving to the next.
QString RestOfLine(TTextFile &f)
{
    return ReadLine(f).trimmed();
}

// A number that ends its tag's line; a line without one raises, as the value is missing.
long double RequiredExtended(TTextFile &f)
{
    const std::optional<long double> value = ReadFieldExtended(f);
    if (!value)
        throw EInOutError(QStringLiteral("Value missing: ") + f.FileName());
    return *value;
}

// The same rule for whole numbers: a missing value raises with the file's name, so that it cannot
// pass for a code or an age of 0.
int32_t RequiredInteger(TTextFile &f)
{
    const std::optional<int32_t> value = ReadFieldInteger(f);
    if (!value)
        throw EInOutError(QStringLiteral("Value missing: ") + f.FileName());
    return *value;
}

bool ReadYesNo(TTextFile &f)
{
    return ReadBooleanChoice(f, Yes, No);
}

} // namespace

// Writing

void TDemographicReadOnly::SaveToTDF(TTextFile &f) const
{
    // Checked before the first write, so a refused ID leaves no part of this line in the file.
    // Fifteen characters still pass; sixteen raise, because reading takes back exactly fifteen.
    if (ID().size() > IDWidth)
        throw Exception(QStringLiteral("The ID \"%1\" is longer than the %2 characters that an old format "
                                       "Telvo file can hold. Nothing has been saved.")
                            .arg(ID())
                            .arg(IDWidth));
    // The fields must keep this order and spacing, as reading goes by position and has no tags. ID
    // "A12" with a predicted PEF of 452.6 gives the ID in its 15 characters, a blank, "453", " 0 "
    // and the name.
    WriteFixedWidthText(f, ID(), IDWidth);
    WriteSpace(f);
    // The fraction is lost here: 452.6 comes back as 453. The SPECIAL block does not write the
    // predicted PEF, so it holds no finer value.
    WriteRightAlignedInteger(f, Round(getPredicteds(ortPEF)), 3);
    // Reading discards this number but still steps over it, so it has to stay in the line for the
    // name to be found.
    WriteText(f, QStringLiteral(" 0 "));
    WriteText(f, PatientName());
    WriteLineBreak(f);
}

void TDemographicReadOnly::SaveSpecialToDIF(TTextFile &f, const QString &filename) const
{
    const TBaseDemographic &b = *FBase;
    // These are the settings after the basic-mode override, so in that mode the overridden values
    // are the ones written below.
    const TInterpretationReadOnly &settings = *Interpretation();
    // ReadSpecialFromDIF does not take this tag, nor TDFFILENAME: further down; it answers false
    // for both and leaves them to its caller.
    WriteLine(f, QStringLiteral("VERSION:2"));
    WriteLine(f, QStringLiteral("FIRSTNAME:") + b.FFirstName);
    WriteLine(f, QStringLiteral("MIDDLENAMES:") + b.FMiddleNames);
    WriteLine(f, QStringLiteral("FAMILYNAME:") + b.FFamilyName);
    WriteText(f, QStringLiteral("DOB:"));
    WriteDate(f, b.FDOB);
    WriteLineBreak(f);
    // Must follow the DOB: line. Reading that line goes through setDOB, which marks the date as
    // entered; a "No" here then takes the mark back for a date that was not.
    WriteLine(f, QStringLiteral("DOBENTERED:") + YesNo(b.FDOBEntered));
    WriteLine(f, QStringLiteral("AGE:") + QString::number(b.FAge));
    WriteLine(f, QStringLiteral("RACE:") + RaceString().trimmed());
    WriteLine(f, QStringLiteral("SEX:") + SexString().trimmed());
    WriteText(f, QStringLiteral("HEIGHT:"));
    WriteExtended(f, b.FHeight);
    WriteLineBreak(f);
    // Never read back: a character of the folder's name that the file cannot hold may go as "?".
    // A line break of the name would split the line.
    const QString oneLine = QString(filename)
                                .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                .replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The round trip through single-byte text makes the replacement before the line is written.
    WriteLine(f, QStringLiteral("TDFFILENAME:") + Windows1252ToString(TextToAnsi(oneLine.trimmed())));
    // Meter type, confounding factors and the two reasons are written as separate file codes and
    // not as enum values; each has its counterpart that turns the code back when reading.
    WriteLine(f, QStringLiteral("METERTYPE:") + QString::number(MeterTypeToTDFCode(b.FMeterType)));
    // Taken from the getter and not from the field: a name kept for a meter type other than the
    // two "other" ones is written as empty.
    WriteLine(f, QStringLiteral("METERNAME:") + MeterName().trimmed());
    WriteText(f, QStringLiteral("LINEAR:"));
    WriteT3S(f, settings.Linear());
    WriteLineBreak(f);
    WriteLine(f, QStringLiteral("DAY:") + YesNo(settings.Day()));
    WriteLine(f, QStringLiteral("EXCLUDE:") + YesNo(settings.ExcludeRanges()));
    WriteLine(f, QStringLiteral("EXCLUDEREADINGS:") + YesNo(settings.ExcludeReadings()));
    WriteLine(f, QStringLiteral("TFT:") + YesNo(settings.TFT()));
    // Here the enum's own number goes into the file, while reading passes it through
    // TDFCodeToReadingType. Renumbering the reading types would change the meaning of the tag.
    WriteLine(f, QStringLiteral("READINGTYPE:") + QString::number(settings.ReadingType()));
    WriteLine(f, QStringLiteral("EXPOSURE:") + b.FExposure.trimmed());
    WriteLine(f, QStringLiteral("CONFOUNDINGFACTORS:") +
                     QString::number(ConfoundingFactorToTDFCode(b.FConfoundingFactors)));
    WriteLine(f, QStringLiteral("POSGSREASON:") + QString::number(PosGSReasonToTDFCode(b.FPosGSReason)));
    WriteLine(f, QStringLiteral("NEGGSREASON:") + QString::number(NegGSReasonToTDFCode(b.FNegGSReason)));
    // A predicted FEV1 of 3.25 gives "PREDICTEDFEV1: 3.25000"; the blank comes from the padding of
    // FixedText.
    for (TDFReadingType type : PredictedTypes)
        WriteLine(f, QStringLiteral("PREDICTED") + TypeName(type) + u':' + FixedText(getPredicteds(type)));
    // Here the type's name leads the tag, as in "FEV1LOWERRANGE:", whereas the predicted values
    // carry a prefix. The reader matches the two forms separately.
    for (TDFReadingType type : LimitTypes) {
        WriteLine(f, TypeName(type) + QStringLiteral("LOWERRANGE:") + FixedText(getLowerLimits(type)));
        WriteLine(f, TypeName(type) + QStringLiteral("UPPERRANGE:") + FixedText(getUpperLimits(type)));
    }
    WriteLine(f, QStringLiteral("INDATABASE:") + YesNo(b.FInDatabase));
    WriteLine(f, QStringLiteral("EXTRACTEDFROMDATABASE:") + YesNo(b.FExtractedFromDatabase));
    WriteLine(f, QStringLiteral("INEPRDATABASE:") + YesNo(b.FInEPRDatabase));
    WriteLine(f, QStringLiteral("WORKPLACE:") + b.FWorkplace.trimmed());
    WriteText(f, QStringLiteral("HALFSCALE:"));
    WriteT3S(f, b.FHalfScale);
    WriteLineBreak(f);
    const TJarnStringListReadOnly &treatments = *TreatmentsReadOnly();
    for (int i = 0; i < treatments.Count(); ++i)
        WriteLine(f, QStringLiteral("TREATMENTS:") + treatments.getByIndex(i).trimmed());
    const TJarnStringListReadOnly &devSets = *DevSetsReadOnly();
    for (int i = 0; i < devSets.Count(); ++i)
        WriteLine(f, QStringLiteral("DEVSET:") + devSets.getByIndex(i).trimmed());
    const TTelvoAgentListReadOnly &agents = *AgentsReadOnly();
    // The confirmation line names no agent: reading gives it to the agent added last, so it must
    // come straight after its own "AGENTS:" line.
    for (int i = 0; i < agents.Count(); ++i) {
        WriteLine(f, QStringLiteral("AGENTS:") + agents.getAgentReadOnly(i)->Agent().trimmed());
        WriteLine(f, QStringLiteral("AGENTSCONFIRMED:") + YesNo(agents.getAgentReadOnly(i)->Confirmed()));
    }
    const TJarnStringListReadOnly &jobs = *JobsReadOnly();
    // The same pairing for jobs: "JOBOA:" carries the exposed flag kept as the job's object and
    // belongs to the "JOB:" line before it.
    for (int i = 0; i < jobs.Count(); ++i) {
        WriteLine(f, QStringLiteral("JOB:") + jobs.getByIndex(i).trimmed());
        WriteLine(f, QStringLiteral("JOBOA:") + YesNo(jobs.getBoolObject(i)));
    }
    WriteLine(f, QStringLiteral("INSTRUCTION:") + InstructionTypeToLongString(b.FInstruction).trimmed());
    const TWorkExposureListReadOnly &exposures = *settings.WorkExposures();
    // Written in list order, which reading restores; a marker that refers to an exposure by
    // position would otherwise point to another one.
    for (int i = 0; i < exposures.Count(); ++i) {
        const TWorkExposureReadOnly &exposure = *exposures.getWorkExposureReadOnly(i);
        // The flag comes first because it is a single word: in "WORKEXPOSURE:Yes Paint shop"
        // reading takes "Yes" and then the rest of the line, so the description may contain
        // blanks.
        WriteLine(f, QStringLiteral("WORKEXPOSURE:") + YesNo(exposure.Included()) + u' ' +
                         exposure.Description().trimmed());
        WriteLine(f, QStringLiteral("WORKEXPOSURECOLOUR:") + QString::number(exposure.Colour()));
    }
}

void TDemographicReadOnly::SaveSupplementalInformationToDIF(TTextFile &f) const
{
    // Name and value stand between start and end tags instead of after a tag on its line, as
    // reading takes the text up to the end tag; a colon within the value does not cut it short.
    const TJarnStringListReadOnly &entries = *SupplementalInformationReadOnly();
    for (int i = 0; i < entries.Count(); ++i)
        for (const QString &line :
             {QStringLiteral("SUPPINFOSTART:"), QStringLiteral("SUPPINFONAMESTART:"), entries.getName(i),
              QStringLiteral("SUPPINFONAMEEND:"), QStringLiteral("SUPPINFOVALUESTART:"), entries.getValue(i),
              QStringLiteral("SUPPINFOVALUEEND:"), QStringLiteral("SUPPINFOEND:")})
            WriteLine(f, line);
}

// Reading

bool TDemographic::ReadHeaderFromTDF(TTextFile &f, IProcessUserMessage &sink)
{
    // Both dates are dropped here: the calls serve to move the position on to the ID.
    try {
        ReadDate(f);
        ReadDate(f);
    } catch (const Exception &) {
        ReportReadProblem(sink, QStringLiteral("Invalid dates in header"));
    }
    // The blank after the end date went with it: the next fifteen characters are the ID's field.
    setID(ReadChars(f, IDWidth).trimmed());
    // Steps over the blank that SaveToTDF writes after the ID's field.
    SkipChars(f, 1);
    // Stays empty when the number is missing or cannot be read; both cases then store a predicted
    // PEF of 0 and the name is still read.
    std::optional<int32_t> predicted;
    try {
        predicted = ReadFieldInteger(f);
    } catch (const Exception &) {
        // An unreadable predicted value is none.
    }
    setPredicteds(ortPEF, static_cast<float>(predicted.value_or(0)));
    try {
        ReadFieldInteger(f);
    } catch (const Exception &) {
        // The second number has no meaning.
    }
    // Steps over the blank between the second number and the name, which takes up the rest of the
    // line.
    SkipChars(f, 1);
    // The split goes by position: of four words the first becomes the first name, the last the
    // family name and the two between the middle names. The SPECIAL block has a tag for each part.
    splitAndSetNames(ReadLine(f).trimmed());
    return true;
}

bool TDemographic::ReadSpecialFromDIF(TTextFile &f, const QString &tag, TDIFSpecialState &state,
                                      IProcessUserMessage &sink)
{
    TInterpretation &settings = *Interpretation();
    // The whole tag is compared, colon and case included.
    const auto is = [&tag](const char *name) { return tag == QLatin1String(name); };
    // Reading types whose tag this is, with the tag's form: "PREDICTEDFEV1:", "FEV1LOWERRANGE:".
    const auto typeOfTag = [&tag](const QString &prefix,
                                  const QString &suffix) -> std::optional<TDFReadingType> {
        // Comparing whole tags keeps a type whose name begins another type's name from being taken
        // for it. The PREDICTED form also matches PEF, which the branch below turns down because
        // its value comes from the header line.
        for (int type = 0; type < ReadingTypeCount; ++type)
            if (tag == prefix + TypeName(static_cast<TDFReadingType>(type)) + suffix)
                return static_cast<TDFReadingType>(type);
        return std::nullopt;
    };

    // The tags of this first part take the whole rest of the line, and RestOfLine already moves to
    // the next one. A tag whose value is a single field belongs in the last branch, which ends
    // with ReadNextLine; a text tag put there would lose the line after it.
    if (is("FIRSTNAME:"))
        setFirstName(RestOfLine(f));
    else if (is("MIDDLENAMES:"))
        setMiddleNames(RestOfLine(f));
    else if (is("FAMILYNAME:"))
        setFamilyName(RestOfLine(f));
    else if (is("METERNAME:"))
        setMeterName(RestOfLine(f));
    else if (is("EXPOSURE:"))
        setExposure(RestOfLine(f));
    else if (is("WORKPLACE:"))
        setWorkplace(RestOfLine(f));
    else if (is("SEX:"))
        setSex(StringToSex(RestOfLine(f), QStringLiteral("Unknown"), QStringLiteral("Male"),
                           QStringLiteral("Female"), QStringLiteral("Various")));
    else if (is("RACE:"))
        setRace(StringToPredictedRace(RestOfLine(f)));
    else if (is("INSTRUCTION:"))
        setInstruction(StringToInstructionType(RestOfLine(f)));
    else if (is("TREATMENTS:"))
        Treatments()->Add(RestOfLine(f));
    else if (is("DEVSET:"))
        DevSets()->Add(RestOfLine(f));
    else if (is("AGENTS:")) {
        const QString name = RestOfLine(f);
        // Remembered for the "AGENTSCONFIRMED:" line that follows. The check is made here instead
        // of through AddAgent because a repeat has to go to the sink and not be shown as a notice.
        state.LastAgentAdded = AgentsReadOnly()->IndexOfName(name) < 0;
        if (state.LastAgentAdded) {
            auto agent = std::make_unique<TTelvoAgentContainer>();
            agent->Editable()->setAgent(name);
            Agents()->Add(agent);
        } else {
            ReportReadProblem(sink, AlreadyEnteredMessage(name));
        }
    } else if (is("JOB:")) {
        const QString name = RestOfLine(f);
        // A job without a name is left out, and its "JOBOA:" line must not reach the job before
        // it: after "JOB:Welder", an empty "JOB:" and "JOBOA:Yes", Welder keeps its own flag.
        state.LastJobAdded = !name.isEmpty();
        if (state.LastJobAdded)
            Jobs()->Add(name);
    } else if (is("WORKEXPOSURE:")) {
        const bool included = ReadYesNo(f);
        QString description = RestOfLine(f);
        if (description.isEmpty()) {
            // Unlike a nameless job, a nameless exposure is kept under a made-up name, since
            // dropping it would move the later exposures up one position.
            description = settings.WorkExposuresReadOnly()->UnusedUnknownExposureName();
            ReportReadProblem(sink,
                              QStringLiteral("Work exposure without a name in the day file. It has been "
                                             "named \"%1\".")
                                  .arg(description));
        }
        // Kept even when its description repeats an earlier one: start-work markers count on positions.
        TWorkExposureList &exposures = *settings.WorkExposures();
        // The count is taken before the addition, so the first exposure gets DefaultColour(0) and
        // the third DefaultColour(2). A "WORKEXPOSURECOLOUR:" line that follows replaces it;
        // without one the default stays.
        exposures.Add(description, included, DefaultColour(exposures.Count()));
        state.AnyWorkExposure = true;
    } else {
        // The value is at the start of the rest of the line, which is then skipped.
        if (is("DOB:"))
            setDOB(ReadDate(f));
        else if (is("DOBENTERED:"))
            FBase->FDOBEntered = ReadYesNo(f); // as it was, without an announcement
        else if (is("AGE:"))
            setAge(RequiredInteger(f));
        else if (is("HEIGHT:"))
            setHeight(CheckedSingle(RequiredExtended(f)));
        else if (is("CONFOUNDINGFACTORS:"))
            setConfoundingFactors(TDFCodeToConfoundingFactor(RequiredInteger(f)));
        else if (is("POSGSREASON:"))
            setPosGSReason(TDFCodeToPosGSReason(RequiredInteger(f)));
        else if (is("NEGGSREASON:"))
            setNegGSReason(TDFCodeToNegGSReason(RequiredInteger(f)));
        else if (is("METERTYPE:"))
            setMeterType(TDFCodeToMeterType(RequiredInteger(f)));
        else if (is("LINEAR:"))
            settings.setLinear(ReadT3S(f));
        else if (is("DAY:"))
            settings.setDay(ReadYesNo(f));
        else if (is("EXCLUDE:"))
            settings.setExcludeRanges(ReadYesNo(f));
        else if (is("EXCLUDEREADINGS:"))
            settings.setExcludeReadings(ReadYesNo(f));
        else if (is("TFT:"))
            settings.setTFT(ReadYesNo(f));
        else if (is("READINGTYPE:"))
            settings.setReadingType(TDFCodeToReadingType(RequiredInteger(f)));
        else if (is("HALFSCALE:"))
            setHalfScale(ReadT3S(f));
        else if (is("INDATABASE:"))
            setInDatabase(ReadYesNo(f));
        else if (is("EXTRACTEDFROMDATABASE:"))
            setExtractedFromDatabase(ReadYesNo(f));
        else if (is("INEPRDATABASE:"))
            setInEPRDatabase(ReadYesNo(f));
        else if (is("AGENTSCONFIRMED:")) {
            // The confirmation of an agent refused as a repeat is not another agent's.
            if (AgentsReadOnly()->Count() == 0)
                ReportReadProblem(sink, QStringLiteral("Agent Confirmated data found for an unknown agent"));
            else if (state.LastAgentAdded)
                Agents()->getAgent(Agents()->Count() - 1)->Editable()->setConfirmed(ReadYesNo(f));
        } else if (is("JOBOA:")) {
            // After a job that was left out, neither branch applies: the flag stays unread and the
            // ReadNextLine at the end skips it.
            if (Jobs()->Count() == 0)
                ReportReadProblem(sink, QStringLiteral("Job exposed data found for an unknown job"));
            else if (state.LastJobAdded)
                Jobs()->setBoolObject(Jobs()->Count() - 1, ReadYesNo(f));
        } else if (is("WORKEXPOSURECOLOUR:")) {
            // The count alone is not enough, as the settings may hold exposures from before this
            // block; the state tells whether one was read, and the colour goes to the last in the
            // list.
            TWorkExposureList &exposures = *settings.WorkExposures();
            if (exposures.Count() == 0 || !state.AnyWorkExposure)
                ReportReadProblem(sink,
                                  QStringLiteral("Work Exposure Colour found for an unknown Work Exposure"));
            else
                exposures.getWorkExposure(exposures.Count() - 1)->setColour(RequiredInteger(f));
        } else if (const std::optional<TDFReadingType> type =
                       typeOfTag(QStringLiteral("PREDICTED"), QStringLiteral(":"));
                   type && *type != ortPEF)
            setPredicteds(*type, CheckedSingle(RequiredExtended(f)));
        else if (const std::optional<TDFReadingType> lower =
                     typeOfTag(QString(), QStringLiteral("LOWERRANGE:")))
            setLowerLimits(*lower, CheckedSingle(RequiredExtended(f)));
        else if (const std::optional<TDFReadingType> upper =
                     typeOfTag(QString(), QStringLiteral("UPPERRANGE:")))
            setUpperLimits(*upper, CheckedSingle(RequiredExtended(f)));
        else
            return false;
        // Skips whatever follows the value, and the value itself where a branch above did not read
        // it. An unknown tag has returned false before this point, so its line is still there for
        // the caller.
        ReadNextLine(f);
    }
    return true;
}

void TDemographic::ReadSupplementalInformationFromDIF(TTextFile &f)
{
    // Both start empty, so a block lacking one of the two parts still gives an entry, with that
    // part empty.
    QString name, value;
    // The end of the file also ends the block; what was read up to there is still added.
    while (!f.Eof()) {
        const QString token = ReadUpToColon(f, true).trimmed();
        if (token == QLatin1String("SUPPINFONAMESTART:")) {
            // ReadTextUntil moves the position itself, so this case and the value's skip the
            // ReadNextLine below.
            name = ReadTextUntil(f, QStringLiteral("SUPPINFONAMEEND:"));
            continue;
        }
        if (token == QLatin1String("SUPPINFOVALUESTART:")) {
            value = ReadTextUntil(f, QStringLiteral("SUPPINFOVALUEEND:"));
            continue;
        }
        // Runs before the end tag is tested, so the "SUPPINFOEND:" line is used up too and the
        // caller goes on with the line after the block. Lines with other tags are passed over in
        // the same way.
        ReadNextLine(f);
        if (token == QLatin1String("SUPPINFOEND:"))
            break;
    }
    // Added to the entries already there, one for each call, so reading the blocks in file order
    // gives back the order in which they were saved.
    SupplementalInformation()->AddnameValuePair(name, value);
}
