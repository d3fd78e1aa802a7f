/*
 * Checks how the anonymous details of one patient go to XML and back, and how they copy, compare
 * and announce changes. Details are changed through a container's Editable side and, in many
 * checks, read through Locked. FillEverything supplies details that differ from the defaults,
 * WritePatient puts details into a new document, and ReadPatient parses a bare patient element and
 * reads it in. Reading resets a plain value whose node is absent but appends to the lists, so a
 * test that expects equality after a read must start with empty lists.
 */
#include "protocol/uanonymousdetailsobjects.h"

#include "servertesthelpers.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TTelvoAgentContainer> Agent(const QString &name, bool confirmed)
{
    auto container = std::make_unique<TTelvoAgentContainer>();
    container->Editable()->setAgent(name);
    container->Editable()->setConfirmed(confirmed);
    container->Editable()->setChallengeResult(ocrLate);
    return container;
}

// Details with every value away from its default and something in every list.
void FillEverything(TAnonymousPatientDetails &d)
{
    // Tests rely on these entries: two jobs of which only the first is exposed, one record job
    // that is not exposed, and one record agent. Values left at their default are not written, so
    // a new field needs a value here before the round trip can cover it.
    d.setDatabasePatientID(57);
    d.setSmoking(smkEx);
    d.setAtopy(t4sYes);
    d.setpreExistingAsthma(t4sNo);
    d.setImprovingWeekends(t4sVarious);
    d.setImprovingHolidays(t4sYes);
    d.setSubsequentHistory(QStringLiteral("Moved to the packing line"));
    d.setPD20AtWork(QStringLiteral("0.5 mg"));
    d.setPD20AwayFromWork(QStringLiteral("> 8"));
    d.setFirstExposure(EncodeDate(2015, 3, 12));
    d.setNotificationRegion(QStringLiteral("West Midlands"));
    d.setOAMoreLikelyThanNot(t4sYes);
    d.setOccupationHistory(atByVisit1);
    d.setFEV1FVC(atByVisit2);
    d.setSerialPEFs(atByVisit3);
    d.setSpecificIgE(atAfterVisit3);
    d.setEmploymentAdvice(atByVisit2);
    d.setCompensationAdvice(atByVisit1);
    d.setWorkplace(QStringLiteral("Bäckerei Müller"));
    d.Jobs()->Add(QStringLiteral("Baker"));
    d.Jobs()->setBoolObject(0, true);
    d.Jobs()->Add(QStringLiteral("Driver"));
    auto flour = Agent(QStringLiteral("Flour"), true);
    d.Agents()->Add(flour);
    d.RecordWorkplaces()->Add(QStringLiteral("Mill"));
    d.RecordWorkplaces()->setBoolObject(0, true);
    d.RecordJobs()->Add(QStringLiteral("Packer"));
    auto dust = Agent(QStringLiteral("Dust"), false);
    d.RecordAgents()->Add(dust);
}

// The details written as the one patient of a new document.
pugi::xml_node WritePatient(pugi::xml_document &document, const TAnonymousPatientDetailsReadOnly &details)
{
    // The node returned is a handle into document and owns nothing, so the caller has to keep
    // document alive for as long as it uses the node.
    NewAnonymousDetailsDocument(document);
    pugi::xml_node patient = document.document_element().child("patients").append_child("patient");
    details.AddNodes(patient);
    return patient;
}

// The text's root element is the patient itself, without the version and patients nodes around it,
// so no version check takes part here.
void ReadPatient(TAnonymousPatientDetails &details, const char *patientXML)
{
    pugi::xml_document document;
    ParseXML(document, patientXML);
    details.ReadFromXML(document.document_element());
}

} // namespace

TEST(AuditTimeline, TextsBothWays)
{
    QStringList texts;
    GetAuditTimelineStrings(texts);
    EXPECT_EQ(texts, QStringList({"Not sure", "By Visit 1", "By Visit 2", "By Visit 3", "After Visit 3"}));
    EXPECT_EQ(AuditTimelineToString(atAfterVisit3), QStringLiteral("After Visit 3"));
    // The five texts belong to the values 0 to 4, so 5 is the first value without a text, and it
    // raises instead of giving an empty string.
    EXPECT_THROW(AuditTimelineToString(static_cast<TAuditTimeline>(5)), ERangeError);
    EXPECT_EQ(StringToAuditTimeline(QStringLiteral("by visit 2")), atByVisit2);
    EXPECT_EQ(StringToAuditTimeline(QStringLiteral("AFTER VISIT 3")), atAfterVisit3);
    // Case is ignored, but the whole text has to match. Unknown or empty text becomes atnotsure
    // without an error, so after a read it cannot be told from a real "Not sure".
    EXPECT_EQ(StringToAuditTimeline(QStringLiteral("Visit 2")), atnotsure);
    EXPECT_EQ(StringToAuditTimeline(QString()), atnotsure);
}

