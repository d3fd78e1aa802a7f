/*
 * Checks the job that adds standard wake, work and bed events to open spirometry records. A test
 * opens records through the fixture, which builds them and hands them to the controller, then sets
 * the options held in TPatients and runs the job with a scripted dialog. Afterwards the timeline
 * is turned into short strings and compared with the expected ones. The options live on in
 * Patients between runs and the job covers the records in use, so a test that wants a fresh start
 * has to close the records and reset the options.
 */
#include "shell/umultipletdfs.h"

#include "record/uobjects_interpretation.h"
#include "record/uobjects_workexposures.h"
#include "shell/ucontroller.h"
#include "shelltesting.h"
#include "support/recordingsink.h"
#include "support/scriptedshellquestions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// "day hh:mm kind" for every wake (W), start-work (S, with its exposure), end-work (E) and bed (B) event.
QStringList Events(const TSpirometryRecordContainer &record)
{
    QStringList events;
    const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        QString kind;
        switch (item->ItemType()) {
        case oeWakeUp:
            kind = QStringLiteral("W");
            break;
        case oeStartWork:
            kind = QStringLiteral("S%1").arg(item->AsStartWork()->ExposureIndex());
            break;
        case oeEndWork:
            kind = QStringLiteral("E");
            break;
        case oeGoToBed:
            kind = QStringLiteral("B");
            break;
        default:
            // Readings and other items are passed over, so the list holds the four event kinds
            // alone, in timeline order.
            continue;
        }
        const int ms = MillisecondOfDay(item->DateTime());
        // Rounding to the nearest whole day keeps a difference just under 1 from being cut to 0.
        const int day = int(std::llround(DateOf(item->DateTime()) - At(0, 0)));
        // Seconds are cut off, not rounded: 28,739,000 ms gives 7 whole hours, and 478 whole
        // minutes % 60 = 58, so the text reads 07:58.
        events << QStringLiteral("%1 %2:%3 %4")
                      .arg(day)
                      .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                      .arg(kind);
    }
    return events;
}

class StandardEventsTest : public ::testing::Test
{
protected:
    // Readings at noon on days 0 (a Monday) to lastDay, with the builder's extras.
    TSpirometryRecordContainer *Open(int lastDay, const std::function<void(TRecordBuilder &)> &extra = {},
                                     const QString &first = QStringLiteral("Ann"))
    {
        TRecordBuilder builder;
        builder.Patient(first, QStringLiteral("Lee"), first);
        for (int day = 0; day <= lastDay; ++day)
            builder.Reading(At(day, 12), 450);
        // The extras come after the readings. An empty function is skipped because calling an
        // empty std::function throws.
        if (extra)
            extra(builder);
        auto record = builder.Build();
        // The pointer is taken before the move, which empties the local owner. It stays usable
        // while the controller keeps the record open.
        TSpirometryRecordContainer *opened = record.get();
        Controller.AddToDst(std::move(record));
        Controller.NotifyClientsOpenRecordsChanged();
        return opened;
    }
    // The whole job as the main window runs it on the records in use, the dialog answering OK.
    void Run()
    {
        // The scripted dialog leaves the options as they are and says OK, so the job works with
        // what the test put into Options().
        Patients.AskSetEventsOptions = [](TSetEventsOptions &) { return true; };
        TRecordingSink messages;
        // A failure here returns from Run() alone; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(Controller.DoMany(
            messages, [this] { Patients.VCLEndSetEvents(); }, [this] { Patients.FinaliseSetEvents(); },
            [this] { Patients.InitialiseSetEvents(); }, [this] { return Patients.VCLStartSetEventsMany(); },
            [this](TSpirometryRecordContainer &record, const TVclProcOfObject &proc) {
                return Patients.SetEvents(record, proc);
            }));
    }
    TSetEventsOptions &Options() { return Patients.SetEventsInfo; }
    void AddAll()
    {
        Options().SetWake = Options().SetStartWork = Options().SetEndWork = Options().SetBed = true;
    }

    TScriptedShellQuestions Questions;
    TPatients Patients;
    // Constructed from Patients, so it has to be declared after it; it is then also destroyed
    // first.
    TFileController Controller{Patients};
};

} // namespace

TEST_F(StandardEventsTest, TheDefaultsGiveWorkEventsOnWeekdaysAndFinishWithTheirMessage)
{
    TSpirometryRecordContainer *record = Open(5);
    AddAll();
    Run();
    EXPECT_EQ(Events(*record).mid(0, 4), (QStringList{"0 07:58 W", "0 08:59 S0", "0 17:01 E", "0 22:02 B"}));
    // Days 0 to 4 are Monday to Friday with 4 events each, 5 * 4 = 20, so index 20 is the first
    // event of Saturday.
    EXPECT_EQ(Events(*record).mid(20), (QStringList{"5 07:58 W", "5 22:02 B"})) << "Saturday rests";
    EXPECT_EQ(Questions.Notices, QStringList{"Finished adding events"});

    // Without the dialog's OK nothing runs, not even the message.
    Questions.Notices.clear();
    Patients.AskSetEventsOptions = [](TSetEventsOptions &) { return false; };
    TRecordingSink messages;
    Controller.DoOne(
        *record, messages, [this] { Patients.VCLEndSetEvents(); }, {},
        [this](TSpirometryRecordContainer &r) { return Patients.VCLStartSetEventsOne(r); }, {},
        [this](TSpirometryRecordContainer &r, const TVclProcOfObject &proc) {
            return Patients.SetEvents(r, proc);
        });
    EXPECT_TRUE(Questions.Notices.isEmpty());
    // 20 weekday events and 2 on Saturday, the same count as after the first run.
    EXPECT_EQ(Events(*record).size(), 22);
}

