// The older record format: a readings file and its day file, read from small pairs written as the
// Windows program wrote them, and written and read back.

#include "record/tdf.h"

#include "record/txf.h"
#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "tdftesting.h"

#include <QFileInfo>

namespace {

// Every section a day file holds, read from a pair written as the Windows program wrote it.
TEST_F(TDFTest, AFullPairReadsEverySection)
{
    // The references taken below point into the object this holds, so it must stay in scope until
    // the last check of the test.
    const auto record = Read(TDFData("full.tdf"));
    // The messages are compared as a whole list here and in the tests below, so one unexpected
    // report fails the test even when the values read are right.
    EXPECT_EQ(Sink.Messages, QStringList());
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_FALSE(r.Modified());
    EXPECT_FALSE(r.CheckOverwrite());
    EXPECT_FALSE(r.IsReadOnly());
    EXPECT_EQ(r.Filename(), TDFData("full.tdf"));

    const TDemographicReadOnly &h = *r.Demographic();
    EXPECT_EQ(h.ID(), QStringLiteral("H123456"));
    EXPECT_EQ(h.PatientName(), QStringLiteral("Ann May Lee"));
    EXPECT_EQ(h.DOB(), EncodeDate(1960, 6, 15));
    EXPECT_TRUE(h.DOBEntered());
    // 2003 less 1960 is 43, but the birthday on 15 June has not come round by early February, the
    // time of this pair's opinion, which leaves 42. A fixed number can stand here only because the
    // age is counted to the record's own dates and not to today.
    EXPECT_EQ(h.Age(), 42);
    EXPECT_EQ(h.Race(), orAsian);
    EXPECT_EQ(h.Sex(), tsFemale);
    // 1.62 and 4.1 have no exact binary form and are compared with a tolerance of a few units in
    // the last place. 452 and 3.25 are exact in a float, so plain equality will do for them.
    EXPECT_FLOAT_EQ(h.Height(), 1.62f);
    EXPECT_EQ(h.MeterType(), omMiniWrightNonLinear);
    EXPECT_EQ(h.Exposure(), QStringLiteral("Isocyanates"));
    EXPECT_EQ(h.ConfoundingFactors(), cfProbablyNone);
    EXPECT_EQ(h.PosGSReason(), pgsChallenge);
    EXPECT_EQ(h.NegGSReason(), ngsNotAtWork);
    EXPECT_EQ(h.getPredicteds(ortPEF), 452.0f);
    EXPECT_EQ(h.getPredicteds(ortFEV1), 3.25f);
    EXPECT_FLOAT_EQ(h.getPredicteds(ortFVC), 4.1f);
    EXPECT_TRUE(h.InEPRDatabase());
    EXPECT_EQ(h.Workplace(), QStringLiteral("Body shop"));
    EXPECT_EQ(h.HalfScale(), tsNotSure);
    EXPECT_EQ(h.Treatments()->CommaText(), QStringLiteral("Salbutamol, Beclometasone"));
    EXPECT_EQ(h.DevSets()->CommaText(), QStringLiteral("Mask"));
    ASSERT_EQ(h.Agents()->Count(), 2);
    // A confirmation in the day file belongs to the agent entered before it, so the two differing
    // flags show that neither slipped to its neighbour. The job flags below are checked in the
    // same way.
    EXPECT_TRUE(h.Agents()->getAgentReadOnly(0)->Confirmed());
    EXPECT_FALSE(h.Agents()->getAgentReadOnly(1)->Confirmed());
    ASSERT_EQ(h.Jobs()->Count(), 2);
    EXPECT_TRUE(h.Jobs()->getBoolObject(0));
    EXPECT_FALSE(h.Jobs()->getBoolObject(1));
    EXPECT_EQ(h.Instruction(), itTelvo);
    const TWorkExposureListReadOnly &exposures = *h.Interpretation()->WorkExposures();
    ASSERT_EQ(exposures.Count(), 2);
    EXPECT_EQ(exposures.getWorkExposureReadOnly(0)->Description(), QStringLiteral("Mixing"));
    EXPECT_TRUE(exposures.getWorkExposureReadOnly(0)->Included());
    EXPECT_EQ(exposures.getWorkExposureReadOnly(1)->Colour(), 65280);
    EXPECT_FALSE(exposures.getWorkExposureReadOnly(1)->Included());
    EXPECT_EQ(h.SupplementalInformation()->getValueByName(QStringLiteral("Smoker")), QStringLiteral("Yes"));
    EXPECT_EQ(h.DIFFileVersion(), 2);

    const TSpirometryListReadOnly &timeline = *r.Timeline();
    // This asserts where other checks only expect: the lines below index into the timeline, and a
    // short one has to end the test before they run. The other counts followed by an index are
    // asserted for the same reason.
    ASSERT_EQ(timeline.Count(), 10);
    // The exposure index is a position counted from 0 in the list of work exposures, so 1 names
    // the second of the two. That one is marked as not included, and it still holds its place in
    // the count.
    EXPECT_EQ(timeline.getStartWorkReadOnly(2)->ExposureIndex(), 1);
    // FEV3 is the ninth value of a line.
    const TSpirometryReadingReadOnly &noon = *timeline.getReadingReadOnly(3);
    // The ten values all differ, so two columns read in each other's place cannot pass unnoticed.
    const std::pair<TDFReadingType, float> values[] = {
        {ortPEF, 430},    {ortFEV1, 3.1f},  {ortFEV6, 3.9f},     {ortFVC, 4.0f},  {ortFEF25, 5.5f},
        {ortFEF50, 4.5f}, {ortFEF75, 2.5f}, {ortFEF2575, 3.75f}, {ortFEV3, 3.5f}, {ortPIF, 6.25f}};
    for (const auto &[type, value] : values)
        EXPECT_FLOAT_EQ(noon.getValue(type), value) << ReadingTypeInfo(type).Name.toStdString();
    // Status, user name and comment have no place on a reading's line. They come from a section of
    // the day file that names the reading by its index, so these checks also show that the two
    // files were joined at the right item.
    EXPECT_EQ(noon.Status(), rcsSuspect);
    EXPECT_EQ(noon.UserName(), QStringLiteral("dr who"));
    // A comment of several lines is joined with CR LF between the lines and none after the last.
    EXPECT_EQ(noon.Comment(), QStringLiteral("Felt\r\nunwell"));
    const TSpirometryReadingReadOnly &morning = *timeline.getReadingReadOnly(1);
    ASSERT_EQ(morning.Blows()->Count(), 2);
    EXPECT_EQ(morning.Blows()->getReadOnly(0)->getValue(ortFEV1), 3.25f);
    // The availability is asserted first because the next line goes through the loop's pointer.
    ASSERT_TRUE(morning.Blows()->getReadOnly(0)->FVLoopAvailable());
    EXPECT_EQ(morning.Blows()->getReadOnly(0)->FVLoop()->NumDataPoints(), 2);
    EXPECT_EQ(morning.Blows()->getReadOnly(1)->getValue(ortPEF), 440.0f);

    ASSERT_EQ(r.AllComments()->Count(), 2);
    // The full list counts deleted comments and this one leaves them out: of the two comments
    // read, the second is deleted, so one remains.
    EXPECT_EQ(r.Comments()->Count(), 1);
    EXPECT_TRUE(r.AllComments()->getCommentReadOnly(0)->ExcludeReadings());
    EXPECT_TRUE(r.AllComments()->getCommentReadOnly(1)->Deleted());
    ASSERT_EQ(r.Opinions()->Count(), 1);
    EXPECT_EQ(r.Opinions()->getOpinionReadOnly(0)->ExpertScore(), esYes);
    // A date is a whole number of days and a time a fraction of one, so their sum is 09:15 on 3
    // February 2003.
    EXPECT_EQ(r.Opinions()->getOpinionReadOnly(0)->DT(), EncodeDate(2003, 2, 3) + EncodeTime(9, 15, 0, 0));
}

// What the format holds comes back EqualTo the record, and a second save gives the same bytes.
TEST_F(TDFTest, ARecordWrittenAndReadBackIsEqual)
{
    // The ID has exactly fifteen characters, the most its field can hold; one more and the save
    // would be refused. The file name set here is where the save below writes, with the day file
    // beside it.
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Zoë"), QStringLiteral("Øster"), QStringLiteral("H-0123456789ABC"))
        .Body(tsMale, 0, 1.75f)
        .Predicted(ortPEF, 550)
        .Predicted(ortFEF75, 121.338f)
        .Meter(omOtherNonLinear)
        .File(Path("ann.tdf"))
        .Days(3)
        .Event(oeMedication, At(1, 12))
        .Comment(QStringLiteral("Cold\r\nall week"), At(0, 0), At(1, 0), true)
        .Opinion(QStringLiteral("Probable"), esProbable);
    // Both references reach into the builder's own record, so what is set through them from here
    // on is part of what gets saved.
    TSpirometryRecord &editable = builder.Editable();
    TDemographic &header = builder.Demographic();
    header.setMiddleNames(QStringLiteral("Maria José"));
    // The euro sign is byte 0x80 in the Windows code page and does not exist in Latin-1, so it
    // would not survive a writer that confused the two. The accented letters alone could not show
    // that, as both encodings give them the same bytes.
    header.setMeterName(QStringLiteral("Wright € model"));
    // The header is filled widely because the comparison at the end can notice the loss of a field
    // only if that field was set to something.
    header.setRace(orAfroCaribbean);
    header.setInstruction(itOther);
    header.setConfoundingFactors(cfPresent);
    header.setPosGSReason(pgsPosUnknown);
    header.setNegGSReason(ngsVarious);
    header.setHalfScale(tsYes);
    header.setExposure(QStringLiteral("Flour"));
    header.setWorkplace(QStringLiteral("Bakery"));
    header.setInDatabase(true);
    header.setExtractedFromDatabase(true);
    header.AddTreatment(QStringLiteral("Salbutamol"));
    header.AddDevSet(QStringLiteral("Mouthpiece"));
    // The job has to be added before its flag can be set at index 0. The same order holds for the
    // agent and its confirmation below.
    header.AddJob(QStringLiteral("Baker"));
    header.Jobs()->setBoolObject(0, true);
    header.AddAgent(QStringLiteral("Flour"));
    header.Agents()->getAgent(0)->Editable()->setConfirmed(true);
    header.AddWorkExposure(QStringLiteral("Ovens"), false, 0x00123456);
    header.AddSupplementalInfo(QStringLiteral("Smoker=Ex"));
    header.Interpretation()->setDay(false);
    header.Interpretation()->setTFT(true);
    editable.Timeline()->AddStartWorkEvent(1, At(2, 17));
    editable.Timeline()->AddEvent(oeEndWork, At(2, 18));
    editable.Timeline()->AddEvent(oeInterpretedReading, At(2, 19));
    // The index counts timeline items of every kind, not readings alone, so the item at 1 has to
    // be a reading for this call.
    TSpirometryReading &reading = *editable.Timeline()->getReading(1);
    reading.SetComment(rcsNotOK, QStringLiteral("dr who"), QStringLiteral("Cough"));
    reading.setValue(ortFEV3, 3.5f);
    // The two lists run in parallel: 455 is the PEF of the blow and 3.25 its FEV1.
    reading.AddBlow(tsNotSure, {455, 3.25f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    // Deleting only sets a flag. The opinion stays in the full list, and the day file has to bring
    // it back with the flag still set.
    editable.AllOpinions()->getOpinion(0)->Editable()->setDeleted(true);
    editable.AddComment(QStringLiteral("me"), QStringLiteral("Gone"), At(2, 0), At(2, 1), false);
    // Index 1 is the comment just added, since the builder's own comment took index 0.
    editable.AllComments()->getComment(1)->Editable()->setDeleted(true);
    // Used in place: the XML form holds neither deleted comments nor the database flags.
    TSpirometryRecordContainer *record = &builder.Record();

    ASSERT_TRUE(record->Saveable()->SaveToTDFNoOverwriteCheck());
    // A save that succeeds clears the modified flag; one that fails leaves it set, so that the
    // user's changes still count as unsaved.
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_TRUE(QFileInfo::exists(Path("ann.dif")));
    const auto reread = Read(Path("ann.tdf"));
    EXPECT_EQ(Sink.Messages, QStringList());
    EXPECT_TRUE(reread->Locked()->EqualTo(*record->Locked()));

    // The bytes are taken before the second save, which writes over the same two files because the
    // reread record carries the same name. Comparing them finds a value that shifts a little with
    // each save, which a single round trip could miss.
    const QByteArray readings = FileBytes(Path("ann.tdf"));
    const QByteArray day = FileBytes(Path("ann.dif"));
    reread->Saveable()->SaveToTDFNoOverwriteCheck();
    EXPECT_EQ(FileBytes(Path("ann.tdf")), readings);
    EXPECT_EQ(FileBytes(Path("ann.dif")), day);
}

} // namespace

namespace {

// A readings file of one day: a wake-up, a reading of 450 and a go-to-bed.
const QStringList OneDay = {QStringLiteral("01 02 2003 01 02 2003 H1              450 0 Ann Lee"),
                            QStringLiteral("01 02 2003 06 00 00 01 "),
                            QStringLiteral("01 02 2003 08 00 00 05  450.00000"),
                            QStringLiteral("01 02 2003 23 00 00 02 ")};

// The text an item writes as its line.
QString ItemLine(const TSpirometryItemReadOnly &item, bool original = false)
{
    // The line is written to memory, so no file is needed for the item's text to be examined.
    TTextFile f;
    f.OpenWriteToMemory(QStringLiteral("x.tdf"));
    // The original form holds less: a reading gives its PEF alone, and a start of work leaves out
    // its exposure index.
    if (original)
        item.SaveToOriginalTDF(f);
    else
        item.SaveToTDF(f);
    // Latin-1 turns each byte into one character, so nothing written is lost or merged. The item
    // adds no line end of its own, which is why the expected texts have none.
    return QString::fromLatin1(f.WrittenBytes());
}

} // namespace

// Day entries of the oldest files become comments: a day's comment covers the day, an excluded day
// becomes an exclusion from 00:00:00 to 23:59:59, and a day outside the record is reported.
TEST_F(TDFTest, TheOldestDayFilesGiveCommentsForTheirDays)
{
    const auto record = Read(TDFData("oldest.tdf"));
    // The one day outside the record costs only itself: the opinion, the comment and the exclusion
    // checked below are still read.
    EXPECT_EQ(Sink.Messages, QStringList{QStringLiteral("Invalid day information in DIF file")});
    const TSpirometryRecordReadOnly &r = *record->Locked();
    // The version stays at 0 when the day file states none.
    EXPECT_EQ(r.Demographic()->DIFFileVersion(), 0);
    EXPECT_EQ(r.Demographic()->MeterType(), omUnknown);
    ASSERT_EQ(r.Opinions()->Count(), 1);
    EXPECT_EQ(r.Opinions()->getOpinionReadOnly(0)->Opinion(), QStringLiteral("Possible occupational asthma"));
    EXPECT_EQ(r.Opinions()->getOpinionReadOnly(0)->ExpertScore(), esNone);
    ASSERT_EQ(r.AllComments()->Count(), 2);
    const TTelvoCommentReadOnly &note = *r.AllComments()->getCommentReadOnly(0);
    EXPECT_EQ(note.Comment(), QStringLiteral("Started new job"));
    EXPECT_EQ(note.StartDate(), EncodeDate(2003, 2, 1));
    // The comment on 1 February runs to midnight at the start of the 2nd, which covers the whole
    // day. The exclusion below ends differently, at the last second of its own day.
    EXPECT_EQ(note.EndDate(), EncodeDate(2003, 2, 2));
    EXPECT_FALSE(note.ExcludeReadings());
    const TTelvoCommentReadOnly &excluded = *r.AllComments()->getCommentReadOnly(1);
    EXPECT_EQ(excluded.StartDate(), EncodeDate(2003, 2, 2));
    // 23:59:59 is not an exact fraction of a day in binary, so the end is compared as text to the
    // second and not as a number.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), excluded.EndDate()),
              QStringLiteral("02/02/2003 23:59:59"));
    EXPECT_TRUE(excluded.ExcludeReadings());
    const TWorkExposureListReadOnly &exposures = *r.Demographic()->Interpretation()->WorkExposures();
    ASSERT_EQ(exposures.Count(), 1);
    // A start of work in such a file needs an exposure to refer to, and a single entry with this
    // name takes that place.
    EXPECT_EQ(exposures.getWorkExposureReadOnly(0)->Description(), QStringLiteral("Unknown Exposure"));
}

// A ".td1" file is of a linear meter unless its day file says otherwise, and the record keeps the
// name with ".tdf" in the letter case of the name it was read from.
TEST_F(TDFTest, ATD1FileIsOfALinearMeterAndKeepsATDFName)
{
    // The third row shows how the letter case carries over: only the last character changes, and
    // it follows the letter before it, so "Td1" gives "Tdf" while "TD1" gives "TDF". The fourth
    // row is the contrast, where a name that is already ".tdf" implies no meter.
    const struct
    {
        const char *file, *day, *kept;
        TelvoMeterType meter;
    } cases[] = {{"a.td1", "a.dif", "a.tdf", omOtherLinear},
                 {"B.TD1", "B.DIF", "B.TDF", omOtherLinear},
                 {"c.Td1", "c.dif", "c.Tdf", omOtherLinear},
                 {"d.tdf", "d.dif", "d.tdf", omUnknown},
                 {"e.TD1", "e.dif", "e.TDF", omMiniWrightNonLinear}};
    for (const auto &c : cases) {
        CopyData(QStringLiteral("oldest.tdf"), QLatin1String(c.file));
        CopyData(QStringLiteral("oldest.dif"), QLatin1String(c.day));
        // The last row needs a day file that names a meter, so the copy just made is overwritten.
        // Code 0 is the non-linear Mini-Wright, as the table of meter codes below shows, and it
        // has to win over the linear meter that the ".TD1" name implies.
        if (c.meter == omMiniWrightNonLinear)
            WriteLines(QLatin1String(c.day), {QStringLiteral("SPECIAL:"), QStringLiteral("METERTYPE:0")});
        const auto record = Read(Path(QLatin1String(c.file)));
        EXPECT_EQ(record->Locked()->Demographic()->MeterType(), c.meter) << c.file;
        EXPECT_EQ(record->Locked()->Filename(), Path(QLatin1String(c.kept))) << c.file;
    }
}

// The edge cases of day files: each a day file beside a readings file of one day.
TEST_F(TDFTest, DayFileEdgeCases)
{
    // Each row gives the lines of a day file, the exact messages that reading it must send to the
    // sink, and a check on the record that results.
    const struct
    {
        const char *name;
        QStringList day;
        QStringList messages;
        std::function<void(const TSpirometryRecordReadOnly &)> check;
    } cases[] = {
        {"a first line with a blank after it is no day file",
         {QStringLiteral("SPECIAL: "), QStringLiteral("FIRSTNAME:Zed"), QStringLiteral("ENDSPECIAL:")},
         {},
         [](const TSpirometryRecordReadOnly &r) {
             // The name stays the one from the header line of the readings file, because nothing
             // of this day file is taken, and no message is sent.
             EXPECT_EQ(r.Demographic()->FirstName(), QStringLiteral("Ann"));
             EXPECT_EQ(r.Demographic()->DIFFileVersion(), 0);
         }},
        {"a newer version reads in full and opens read only",
         {QStringLiteral("SPECIAL:"), QStringLiteral("VERSION:3"), QStringLiteral("FIRSTNAME:Zed"),
          QStringLiteral("ENDSPECIAL:")},
         {TXFNewerVersionMessage()},
         [](const TSpirometryRecordReadOnly &r) {
             // The day file's first name replaces the "Ann" of the header line, so the newer
             // version has not stopped the reading. Only changing the record is barred.
             EXPECT_EQ(r.Demographic()->FirstName(), QStringLiteral("Zed"));
             EXPECT_TRUE(r.IsReadOnly());
         }},
        {"a confirmation before any agent",
         {QStringLiteral("SPECIAL:"), QStringLiteral("AGENTSCONFIRMED:Yes"), QStringLiteral("ENDSPECIAL:")},
         {QStringLiteral("Agent Confirmated data found for an unknown agent")},
         [](const TSpirometryRecordReadOnly &r) { EXPECT_EQ(r.Demographic()->Agents()->Count(), 0); }},
        {"a colour before any work exposure, and an exposed flag before any job",
         {QStringLiteral("SPECIAL:"), QStringLiteral("WORKEXPOSURECOLOUR:255"), QStringLiteral("JOBOA:Yes"),
          QStringLiteral("ENDSPECIAL:")},
         {QStringLiteral("Work Exposure Colour found for an unknown Work Exposure"),
          QStringLiteral("Job exposed data found for an unknown job")},
         [](const TSpirometryRecordReadOnly &r) {
             // A work exposure exists at index 0 although no line named one. It keeps the first
             // default colour, so the stray 255 was reported and not applied to it.
             EXPECT_EQ(
                 r.Demographic()->Interpretation()->WorkExposures()->getWorkExposureReadOnly(0)->Colour(),
                 DefaultColours[0]);
         }},
        {"a reading's status out of range",
         {QStringLiteral("SPECIAL:"), QStringLiteral("ENDSPECIAL:"), QStringLiteral("RECORDCOMMENT:"),
          QStringLiteral("STATUS:7"), QStringLiteral("INDEX:1"), QStringLiteral("USERNAME:nurse"),
          QStringLiteral("COMMENTS:Checked"), QStringLiteral(":ENDCOMMENTS:"),
          QStringLiteral("ENDRECORDCOMMENT:")},
         {},
         [](const TSpirometryRecordReadOnly &r) {
             const TSpirometryReadingReadOnly &reading = *r.Timeline()->getReadingReadOnly(1);
             // A status out of range falls back to unassigned without a message and costs nothing
             // else in its section. The status also comes before the index here, so the reading it
             // belongs to is not yet known when its line is met.
             EXPECT_EQ(reading.Status(), rcsUnassigned);
             EXPECT_EQ(reading.UserName(), QStringLiteral("nurse"));
             EXPECT_EQ(reading.Comment(), QStringLiteral("Checked"));
         }},
        {"sections that refer to no reading",
         {QStringLiteral("SPECIAL:"), QStringLiteral("ENDSPECIAL:"), QStringLiteral("RECORDCOMMENT:"),
          QStringLiteral("INDEX:0"), QStringLiteral("ENDRECORDCOMMENT:"), QStringLiteral("BLOWDATA:"),
          QStringLiteral("BLOWDATAINDEX:7"), QStringLiteral("BLOW:"), QStringLiteral("BDPEF:450"),
          QStringLiteral("ENDBLOW:"), QStringLiteral("ENDBLOWDATA:")},
         {QStringLiteral("Invalid record status / comment in DIF file"),
          QStringLiteral("Blow Data in DIF without corresponding reading: 7")},
         [](const TSpirometryRecordReadOnly &r) {
             // Index 0 is the wake-up, which is no reading, and index 7 lies beyond the three
             // items 0 to 2. Both sections are reported, and the blow must not land on the one
             // real reading instead.
             EXPECT_EQ(r.Timeline()->getReadingReadOnly(1)->Blows()->Count(), 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The sink is shared by all the rows, so without this a row would also see the messages of
        // the rows before it.
        Sink.Messages.clear();
        WriteLines(QStringLiteral("edge.tdf"), OneDay);
        // The name is the same for each row, so this replaces the day file of the row before.
        WriteLines(QStringLiteral("edge.dif"), c.day);
        const auto record = Read(Path(QStringLiteral("edge.tdf")));
        EXPECT_EQ(Sink.Messages, c.messages);
        c.check(*record->Locked());
    }
}

// Each meter type is written as its code and read back.
TEST_F(TDFTest, MeterCodesRoundTrip)
{
    // These numbers are what the files hold and do not follow the order of the meter types.
    // Changing one would make files already written read back as another meter.
    const std::pair<TelvoMeterType, int> codes[] = {{omUnknown, 3},
                                                    {omMiniWrightLinear, 7},
                                                    {omMiniWrightNonLinear, 0},
                                                    {omEasyOne, 4},
                                                    {omPiko1, 5},
                                                    {omVitalographDiary, 6},
                                                    {omSpida5, 9},
                                                    {omMiniWrightDigital, 10},
                                                    {omAsma1, 11},
                                                    {omOtherNonLinear, 1},
                                                    {omOtherLinear, 2},
                                                    {omVarious, 8}};
    for (const auto &[meter, code] : codes) {
        TRecordBuilder builder;
        builder.Meter(meter).File(Path(QStringLiteral("meter.tdf"))).Days(1);
        builder.Record().Saveable()->SaveToTDFNoOverwriteCheck();
        // The line breaks on both sides pin the whole line. Without the closing one, code 1 would
        // also be found in a file that holds 10 or 11.
        EXPECT_TRUE(FileBytes(Path(QStringLiteral("meter.dif")))
                        .contains("\r\nMETERTYPE:" + QByteArray::number(code) + "\r\n"));
        // The temporary record lives until the end of the full expression, so the meter type is
        // read before it goes.
        EXPECT_EQ(Read(Path(QStringLiteral("meter.tdf")))->Locked()->Demographic()->MeterType(), meter);
    }
}

// The header line: the ID in fifteen characters, the predicted PEF rounded half to even and at least
// three characters wide, "0" and the name.
TEST_F(TDFTest, TheHeaderLine)
{
    // The first two values lie exactly halfway, and a float holds them exactly: 451.5 goes up to
    // the even 452 and 450.5 down to the even 450, where rounding half up would give 451. In the
    // third, 52 gets a leading blank to fill its three characters.
    const std::pair<float, const char *> cases[] = {
        {451.5f, "04 03 2024 04 03 2024 H1              452 0 Ann Lee\r\n"},
        {450.5f, "04 03 2024 04 03 2024 H1              450 0 Ann Lee\r\n"},
        {52.0f, "04 03 2024 04 03 2024 H1               52 0 Ann Lee\r\n"}};
    for (const auto &[predicted, line] : cases) {
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"))
            .Predicted(ortPEF, predicted)
            .File(Path(QStringLiteral("head.tdf")))
            .Days(1);
        builder.Record().Saveable()->SaveToTDF();
        // Only the start of the file is compared, since the lines of the items follow the header.
        EXPECT_TRUE(FileBytes(Path(QStringLiteral("head.tdf"))).startsWith(line)) << line;
    }
    // Dates that cannot be read are told once; the items are read all the same.
    QStringList lines = OneDay;
    // Changing the copy leaves the shared lines as they were for the other tests.
    lines[0] = QStringLiteral("no dates H1              450 0 Ann Lee");
    WriteLines(QStringLiteral("dates.tdf"), lines);
    const auto record = Read(Path(QStringLiteral("dates.tdf")));
    EXPECT_EQ(Sink.Messages, QStringList{QStringLiteral("Invalid dates in header")});
    // The three are the wake-up, the reading and the go-to-bed.
    EXPECT_EQ(record->Locked()->Timeline()->Count(), 3);
}

// The lines of the items: the date-time, the two-digit code and the kind's own fields.
TEST_F(TDFTest, ItemLines)
{
    TRecordBuilder builder;
    TSpirometryRecord &record = builder.Editable();
    const TDateTime at = EncodeDate(2003, 2, 1) + EncodeTime(8, 30, 0, 0);
    // The items are an hour apart from 08:30 to 12:30, so their indexes below follow the order in
    // which they are added. An hour is not an exact fraction of a day in binary, yet the lines
    // must show 09 30 00 and not the second before.
    record.AddReading({450}, at, {ortPEF});
    record.AddReading({430, 3.25f, 3.5f}, at + OneHour, {ortPEF, ortFEV1, ortFEV3});
    record.Timeline()->AddStartWorkEvent(3, at + 2 * OneHour);
    record.AddEvent(oeInterpretedReading, at + 3 * OneHour);
    record.AddEvent(oeDiscontinuity, at + 4 * OneHour);
    const TSpirometryListReadOnly &items = *record.TimelineReadOnly();
    // A reading's line holds ten numbers however few were measured; here one is given and the
    // other nine are written as zeros.
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(0)),
              QStringLiteral("01 02 2003 08 30 00 05  450.00000") + QStringLiteral("  0.00000").repeated(9));
    // PEF and FEV1 fill the first two places, six zeros follow, and FEV3 comes ninth with one zero
    // after it. The position alone tells a reader which value a number is.
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(1)),
              QStringLiteral("01 02 2003 09 30 00 05  430.00000  3.25000") +
                  QStringLiteral("  0.00000").repeated(6) + QStringLiteral("  3.50000  0.00000"));
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(1), true),
              QStringLiteral("01 02 2003 09 30 00 05  430.00000"));
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(2)), QStringLiteral("01 02 2003 10 30 00 00 3"));
    // The blank after the code stays even when no field follows it, as it does for the events
    // below.
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(2), true), QStringLiteral("01 02 2003 10 30 00 00 "));
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(3)), QStringLiteral("01 02 2003 11 30 00 06 "));
    EXPECT_EQ(ItemLine(*items.getSpirometryReadOnly(4)), QStringLiteral("01 02 2003 12 30 00 07 "));

    // A line that ends after its third number gives PEF, FEV1 and FEV6.
    QStringList lines = OneDay;
    lines[2] = QStringLiteral("01 02 2003 08 00 00 05  450.00000  3.25000  4.00000");
    WriteLines(QStringLiteral("short.tdf"), lines);
    const auto read = Read(Path(QStringLiteral("short.tdf")));
    const TSpirometryReadingReadOnly &reading = *read->Locked()->Timeline()->getReadingReadOnly(1);
    EXPECT_EQ(reading.getValue(ortFEV1), 3.25f);
    EXPECT_EQ(reading.getValue(ortFEV6), 4.0f);
    // The values missing from the end of the line read as 0, and a short line is not reported.
    EXPECT_EQ(reading.getValue(ortFEV3), 0.0f);
    EXPECT_EQ(Sink.Messages, QStringList());
}