TEST(AnonymousDetails, DefaultsWriteOnlyTheFirstExposureOfTheYear3000AndReadBackEqual)
{
    TAnonymousPatientDetailsContainer defaults;
    EXPECT_EQ(defaults.Locked()->DatabasePatientId(), -1);
    EXPECT_EQ(defaults.Locked()->FirstExposure(), UnknownDate);

    pugi::xml_document document;
    const pugi::xml_node patient = WritePatient(document, *defaults.Locked());
    EXPECT_EQ(ChildNames(document.document_element()), QStringList({"version", "patients"}));
    EXPECT_EQ(QString::fromUtf8(document.document_element().child("version").text().get()), "3");
    EXPECT_EQ(ChildNames(patient), QStringList({"firstexposure"}));
    // The unknown date has no special form in the XML. It is written as an ordinary date, and
    // reading that date gives UnknownDate again, as the comparison at the end needs.
    EXPECT_STREQ(patient.child("firstexposure").text().get(), "3000-01-01");

    TAnonymousPatientDetailsContainer read;
    FillEverything(*read.Editable());
    // setDefaults has to empty the lists as well as reset the values. ReadFromXML would leave the
    // filled entries in place, and the comparison below would fail.
    read.Editable()->setDefaults();
    read.Editable()->ReadFromXML(patient);
    EXPECT_TRUE(read.Locked()->EqualTo(*defaults.Locked()));
}

TEST(AnonymousDetails, AnEmptyPatientReadsAsTheDefaultValuesAndLeavesTheListsAlone)
{
    TAnonymousPatientDetailsContainer details;
    FillEverything(*details.Editable());
    ReadPatient(*details.Editable(), "<patient/>");
    // Values() covers the plain values without the lists, so it can equal a fresh set while the
    // jobs and agents from FillEverything are still there.
    EXPECT_TRUE(details.Locked()->Values() == TAnonymousDetailsValues());
    EXPECT_EQ(details.Locked()->DatabasePatientId(), -1);
    EXPECT_EQ(details.Locked()->FirstExposure(), UnknownDate);
    EXPECT_EQ(details.Locked()->Jobs()->Count(), 2);
    EXPECT_EQ(details.Locked()->RecordAgents()->Count(), 1);
}

TEST(AnonymousDetails, EverythingWrittenInOrderReadsBackEqual)
{
    TAnonymousPatientDetailsContainer written;
    FillEverything(*written.Editable());
    pugi::xml_document document;
    const pugi::xml_node patient = WritePatient(document, *written.Locked());
    // The order of the nodes is part of what is checked, so moving a field in the writer breaks
    // this list even when reading would still work.
    EXPECT_EQ(ChildNames(patient), QStringList({"databasepatientid",
                                                "smoking",
                                                "atopy",
                                                "preexistingasthma",
                                                "improvingweekends",
                                                "improvingholidays",
                                                "subsequenthistory",
                                                "pd20atwork",
                                                "pd20awayfromwork",
                                                "firstexposure",
                                                "notificationregion",
                                                "oamorelikelythannot",
                                                "occupationhistory",
                                                "fev1fvc",
                                                "serialpefs",
                                                "specificige",
                                                "employmentadvice",
                                                "compensationadvice",
                                                "workplace",
                                                "jobs",
                                                "agents",
                                                "recordworkplaces",
                                                "recordjobs",
                                                "recordagents"}));
    EXPECT_STREQ(patient.child("smoking").text().get(), "Ex-Smoker");
    EXPECT_STREQ(patient.child("improvingweekends").text().get(), "Various");
    EXPECT_STREQ(patient.child("fev1fvc").text().get(), "By Visit 2");
    // A date without a time of day is written as the date alone.
    EXPECT_STREQ(patient.child("firstexposure").text().get(), "2015-03-12");
    EXPECT_EQ(ChildNames(patient.child("recordworkplaces").first_child()), QStringList({"name", "exposed"}));
    // The second job was never marked as exposed, yet its flag is written out as "false". Flags in
    // list entries are not left out the way default values are.
    EXPECT_STREQ(patient.child("jobs").last_child().child("exposed").text().get(), "false");

    // Through bytes, so that the names outside ASCII travel as the file would carry them.
    pugi::xml_document reread;
    XMLDocumentFromBytes(reread, XMLDocumentToBytes(document, false));
    TAnonymousPatientDetailsContainer read;
    // The read starts at the patient node, two levels below the root, because ReadFromXML expects
    // to be given the patient and does not search for it.
    read.Editable()->ReadFromXML(reread.document_element().child("patients").child("patient"));
    EXPECT_TRUE(read.Locked()->EqualTo(*written.Locked()));
    EXPECT_EQ(read.Locked()->Workplace(), QStringLiteral("Bäckerei Müller"));
    EXPECT_TRUE(read.Locked()->Jobs()->getBoolObject(0));
    EXPECT_FALSE(read.Locked()->Jobs()->getBoolObject(1));
}

