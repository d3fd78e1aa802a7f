/*
 * Checks the spirometry record as a whole: who is told of a change and when, which kinds of access
 * it grants, how it describes itself, and how edits keep its parts consistent. A client that
 * starts listening gets one cBatch straight away, so the expected lists of changes begin with that
 * entry unless the log was cleared. Edits go through Editable() and reach the record even when
 * made on a part such as the demographic or the timeline; Locked() gives the view for reading.
 * Most tests start from a bare container or from a builder that fills one with patient, readings
 * and markers on days counted from a fixed start.
 */
#include "record/uobjects_record.h"

#include "foundation/dates.h"
#include "record/readproblems.h"
#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

namespace {

// Registering itself sends the first cBatch, so a client can draw its initial state the same way
// as any later one. The subscription is the handle for ending it: after Cancel the edit of the ID
// adds nothing to the log.
TEST(Record, RegisteringTellsTheClientOneBatch)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    TRecordSubscription subscription = record.Locked()->RegisterClient(&client);
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch}));
    EXPECT_TRUE(subscription.Active());
    subscription.Cancel();
    subscription.Cancel(); // already ended: nothing happens
    EXPECT_FALSE(subscription.Active());
    record.Editable()->Demographic()->setID(QStringLiteral("H1"));
    EXPECT_EQ(client.Changes.size(), 1);
}

// Brackets nest, and the record stays silent until the outermost one closes. Four edits of
// different kinds then arrive as a single cBatch.
TEST(Record, BracketAroundSeveralEditsSendsExactlyOneBatch)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    client.Listen(record);
    TSpirometryRecord &editable = *record.Editable();
    editable.BeginUpdates();
    editable.BeginUpdates();
    editable.Demographic()->setFirstName(QStringLiteral("Ann"));
    editable.Demographic()->setAge(40);
    editable.AddEvent(oeWakeUp, At(0, 6));
    editable.AddComment(QStringLiteral("dr who"), QStringLiteral("Cold"), 0, 0, false);
    editable.EndUpdates();
    // The inner EndUpdates closes one of two levels, so the log still holds just the entry from
    // registering.
    EXPECT_EQ(client.Changes.size(), 1);
    editable.EndUpdates();
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch}));
    EXPECT_TRUE(record.Locked()->Modified());
}

// Closing a bracket counts as a change by itself; the record doesn't check whether anything was
// edited inside. Code that opens a bracket without need therefore leaves the record marked as
// modified.
TEST(Record, ClosingAnEmptyBracketMarksTheRecordModified)
{
    TSpirometryRecordContainer record;
    record.Editable()->BeginUpdates();
    record.Editable()->EndUpdates();
    EXPECT_TRUE(record.Locked()->Modified());
}

// Without a bracket the kind of the change is passed on, here cDemographic, so a client can
// refresh just that part.
TEST(Record, HeaderEditOutsideABracketIsToldAsDemographic)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    client.Listen(record);
    record.Editable()->Demographic()->setID(QStringLiteral("H1"));
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cDemographic}));
    EXPECT_TRUE(record.Locked()->Modified());
}

// Setting the empty name on a new record tells nobody. A real name is told as cDemographic and
// turns on the overwrite check, but the contents stay unmodified because the name isn't part of
// them.
TEST(Record, NewFilenameAsksBeforeOverwritingButIsNoChange)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    client.Listen(record);
    record.Editable()->setFilename(QString());
    EXPECT_EQ(client.Changes.size(), 1);
    record.Editable()->setFilename(QStringLiteral("/tmp/a.txf"));
    EXPECT_EQ(client.Changes.last(), cDemographic);
    EXPECT_TRUE(record.Locked()->CheckOverwrite());
    EXPECT_FALSE(record.Locked()->Modified());
}

// Saving and editing are refused separately. A record that can't be saved can still be edited, but
// reports itself as unmodified even after setModified(true). Asking for a view that isn't allowed
// raises when the view is requested, before any call on it.
TEST(Record, ViewsAreRefusedForReadOnlyOrUnsaveableRecords)
{
    TSpirometryRecordContainer record;
    record.Saveable()->setAllowSave(false);
    record.Editable()->setModified(true);
    EXPECT_FALSE(record.Locked()->Modified());
    try {
        record.Saveable();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "This record cannot be saved.");
    }
    // This has to be the last use of Editable(), because the read-only option it applies makes the
    // next request raise.
    record.Editable()->ApplyLoadingOptions({loReadOnly, loNoAddToMRU});
    EXPECT_FALSE(record.Locked()->AddToMRU());
    try {
        record.Editable();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "This record is read only.");
    }
}

