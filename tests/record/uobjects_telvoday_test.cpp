#include "record/uobjects_telvoday.h"

#include "foundation/fileio.h"
#include "recordtesthelpers.h"
#include "tdftesting.h"

namespace {

class TelvoDayTest : public TDFTest
{
protected:
    // A day read from a section's lines, after its "RECORD:" line, into the record.
    TTelvoDay ReadDay(const QStringList &lines)
    {
        WriteLines(QStringLiteral("day.dif"), lines);
        TTextFile f;
        OpenTextForRead(f, Path(QStringLiteral("day.dif")));
        TTelvoDay day;
        EXPECT_TRUE(day.ReadFromDIF(f, *Record.Editable()));
        return day;
    }

    TSpirometryRecordContainer Record;
};

} // namespace

// The unused writer of a day section, and the section read back.
TEST_F(TelvoDayTest, ASectionWrittenReadsBack)
{
    TTelvoDay day;
    day.setDay(EncodeDate(2003, 2, 1));
    day.setExclude(true);
    const QString text =
        WriteTextFile(Path(QStringLiteral("written.dif")), [&day](TTextFile &f) { day.SaveToTDF(f); });
    EXPECT_EQ(text, QStringLiteral("RECORD:\r\nDATE:01\\02\\2003\r\nEXCLUDED:Yes\r\nENDRECORD:\r\n"));
    const TTelvoDay read = ReadDay(text.split(QStringLiteral("\r\n")).mid(1));
    EXPECT_EQ(read.Day(), day.Day());
    EXPECT_TRUE(read.Exclude());
    EXPECT_EQ(Record.Locked()->AllComments()->Count(), 0);
    TTelvoDay copy;
    copy.Copy(read);
    EXPECT_EQ(copy.Day(), day.Day());
    EXPECT_TRUE(copy.Exclude());
}

// A day's comment becomes a comment from the start of the day to the start of the next that excludes
// nothing; other tags are passed over, and a file that ends inside the section ends it.
TEST_F(TelvoDayTest, ADaysCommentCoversTheDay)
{
    const TTelvoDay day = ReadDay({QStringLiteral("DATE:02\\02\\2003"), QStringLiteral("OTHER:x"),
                                   QStringLiteral("COMMENTS:Night shift"),
                                   QStringLiteral("all week:ENDCOMMENTS:"), QStringLiteral("EXCLUDED:no")});
    EXPECT_FALSE(day.Exclude());
    ASSERT_EQ(Record.Locked()->AllComments()->Count(), 1);
    const TTelvoCommentReadOnly &comment = *Record.Locked()->AllComments()->getCommentReadOnly(0);
    EXPECT_EQ(comment.Comment(), QStringLiteral("Night shift\r\nall week"));
    EXPECT_EQ(comment.StartDate(), EncodeDate(2003, 2, 2));
    EXPECT_EQ(comment.EndDate(), EncodeDate(2003, 2, 3));
    EXPECT_FALSE(comment.ExcludeReadings());
    EXPECT_THROW(ReadDay({QStringLiteral("EXCLUDED:maybe")}), EJarnFileException);
}