TEST_F(StandardEventsTest, TheEdgeCasesOfTimesDaysAndEventsAlreadyThere)
{
    // Extra may stay empty because Open() tests it, but Set is called without a test, so a case
    // has to provide it.
    struct Case
    {
        const char *What;
        int LastDay;
        std::function<void(TRecordBuilder &)> Extra;
        std::function<void(TSetEventsOptions &)> Set;
        QStringList Expected;
    };
    // In the second case the wake at 09:30 is later than the usual 08:59 start, so work starts one
    // minute after it, at 09:31.
    const std::vector<Case> cases{
        {"a night shift ends the next morning",
         0,
         {},
         [](TSetEventsOptions &o) {
             // The end at 06:00 lies before the start at 22:00, so it falls on the next day,
             // although the last reading is on day 0. The events sit a minute outside the shift:
             // 21:59 and 06:01.
             o.SetStartWork = o.SetEndWork = true;
             o.StartWork = EncodeTime(22, 0, 0, 0);
             o.EndWork = EncodeTime(6, 0, 0, 0);
         },
         {"0 21:59 S0", "1 06:01 E"}},
        {"a later wake moves the start of work",
         0,
         [](TRecordBuilder &b) { b.Event(oeWakeUp, At(0, 9, 30)); },
         [](TSetEventsOptions &o) { o.SetStartWork = true; },
         {"0 09:30 W", "0 09:31 S0"}},
        {"a pattern of 3 work and 2 rest days from the first day",
         10,
         {},
         [](TSetEventsOptions &o) {
             // The cycle is 3 + 2 = 5 days long, and day n is worked when n % 5 is below 3: days
             // 5, 6 and 7 give 0, 1 and 2, and day 10 gives 0 again. Days 5 and 6 are a weekend,
             // which this method does not treat as rest.
             o.SetEndWork = true;
             o.WorkDayMethod = wdmConsecutive;
             o.ConsecutiveWorkDays = 3;
             o.ConsecutiveRestDays = 2;
         },
         {"0 17:01 E", "1 17:01 E", "2 17:01 E", "5 17:01 E", "6 17:01 E", "7 17:01 E", "10 17:01 E"}},
        {"a pattern of nothing adds no work events",
         3,
         {},
         [](TSetEventsOptions &o) {
             // Neither count of days is set, so both keep the values of a fresh TSetEventsOptions.
             o.SetStartWork = o.SetEndWork = true;
             o.WorkDayMethod = wdmConsecutive;
         },
         {}},
        {"presence is judged before the deletion",
         1,
         [](TRecordBuilder &b) { b.Event(oeWakeUp, At(0, 6)); },
         [](TSetEventsOptions &o) {
             // Day 0 has a wake event when presence is judged, so it gets no new one, and the
             // deletion then removes the old one at 06:00.
             o.SetWake = o.DeleteWake = true;
             o.AddIfPresent = aewWhenNoMatchingEvent;
         },
         {"1 07:58 W"}},
        {"only the missing kind is added",
         0,
         [](TRecordBuilder &b) { b.StartWork(At(0, 8), 0); },
         [](TSetEventsOptions &o) {
             // Presence is judged per kind: the start at 08:00 stays and blocks a second start,
             // while the missing end is added.
             o.SetStartWork = o.SetEndWork = true;
             o.AddIfPresent = aewWhenNoMatchingEvent;
         },
         {"0 08:00 S0", "0 17:01 E"}},
        {"no events where the day has any",
         1,
         [](TRecordBuilder &b) { b.Event(oeGoToBed, At(0, 23)); },
         [](TSetEventsOptions &o) {
             // Here an event of another kind is enough: the bed event keeps the wake event off day
             // 0.
             o.SetWake = true;
             o.AddIfPresent = aewWhenNoEvents;
         },
         {"0 23:00 B", "1 07:58 W"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Without this the records of earlier cases would still be in use and the job would work
        // on them too.
        Controller.CloseAllNoCloseQuery();
        Patients.SetEventsInfo = TSetEventsOptions();
        TSpirometryRecordContainer *record = Open(c.LastDay, c.Extra);
        c.Set(Options());
        Run();
        EXPECT_EQ(Events(*record), c.Expected);
    }
}

TEST_F(StandardEventsTest, AWorkExposureTextThatMatchesNoneIsAddedToEachRecordWithItsOwnColour)
{
    TSpirometryRecordContainer *ann = Open(0);
    TSpirometryRecordContainer *bob = Open(
        0,
        [](TRecordBuilder &b) {
            // The extra entry makes Bob's list longer than Ann's, so an index or colour worked out
            // for one record would not fit the other.
            b.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Bakery"), true,
                                                                   DefaultColour(1));
        },
        QStringLiteral("Bob"));
    Options().SetStartWork = true;
    Options().WorkExposure = QStringLiteral("Zinc fumes");
    Run();
    for (TSpirometryRecordContainer *record : {ann, bob}) {
        const TWorkExposureListReadOnly &exposures =
            *record->Locked()->Demographic()->Interpretation()->WorkExposures();
        const int index = exposures.IndexOfDescription(QStringLiteral("Zinc fumes"));
        ASSERT_GE(index, 0);
        // The colour goes by the last place in the record's own list: with three entries it is
        // DefaultColour(2).
        EXPECT_EQ(exposures.getWorkExposureReadOnly(index)->Colour(), DefaultColour(exposures.Count() - 1));
        EXPECT_EQ(Events(*record), QStringList{QStringLiteral("0 08:59 S%1").arg(index)});
    }
    // The stored times are clock times again in the dialog; the job moved only what came before.
    EXPECT_EQ(MillisecondOfDay(Options().EndWork), 17 * 3600000);
}