// Closing goes through the clients from the last registered to the first. The second client is set
// to unregister while it is being told, and the first must still get its turn although the list of
// clients shrinks in the middle of the round.
TEST(Record, DestroyingTellsEachClientClosingLastRegisteredFirst)
{
    QList<std::pair<TRecordingClient *, TRecordChangeType>> log;
    TRecordingClient first(&log), second(&log);
    second.UnregisterOnClosing = true;
    {
        TSpirometryRecordContainer record;
        first.Listen(record);
        second.Listen(record);
        // Drops the entries from registering, so the log holds just what the destruction of the
        // record sends. The clients are declared outside this block and outlive the record.
        log.clear();
    }
    EXPECT_EQ(log, (QList<std::pair<TRecordingClient *, TRecordChangeType>>{{&second, cClosing},
                                                                            {&first, cClosing}}));
}

// The client holds its subscription as a member, so destroying the client ends the registration
// too. The record must not keep a pointer to it past that point.
TEST(Record, AClientThatGoesWithoutUnregisteringIsNotToldOfLaterChanges)
{
    TSpirometryRecordContainer record;
    {
        auto window = std::make_unique<TRecordingClient>();
        window->Listen(record);
    } // the window closes and never unregisters by hand
    // A call into the freed client would be caught by the address sanitiser.
    record.Editable()->Demographic()->setID(QStringLiteral("H1"));
    record.Editable()->AddEvent(oeWakeUp, At(0, 6));
    SUCCEED();
}

// The reverse order of destruction: the record goes first, tells the client cClosing and ends the
// subscription. Cancel on the ended subscription must then do nothing, as there is no record left
// to reach.
TEST(Record, ASubscriptionThatOutlivesItsRecordEndsWithIt)
{
    TRecordingClient client;
    {
        TSpirometryRecordContainer record;
        client.Listen(record);
    }
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cClosing}));
    EXPECT_FALSE(client.Subscription.Active());
    client.Subscription.Cancel();
}

// An open bracket holds back ordinary changes but not cClosing, as a client that missed it would
// keep pointing at a destroyed record. The event added inside the bracket is not announced
// separately.
TEST(Record, ClosingInsideAnOpenUpdateBracketStillTellsTheClients)
{
    TRecordingClient client;
    auto record = std::make_unique<TSpirometryRecordContainer>();
    client.Listen(*record);
    record->Editable()->BeginUpdates();
    record->Editable()->AddEvent(oeWakeUp, At(0, 6));
    record.reset();
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cClosing}));
    EXPECT_FALSE(client.Subscription.Active());
}

// Copying replaces all the contents but is told as one cBatch. The read-only flag stays behind
// with the source and doesn't count in the comparison, so the copy is equal and can still be
// edited.
TEST(Record, CopyIsEqualModifiedAndToldOnce)
{
    std::unique_ptr<TSpirometryRecordContainer> source =
        TRecordBuilder().Patient("Ann", "Lee", "H1").Body(tsFemale, 30, 1.65f).File("/tmp/x.txf").Build();
    // Set after the building is done: from here on the source is read through Locked() alone.
    source->Editable()->setIsReadOnly(true);
    TSpirometryRecordContainer copy;
    TRecordingClient client;
    client.Listen(copy);
    copy.Editable()->Copy(*source->Locked(), true);
    EXPECT_TRUE(copy.Locked()->EqualTo(*source->Locked()));
    EXPECT_FALSE(copy.Locked()->IsReadOnly());
    EXPECT_TRUE(copy.Locked()->Modified());
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch}));
}

