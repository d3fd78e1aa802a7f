/*
 * Checks what happens when a record is set as recommended. A record with problems is refused: the
 * reasons come in one message and the interpretation settings are not applied. A sound record gets
 * the settings without a message. The first two tests plug in a dialog that collects messages,
 * while the last asks for the text of the reasons directly.
 */
#include "dialogstesting.h"

#include "foundation/ushowmessageandurl.h"
#include "graphs_reports/usetasrecommended.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_interpretation.h"

namespace {

// Plugs itself in as the message dialog for as long as it lives. The destructor leaves nothing
// plugged in, so two of these must not overlap.
class TShownMessages : public IMessageAndUrlDialog
{
public:
    TShownMessages() { MessageAndUrlDialogPoint.Plug(this); }
    ~TShownMessages() override { MessageAndUrlDialogPoint.Plug(nullptr); }
    bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url, bool) override
    {
        // One joined string lets a test check the caption at its start and the URL at its end.
        Shown << caption + QStringLiteral(" | ") + text + QStringLiteral(" | ") + url;
        return true;
    }
    QStringList Shown;
};

} // namespace

TEST_F(DialogsTest, SetAsRecommendedListsEveryReasonInOrderAndChangesNothing)
{
    TSpirometryRecord &record = *Record->Editable();
    record.Demographic()->setMeterType(omUnknown);
    // A go-to-bed first breaks the order of events.
    record.AddEvent(oeGoToBed, At(-1, 23));
    record.Demographic()->Interpretation()->setDay(false);
    TShownMessages messages;
    EXPECT_FALSE(SetRecordAsRecommended(*Record));
    ASSERT_EQ(messages.Shown.size(), 1);
    const QString &shown = messages.Shown[0];
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Cannot set as recommended | Telvo needs to know which type of "
                                        "peak flow meter")));
    EXPECT_TRUE(shown.contains(QStringLiteral("try again.\r\nThe events (\"Wake Up\"")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("4597")));
    EXPECT_FALSE(Record->Locked()->Demographic()->Interpretation()->AsReccomended());
}

TEST_F(DialogsTest, SetAsRecommendedSetsTheSettingsOfASoundRecord)
{
    Record->Editable()->Demographic()->setMeterType(omMiniWrightDigital);
    Record->Editable()->Demographic()->Interpretation()->setDay(false);
    TShownMessages messages;
    EXPECT_TRUE(SetRecordAsRecommended(*Record));
    EXPECT_TRUE(messages.Shown.isEmpty());
    EXPECT_TRUE(Record->Locked()->Demographic()->Interpretation()->AsReccomended());
}

TEST_F(DialogsTest, SetAsRecommendedNeedsReadingsSoonAfterWaking)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1")).Meter(omUnknown);
    // Waking is at 6:00 and the first reading at 12:00, six hours later, on 14 days running, so
    // the readings themselves give a reason beside the unknown meter.
    builder.Diary(14, [](TRecordBuilder &b, int day) {
        b.Event(oeWakeUp, At(day, 6))
            .Reading(At(day, 12), 470)
            .Reading(At(day, 20), 480)
            .Event(oeGoToBed, At(day, 23));
    });
    const auto record = builder.Build();
    const QString reasons = SetAsRecommendedProblems(*record->Locked());
    EXPECT_TRUE(reasons.startsWith(QStringLiteral("Telvo needs to know")));
    EXPECT_TRUE(reasons.contains(
        QStringLiteral("try again.\r\n\r\nIn order to perform \"Pseudo Day Interpretation\"")));
}