TEST(AnonymousDetails, AFirstExposureWithATimeOfDayRoundTrips)
{
    TAnonymousPatientDetailsContainer written;
    written.Editable()->setFirstExposure(EncodeDateTime(2015, 3, 12, 14, 5, 9, 250));
    pugi::xml_document document;
    const pugi::xml_node patient = WritePatient(document, *written.Locked());
    // A time of day switches the text to the long form, with three digits of milliseconds and a Z.
    // The clock time is written unshifted, 14:05 for 14:05, and the 250 milliseconds must survive
    // the way back.
    EXPECT_STREQ(patient.child("firstexposure").text().get(), "2015-03-12T14:05:09.250Z");

    TAnonymousPatientDetailsContainer read;
    read.Editable()->ReadFromXML(patient);
    EXPECT_EQ(read.Locked()->FirstExposure(), EncodeDateTime(2015, 3, 12, 14, 5, 9, 250));
}

TEST(AnonymousDetails, ValuesReadAsTheFormatSays)
{
    TAnonymousPatientDetailsContainer details;
    TAnonymousPatientDetails &d = *details.Editable();
    // Node names match in any case, as ATOPY and Workplace show. Timeline texts do too, but
    // smoking and atopy texts must match exactly: "unknown" and "yes" raise in the next test.
    // Spaces around a workplace are kept.
    ReadPatient(d, "<patient><ATOPY>Not Sure</ATOPY><smoking>Unknown</smoking>"
                   "<occupationhistory>by visit 2</occupationhistory><fev1fvc>Visit 2</fev1fvc>"
                   "<serialpefs>AFTER visit 3</serialpefs><Workplace> Mill </Workplace></patient>");
    EXPECT_EQ(d.Atopy(), t4sNotSure);
    EXPECT_EQ(d.Smoking(), smkUnknown);
    EXPECT_EQ(d.OccupationHistory(), atByVisit2);
    EXPECT_EQ(d.FEV1FVC(), atnotsure);
    EXPECT_EQ(d.SerialPEFs(), atAfterVisit3);
    EXPECT_EQ(d.Workplace(), QStringLiteral(" Mill "));
}