// A description joins the parts that exist with commas and leaves out the missing ones without a
// trace. The short form shows the file name without folder and extension, and only the last
// extension goes: ann.lee.txf becomes ann.lee. The long form shows the full path.
TEST(Record, DescriptionsNameThePatientOrSayThereIsNone)
{
    TSpirometryRecordContainer record;
    EXPECT_EQ(record.Locked()->DescriptionNoDates(), "No name or hospital number");
    EXPECT_EQ(record.Locked()->Description(), "No name or hospital number") << "no items, no dates, no file";
    record.Editable()->Demographic()->setID(QStringLiteral("H1"));
    EXPECT_EQ(record.Locked()->LongDescription(), "H1") << "a record from the server has no file";
    record.Editable()->setFilename(QStringLiteral("/data/records/ann.lee.txf"));
    EXPECT_EQ(record.Locked()->DescriptionNoDates(), "H1, ann.lee");
    record.Editable()->Demographic()->setFirstName(QStringLiteral("Ann"));
    EXPECT_EQ(record.Locked()->LongDescriptionNoDates(), "Ann, H1, /data/records/ann.lee.txf");

    const auto fromServer = TRecordBuilder().Patient("Ann", "Lee", "H1").Days(2).Build();
    // The range runs from the day of the first item to that of the last, so two days of readings
    // give day 0 to day 1.
    const QString days = ": " + DateToDMY(At(0, 0)) + " - " + DateToDMY(At(1, 0));
    EXPECT_EQ(fromServer->Locked()->Description(), "Ann Lee, H1" + days);
    EXPECT_EQ(fromServer->Locked()->LongDescription(), "Ann Lee, H1" + days);
}

// Empty name parts must not leave their separating blank behind: with no first name, "May" and
// "Quill" give "May Quill" without a leading space. A first name made of a single blank counts as
// empty too.
TEST(Record, ADescriptionBeginsWithTheFirstNameItHasWithoutABlank)
{
    const struct
    {
        const char *First;
        const char *Middle;
        const char *Family;
        const char *Described;
    } cases[] = {{"", "", "Quill", "Quill, ACC-TEST"},
                 {"", "May", "Quill", "May Quill, ACC-TEST"},
                 {" ", "", "Quill", "Quill, ACC-TEST"},
                 {"Ann", "", "", "Ann, ACC-TEST"}};
    for (const auto &c : cases) {
        TSpirometryRecordContainer record;
        TDemographic *header = record.Editable()->Demographic();
        header->setFirstName(QString::fromUtf8(c.First));
        header->setMiddleNames(QString::fromUtf8(c.Middle));
        header->setFamilyName(QString::fromUtf8(c.Family));
        header->setID(QStringLiteral("ACC-TEST"));
        EXPECT_EQ(record.Locked()->Description(), c.Described) << c.Described;
    }
}

// True means that no personal detail was found in the text. The search ignores case beyond plain
// ASCII, as in é and É, and finds a detail inside a longer word: h123 is found in "H123-4". An
// empty detail has to be skipped, since an empty string is contained in every text.
TEST(Record, PersonalDetailsAreFoundInAnyLetterCase)
{
    std::unique_ptr<TSpirometryRecordContainer> record =
        TRecordBuilder().Patient("Élodie", "Øster", "h123").Build();
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_TRUE(r.checkForPersonalDetails(QStringLiteral("Felt wheezy at work"))); // empty middle names
    EXPECT_FALSE(r.checkForPersonalDetails(QStringLiteral("called ÉLODIE back")));
    EXPECT_FALSE(r.checkForPersonalDetails(QStringLiteral("ask mrs øSTER")));
    EXPECT_FALSE(r.checkForPersonalDetails(QStringLiteral("ref H123-4")));
}

// The patients match when names and ID agree apart from letter case; another ID is enough to make
// them differ.
TEST(Record, EqualNameIDIgnoresLetterCase)
{
    auto a = TRecordBuilder().Patient("Ann", "Lee", "h1").Build();
    auto b = TRecordBuilder().Patient("ANN", "lee", "H1").Build();
    auto c = TRecordBuilder().Patient("Ann", "Lee", "H2").Build();
    EXPECT_TRUE(a->Locked()->EqualNameIDTo(*b->Locked()));
    EXPECT_FALSE(a->Locked()->EqualNameIDTo(*c->Locked()));
}

// Each edit is made outside a bracket, so the log shows the kinds of change one by one.
TEST(RecordParts, TimelineCommentAndOpinionEditsAreToldByKind)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    client.Listen(record);
    TSpirometryRecord &editable = *record.Editable();
    editable.AddEvent(oeWakeUp, At(0, 6));
    // The timeline announces each of its sorts and then the addition; the record ends with a batch.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cTimeline, cTimeline, cTimeline, cBatch}));
    client.Changes.clear();
    // Comments and opinions share the kind cComment, and neither is followed by a cBatch as the
    // event was.
    editable.AddComment(QStringLiteral("dr who"), QStringLiteral("Cold"), At(0, 0), At(1, 0), true);
    editable.AddOpinion(QStringLiteral("dr who"), QStringLiteral("Probable"), esProbable, At(0, 12));
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cComment, cComment}));
}