// Every truncation of a pair reads without a crash: the readings file cut anywhere beside a whole day
// file, and the day file cut anywhere beside a whole readings file.
TEST_F(TDFTest, EveryTruncationOfAPairReads)
{
    const QByteArray readings = FileBytes(TDFData("small.tdf"));
    const QByteArray day = FileBytes(TDFData("small.dif"));
    // Messages are not checked, because a cut can rightly cause some. What counts is that reading
    // returns, and that a damaged pair does not leave the record marked as modified. The trace
    // names the length at which a check failed.
    const auto read = [&](qsizetype cut) {
        SCOPED_TRACE(cut);
        const auto record = Read(Path(QStringLiteral("cut.tdf")));
        EXPECT_FALSE(record->Locked()->Modified());
    };
    WriteFile(QStringLiteral("cut.dif"), day);
    // The cuts run from an empty file to one byte short of the whole. The day file stays complete,
    // so its sections come to name readings that the cut has removed.
    for (qsizetype n = 0; n < readings.size(); ++n) {
        WriteFile(QStringLiteral("cut.tdf"), readings.left(n));
        read(n);
    }
    // The whole readings file is put back first, since the loop above left it one byte short; the
    // second loop is meant to vary the day file alone.
    WriteFile(QStringLiteral("cut.tdf"), readings);
    for (qsizetype n = 0; n < day.size(); ++n) {
        WriteFile(QStringLiteral("cut.dif"), day.left(n));
        read(n);
    }
}