TEST(AnonymousDetails, MalformedValuesAndEntriesRaiseAndKeepWhatWasReadBefore)
{
    struct TCase
    {
        const char *xml;
        // Null means that the case must raise but its wording is not fixed here.
        const char *message;
    };
    // Unlike the names of values and lists, the names of list entries must match in case: "Job"
    // under "jobs" is refused, although "JOBS" itself would be accepted. An entry also needs a
    // name node, while its exposed node may be missing.
    const TCase cases[] = {
        {"<patient><databasepatientid>12a</databasepatientid></patient>", nullptr},
        {"<patient><smoking>unknown</smoking></patient>", "Cannot convert to a Smoking Type: unknown"},
        {"<patient><atopy>yes</atopy></patient>", "Error in T4S value"},
        {"<patient><firstexposure>2015-13-01</firstexposure></patient>", nullptr},
        {"<patient><firstexposure>soon</firstexposure></patient>", nullptr},
        {"<patient><jobs><job><name>Baker</name><exposed>maybe</exposed></job></jobs></patient>",
         "Cannot convert value to bool"},
        {"<patient><jobs><Job><name>Baker</name></Job></jobs></patient>",
         "Invalid XML: Only \"job\" nodes allowed under \"jobs\""},
        {"<patient><recordworkplaces><job><name>Mill</name></job></recordworkplaces></patient>",
         "Invalid XML: Only \"workplace\" nodes allowed under \"recordworkplaces\""},
        {"<patient><recordjobs><workplace><name>Mill</name></workplace></recordjobs></patient>",
         "Invalid XML: Only \"job\" nodes allowed under \"recordjobs\""},
        {"<patient><jobs><job><exposed>true</exposed></job></jobs></patient>",
         "Invalid XML: No \"name\" node in a \"job\" node under \"jobs\""},
        {"<patient><recordworkplaces><workplace/></recordworkplaces></patient>",
         "Invalid XML: No \"name\" node in a \"workplace\" node under \"recordworkplaces\""},
        {"<patient><agents><Agent><name>Flour</name></Agent></agents></patient>",
         "Invalid XML: Invalid node found under \"agents\": Agent"},
        {"<patient><recordagents><job/></recordagents></patient>",
         "Invalid XML: Invalid node found under \"agents\": job"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.xml);
        // Each case gets new details, because a failed read keeps what it had stored so far.
        TAnonymousPatientDetailsContainer details;
        // RaisedMessage gives "(nothing raised)" when the call ends normally, so a case without a
        // fixed message is compared with that text.
        const QString message = RaisedMessage([&] { ReadPatient(*details.Editable(), c.xml); });
        if (c.message)
            EXPECT_EQ(message, QString::fromUtf8(c.message));
        else
            EXPECT_NE(message, QStringLiteral("(nothing raised)"));
    }

    // The values before the malformed one are stored, those after it are not reached.
    TAnonymousPatientDetailsContainer details;
    // "Old" surviving shows that the values are not all reset before reading starts: workplace
    // would be reset or replaced only at its own turn, which the error in atopy prevents. The
    // stored 8 shows that nothing is rolled back.
    details.Editable()->setWorkplace(QStringLiteral("Old"));
    EXPECT_ANY_THROW(ReadPatient(*details.Editable(),
                                 "<patient><databasepatientid>8</databasepatientid>"
                                 "<atopy>maybe</atopy><workplace>New</workplace></patient>"));
    EXPECT_EQ(details.Locked()->DatabasePatientId(), 8);
    EXPECT_EQ(details.Locked()->Workplace(), QStringLiteral("Old"));
}

TEST(AnonymousDetails, ListEntriesAreAppendedWithTheirExposedFlags)
{
    TAnonymousPatientDetailsContainer details;
    // This job is there before the read and keeps index 0; Driver and Clerk from the XML follow at
    // 1 and 2.
    details.Editable()->Jobs()->Add(QStringLiteral("Baker"));
    ReadPatient(*details.Editable(),
                "<patient><JOBS><job><NAME>Driver</NAME><exposed>Y</exposed></job><job><name>Clerk</name>"
                "</job></JOBS><recordworkplaces><workplace><name>Mill</name><exposed>0</exposed></workplace>"
                "</recordworkplaces></patient>");
    const TJarnStringListReadOnly &jobs = *details.Locked()->Jobs();
    ASSERT_EQ(jobs.Count(), 3);
    EXPECT_EQ(jobs.getByIndex(1), QStringLiteral("Driver"));
    // "Y" is read as true, and Clerk, who has no exposed node, gets false.
    EXPECT_TRUE(jobs.getBoolObject(1));
    EXPECT_FALSE(jobs.getBoolObject(2));
    EXPECT_EQ(details.Locked()->RecordWorkplaces()->getByIndex(0), QStringLiteral("Mill"));
}