// Deleting sets a flag and removes nothing. Comments() and Opinions() give the lists without the
// flagged entries, so an index there differs from the one in the full list: "Second" is at 1 in
// AllComments() but at 0 in Comments().
TEST(RecordParts, DeletedCommentsAndOpinionsLeaveOnlyTheFullLists)
{
    auto record = TRecordBuilder()
                      .Comment(QStringLiteral("First"), At(0, 0), At(0, 1))
                      .Comment(QStringLiteral("Second"), At(0, 2), At(0, 3))
                      .Opinion(QStringLiteral("Yes"), esYes)
                      .Build();
    TSpirometryRecord &editable = *record->Editable();
    editable.AllComments()->getComment(0)->Editable()->setDeleted(true);
    editable.AllOpinions()->getOpinion(0)->Editable()->setDeleted(true);
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_EQ(r.AllComments()->Count(), 2);
    ASSERT_EQ(r.Comments()->Count(), 1);
    EXPECT_EQ(r.Comments()->getCommentReadOnly(0)->Comment(), "Second");
    EXPECT_EQ(r.Opinions()->Count(), 0);
    EXPECT_EQ(r.AllOpinions()->Count(), 1);
    EXPECT_TRUE(r.Modified());
}

// The values and types are paired by position. Two values with one type raise ERangeError before
// anything is added, so the timeline stays empty.
TEST(RecordParts, AddReadingNeedsATypeForEveryValue)
{
    TSpirometryRecordContainer record;
    EXPECT_THROW(record.Editable()->AddReading({450, 3.1f}, At(0, 8), {ortPEF}), ERangeError);
    EXPECT_EQ(record.Locked()->Timeline()->Count(), 0);
    TSpirometryReadingContainer *reading =
        record.Editable()->AddReading({450, 3.1f}, At(0, 8), {ortPEF, ortFEV1});
    EXPECT_EQ(reading->Locked()->getValue(ortFEV1), 3.1f);
    // 31 December 1899 is day 1 of the date scale, a valid number but no plausible date for a
    // record. The event is refused and the count stays at one.
    EXPECT_THROW(record.Editable()->AddEvent(oeWakeUp, EncodeDate(1899, 12, 31)), Exception);
    EXPECT_EQ(record.Locked()->Timeline()->Count(), 1);
}

// A date of 0 stands for no date, and the record puts in the current time. The exact moment can't
// be known, so it is checked against the times just before and just after.
TEST(RecordParts, AnOpinionWithoutADateIsStampedNow)
{
    TSpirometryRecordContainer record;
    const TDateTime before = Now();
    record.Editable()->AddOpinion(QStringLiteral("dr who"), QStringLiteral("No"), esNo, 0);
    const TDateTime stamp = record.Locked()->AllOpinions()->getOpinionReadOnly(0)->DT();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, Now());
}

// Markers refer to an exposure by its index, so removing one shifts those behind it. Index 0 is
// the unknown exposure that is there from the start, which puts Dust, Fumes and Flour at 1, 2 and
// 3.
TEST(RecordParts, DeletingAWorkExposureMovesTheMarkersThatUseIt)
{
    TRecordBuilder builder;
    for (const char *name : {"Dust", "Fumes", "Flour"})
        builder.Demographic().AddWorkExposure(QString::fromLatin1(name), true, 0);
    auto record = builder.StartWork(At(0, 8), 0)
                      .StartWork(At(1, 8), 1)
                      .StartWork(At(2, 8), 2)
                      .StartWork(At(3, 8), 3)
                      .Build();
    TDemographic &header = *record->Editable()->Demographic();
    // Reads the exposure index of the four markers afresh at each call, so the same check serves
    // before and after the deletion.
    const auto indexes = [&] {
        QList<int> result;
        for (int i = 0; i < 4; ++i)
            result << record->Locked()->Timeline()->getStartWorkReadOnly(i)->ExposureIndex();
        return result;
    };
    {
        // Answers the question with a refusal. There are four exposures, so index 4 is one past
        // the end and raises before any question; deleting index 2 does ask, and the refusal
        // leaves all the markers as they were.
        TScriptedQuestions cancel(false);
        EXPECT_EQ(RaisedMessage([&] { record->Editable()->DeleteWorkExposure(4); }), "Index 4 out of bounds");
        EXPECT_TRUE(cancel.Questions.isEmpty());
        record->Editable()->DeleteWorkExposure(2);
        EXPECT_EQ(cancel.Questions,
                  QStringList({"If you delete \"Fumes\" then any work periods using it will be "
                               "reset to \"Unknown Exposure\""}));
        EXPECT_EQ(indexes(), QList<int>({0, 1, 2, 3}));
    }
    TScriptedQuestions ok;
    record->Editable()->DeleteWorkExposure(2);
    // The marker that used Fumes falls back to 0, and the one that used Flour moves from 3 to 2 to
    // follow its exposure. Those below the deleted index keep theirs.
    EXPECT_EQ(indexes(), QList<int>({0, 1, 0, 2}));
    EXPECT_EQ(header.Interpretation()->WorkExposuresReadOnly()->Count(), 3);

    // The only exposure has nothing to fall back on: refused before any question.
    TSpirometryRecordContainer single;
    EXPECT_THROW(single.Editable()->DeleteWorkExposure(0), Exception);
    // The one question is that about Fumes from the deletion above, so the refused deletion asked
    // nothing.
    EXPECT_EQ(ok.Questions.size(), 1);
    EXPECT_EQ(single.Locked()->Demographic()->Interpretation()->WorkExposures()->Count(), 1);
}

// The first work marker is an end at 9, so a start is missing before it, and the last is a start
// at 10 without an end. Each is added an hour outside the readings: 7 gives the start at 6, 11
// gives the end at 12. The waking and bed markers go another hour out, at 5 and 13.
TEST(RecordParts, TidyAddsTheMissingMarkersAtBothEnds)
{
    auto record = TRecordBuilder()
                      .Reading(At(0, 7), 450)
                      .Event(oeEndWork, At(0, 9))
                      .Event(oeStartWork, At(0, 10))
                      .Reading(At(0, 11), 440)
                      .Build();
    record->Editable()->TidyMarkersAtStartAndEnd();
    QStringList kinds;
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    // Puts the letter of the kind and the hour together in timeline order, so a marker at the
    // wrong place shows as clearly as a missing one.
    for (int i = 0; i < timeline.Count(); ++i)
        kinds << VShortEventDesc(timeline.getSpirometryReadOnly(i)->ItemType()) +
                     FormatDateTime(QStringLiteral("hh"), timeline.getSpirometryReadOnly(i)->DateTime());
    EXPECT_EQ(kinds, QStringList({"w05", "s06", "r07", "e09", "s10", "r11", "e12", "b13"}));

    // A discontinuity doesn't count as a marker to complete. With no other markers in the timeline
    // nothing is added and both items stay alone.
    auto markerless = TRecordBuilder().Reading(At(0, 7), 450).Event(oeDiscontinuity, At(0, 8)).Build();
    markerless->Editable()->TidyMarkersAtStartAndEnd();
    EXPECT_EQ(markerless->Locked()->Timeline()->Count(), 2);
}

// The short and the long description differ in the file: the short one has the bare name, the long
// one the full path and the bare name once more at the end.
TEST(RecordParts, DescriptionsAndTextsOfCommentsAndOpinions)
{
    auto record = TRecordBuilder()
                      .Patient("Ann", "Lee", "H1")
                      .File("/data/ann.txf")
                      .Reading(At(0, 10, 10), 430)
                      .Reading(At(1, 8), 450)
                      .Comment(QStringLiteral("Felt wheezy\r\nat work"), At(0, 0), At(0, 1))
                      .Opinion(QStringLiteral("Probable"), esProbable)
                      .Build();
    // The checked state and the free text are both needed for the sentence expected below. The
    // second reading gets no comment and adds no line.
    record->Editable()->Timeline()->getReading(0)->SetComment(rcsOK, QStringLiteral("dr who"),
                                                              QStringLiteral("Cough"));
    record->Editable()->AddOpinion(QString(), QStringLiteral("Unsure"), esPossible, At(0, 13));
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_EQ(r.Description(), "Ann Lee, H1, ann: 04/03/2024 - 05/03/2024");
    EXPECT_EQ(r.LongDescription(), "Ann Lee, H1, /data/ann.txf: 04/03/2024 - 05/03/2024, ann");
    // A comment of two lines gives two entries. The sentence for a reading names its value, day
    // and hour; the reading was taken at 10:10 and is given as 10 am.
    EXPECT_EQ(
        r.CommentStrings(),
        QStringList({"Felt wheezy", "at work",
                     "The reading of 430 on the 4th March at 10 am has been checked and is valid. Cough"}));
    // The user name follows in brackets when there is one. The second opinion was added with an
    // empty name and shows its text alone.
    EXPECT_EQ(r.OpinionStrings(), QStringList({"Probable (dr who)", "Unsure"}));
}