TEST(AnonymousDetails, TheVersionCheckRefusesWhatItCannotRead)
{
    struct TCase
    {
        const char *xml;
        // The function returns true when the document must not be opened, so a caller goes on only
        // after false.
        bool refused;
        const char *message;
    };
    const char *invalid = "Invalid XML Format for anonymous patient details.";
    const char *newer = "These patient details are for a newer version of Telvo than the one you are using. "
                        "Please upgrade your Telvo software if you wish to open them.";
    // Version 3 is the highest accepted. There is no lower limit, so even -1 passes, while a
    // version that is missing or not a number is refused as an invalid format and not as a newer
    // one.
    const TCase cases[] = {
        {"<anonymousdetails><version>4</version></anonymousdetails>", true, newer},
        {"<anonymousdetails><version>3</version></anonymousdetails>", false, nullptr},
        {"<anonymousdetails><VERSION>2</VERSION></anonymousdetails>", false, nullptr},
        {"<anonymousdetails><version>-1</version></anonymousdetails>", false, nullptr},
        {"<anonymousdetails><version>three</version></anonymousdetails>", true, invalid},
        {"<anonymousdetails><patients/></anonymousdetails>", true, invalid},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document document;
        ParseXML(document, c.xml);
        // The sink keeps adding to its lists, so each case needs its own for the exact comparisons
        // below.
        TRecordingSink sink;
        EXPECT_EQ(
            CheckAnonymousDetailsVersion(document, QStringLiteral("Caption"), QStringLiteral("help"), sink),
            c.refused);
        if (!c.message) {
            EXPECT_TRUE(sink.Messages.isEmpty());
            continue;
        }
        EXPECT_EQ(sink.Messages, QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(sink.Captions, QStringList(QStringLiteral("Caption")));
        EXPECT_EQ(sink.Urls, QStringList(QStringLiteral("help")));
    }
    // A document without a root element is refused too.
    pugi::xml_document empty;
    TRecordingSink sink;
    EXPECT_TRUE(CheckAnonymousDetailsVersion(empty, QString(), QString(), sink));
}

TEST(AnonymousDetails, CopyGivesEqualDetails)
{
    TAnonymousPatientDetailsContainer source;
    FillEverything(*source.Editable());
    TAnonymousPatientDetailsContainer copy;
    // Copy replaces the lists, where a read would append to them: with "Left over" still present
    // the details could not be equal.
    copy.Editable()->Jobs()->Add(QStringLiteral("Left over"));
    copy.Editable()->Copy(*source.Locked());
    EXPECT_TRUE(copy.Locked()->EqualTo(*source.Locked()));
    // Equality is asked in both directions, so a comparison that looked only at the entries of one
    // side would be noticed.
    EXPECT_TRUE(source.Locked()->EqualTo(*copy.Locked()));

    // Each difference on its own is seen.
    copy.Editable()->RecordJobs()->setBoolObject(0, true);
    EXPECT_FALSE(copy.Locked()->EqualTo(*source.Locked()));
    // Copying again removes the first difference, which leaves the workplace as the only one. It
    // differs in case alone, so the comparison must be case-sensitive.
    copy.Editable()->Copy(*source.Locked());
    copy.Editable()->setWorkplace(QStringLiteral("bäckerei müller"));
    EXPECT_FALSE(copy.Locked()->EqualTo(*source.Locked()));

    // Copying the details onto themselves keeps them.
    source.Editable()->Copy(*source.Locked());
    EXPECT_EQ(source.Locked()->Jobs()->Count(), 2);
}

TEST(AnonymousDetails, ChangesAreAnnouncedOncePerBracketAndTheRecordListsAnnounceNothing)
{
    TAnonymousPatientDetailsContainer details;
    TAnonymousPatientDetails &d = *details.Editable();
    TListRecorder client;
    d.RegisterClient(client.Client());

    // These are the default values, so nothing changes and nothing is announced.
    d.setSmoking(smkUnknown);
    d.setWorkplace(QString());
    d.setFirstExposure(UnknownDate);
    EXPECT_TRUE(client.Heard.empty());

    d.setSmoking(smkCurrent);
    EXPECT_EQ(client.Heard, std::vector<TListNotificationType>({lntEdit}));

    client.Heard.clear();
    // Jobs and agents belong to what the client hears about: a change in either list arrives as an
    // edit of the details themselves.
    d.Jobs()->Add(QStringLiteral("Baker"));
    auto flour = Agent(QStringLiteral("Flour"), true);
    d.Agents()->Add(flour);
    EXPECT_EQ(client.Heard, std::vector<TListNotificationType>({lntEdit, lntEdit}));

    client.Heard.clear();
    d.RecordJobs()->Add(QStringLiteral("Packer"));
    d.RecordWorkplaces()->Add(QStringLiteral("Mill"));
    auto dust = Agent(QStringLiteral("Dust"), false);
    d.RecordAgents()->Add(dust);
    EXPECT_TRUE(client.Heard.empty());

    TAnonymousPatientDetailsContainer source;
    FillEverything(*source.Editable());
    // Copy, setDefaults and the read each touch several values or lists, yet each is heard as a
    // single edit, which makes three in all.
    d.Copy(*source.Locked());
    d.setDefaults();
    ReadPatient(d, "<patient><atopy>Yes</atopy><jobs><job><name>Baker</name></job></jobs></patient>");
    EXPECT_EQ(client.Heard, std::vector<TListNotificationType>({lntEdit, lntEdit, lntEdit}));

    client.Heard.clear();
    // Inside a bracket opened by the caller the edit is held back, and EndUpdates announces one
    // lntBatch in place of the lntEdit.
    d.BeginUpdates();
    d.setAtopy(t4sNo);
    EXPECT_TRUE(client.Heard.empty());
    d.EndUpdates();
    EXPECT_EQ(client.Heard, std::vector<TListNotificationType>({lntBatch}));
    // The client is declared after the details and so is destroyed first; it has to be taken off
    // before that, or the details would keep a client that is gone.
    d.UnRegisterClient(client.Client());
}