// The check without an argument goes through the comments, the opinions and the comments on
// readings. In each case the name or ID is planted in just one of these, so a place left out of
// the search would show.
TEST(RecordParts, PersonalDetailsAreLookedForInEveryFreeText)
{
    // Builds the same patient with one reading each time, and the function passed in adds what the
    // case is about before the record is built.
    const auto withName = [](const std::function<void(TRecordBuilder &)> &add) {
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Jürgen"), QStringLiteral("Strauß"), QStringLiteral("H77"))
            .Reading(At(0, 8), 450);
        add(builder);
        return builder.Build();
    };
    EXPECT_TRUE(withName([](TRecordBuilder &) {})->Locked()->checkForPersonalDetails());
    // The name is stored with ß and the comment has it in capitals as SS. Comparing letter by
    // letter would miss this, so the case has to be folded in a way that can change the length of
    // the text.
    auto inComment =
        withName([](TRecordBuilder &b) { b.Comment(QStringLiteral("Mr STRAUSS called"), 0, 0); });
    EXPECT_FALSE(inComment->Locked()->checkForPersonalDetails());
    auto inOpinion = withName([](TRecordBuilder &b) { b.Opinion(QStringLiteral("see h77"), esYes); });
    EXPECT_FALSE(inOpinion->Locked()->checkForPersonalDetails());
    auto inReading = withName([](TRecordBuilder &) {});
    // A decomposed ü is the same letter as the composed one.
    inReading->Editable()->Timeline()->getReading(0)->SetComment(rcsUnassigned, QString(),
                                                                 QStringLiteral("for ju\u0308rgen"));
    EXPECT_FALSE(inReading->Locked()->checkForPersonalDetails());
    // A deleted comment does not count.
    inComment->Editable()->AllComments()->getComment(0)->Editable()->setDeleted(true);
    EXPECT_TRUE(inComment->Locked()->checkForPersonalDetails());
}

// An index is valid from 0 up to the number of exposures less one. With just the unknown exposure
// present, 3 and -1 are both out of range: each is reported with the day of its marker and set to
// 0, while the first marker passes without a message.
TEST(RecordParts, InvalidWorkExposuresAreReportedAndReset)
{
    // Used in place: exposures that do not exist, as a damaged file leaves them, are no record to hand
    // over.
    TRecordBuilder builder;
    builder.StartWork(At(0, 8), 0).StartWork(At(1, 8), 3).StartWork(At(2, 8), -1);
    // The record still belongs to the builder, which must stay alive as long as this pointer is
    // used.
    TSpirometryRecordContainer *record = &builder.Record();
    TRecordingSink sink;
    record->Editable()->ValidateWorkExposures(sink);
    EXPECT_EQ(sink.Messages,
              QStringList({"Invalid work exposure found in file for work period starting at 05/03/2024. Work "
                           "Exposure reset to Unknown Exposure.",
                           "Invalid work exposure found in file for work period starting at 06/03/2024. Work "
                           "Exposure reset to Unknown Exposure."}));
    EXPECT_EQ(record->Locked()->Timeline()->getStartWorkReadOnly(1)->ExposureIndex(), 0);

    // With no exposure at all, one is made to fall back on.
    record->Editable()->Demographic()->Interpretation()->WorkExposures()->Clear();
    sink.Messages.clear();
    record->Editable()->ValidateWorkExposures(sink);
    // The first pass left all three markers at 0, but with the list cleared even 0 points at
    // nothing. Hence three messages this time, and a new exposure for the markers to refer to.
    EXPECT_EQ(sink.Messages.size(), 3);
    EXPECT_EQ(record->Locked()->Demographic()->Interpretation()->WorkExposures()->Count(), 1);
}

// The age is counted in whole years from the date of birth to the first item of the timeline, not
// to today. If either end is missing or the birth comes after the start, the age typed in is kept.
TEST(RecordParts, TheAgeRuleNeedsAStartAfterTheBirth)
{
    auto empty = TRecordBuilder().Body(tsMale, 40, 1.75f).Build();
    empty->Editable()->Demographic()->setDOB(EncodeDate(1980, 6, 1));
    // Finishing the load applies the age rule, so the typed age of 40 would be replaced here if
    // there were a start date.
    empty->Editable()->FinishLoad(RaisingSink());
    EXPECT_EQ(empty->Locked()->Demographic()->Age(), 40); // no timeline: no start to count to
    empty->Editable()->setAgeFromDOBAndStartDate();
    EXPECT_EQ(empty->Locked()->Demographic()->Age(), 40);

    auto record = TRecordBuilder().Body(tsMale, 40, 1.75f).Reading(At(0, 8), 450).Build();
    record->Editable()->Demographic()->setDOB(EncodeDate(1980, 3, 5));
    record->Editable()->FinishLoad(RaisingSink());
    EXPECT_EQ(record->Locked()->Demographic()->Age(), 43); // the day before the 44th birthday
    // The age changed from 40 to 43 during loading, but that doesn't count as an edit, so opening
    // a record doesn't leave it waiting to be saved.
    EXPECT_FALSE(record->Locked()->Modified());
    // This birth lies after the first reading in March 2024 and would give a negative age, so the
    // 43 worked out before stays.
    record->Editable()->Demographic()->setDOB(EncodeDate(2025, 1, 1));
    record->Editable()->setAgeFromDOBAndStartDate();
    EXPECT_EQ(record->Locked()->Demographic()->Age(), 43);
}

// A copy equals its source in every part until one is touched. Changing a single reading value or
// the text of one opinion is enough to make the records differ.
TEST(RecordParts, CopyTakesEveryPartAndEqualityLooksAtThem)
{
    auto source = TRecordBuilder()
                      .Patient("Ann", "Lee", "H1")
                      .Days(3)
                      .Comment(QStringLiteral("Cold"), At(0, 0), At(1, 0), true)
                      .Opinion(QStringLiteral("Probable"), esProbable)
                      .Build();
    TSpirometryRecordContainer copy;
    copy.Editable()->Copy(*source->Locked(), false);
    EXPECT_TRUE(copy.Locked()->EqualTo(*source->Locked()));
    EXPECT_EQ(copy.Locked()->Comments()->Count(), 1);

    copy.Editable()->Timeline()->getReading(1)->setValue(ortPEF, 431);
    EXPECT_FALSE(copy.Locked()->EqualTo(*source->Locked()));
    // Copying again undoes the changed reading. Without this the next comparison would fail
    // because of the reading and say nothing about the opinion.
    copy.Editable()->Copy(*source->Locked(), false);
    copy.Editable()->AllOpinions()->getOpinion(0)->Editable()->setOpinion(QStringLiteral("Yes"));
    EXPECT_FALSE(copy.Locked()->EqualTo(*source->Locked()));
}

} // namespace

// The bracket object closes the bracket in its destructor, so it closes on an exception as well as
// at the normal end of the block. With a bare BeginUpdates the raise would skip EndUpdates and the
// clients would hear nothing more.
TEST(Record, AnUpdateBracketClosesWhenAnEditInsideRaises)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    client.Listen(record);
    try {
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement and close the bracket before the edits.
        const TUpdateBracket updates(*record.Editable());
        record.Editable()->AddEvent(oeWakeUp, At(0, 6));
        record.Editable()->AddReading({450, 3}, At(0, 7), {ortPEF}); // more values than types
        FAIL();
    } catch (const ERangeError &) {
    }
    EXPECT_FALSE(record.Locked()->Updating());
    // The first entry is from registering, the second from the bracket closed by the exception.
    // The event added before the raise is covered by that batch.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch}));
    // Still heard: the record was not left silent.
    record.Editable()->AddEvent(oeGoToBed, At(0, 23));
    // Skips the two entries already checked and looks only for what the last event sent.
    EXPECT_TRUE(client.Changes.mid(2).contains(cTimeline));
}
