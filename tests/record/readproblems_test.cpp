/*
 * Reads record texts with a problem in them and checks where the problem ends up. With a recording
 * sink, a bad comment and a newer version both become messages and the read finishes. With
 * RaisingSink the bad comment stops the read with an exception, while the newer version, being
 * only a notice, passes in silence. In both cases a newer version makes the record read-only.
 */
#include "record/readproblems.h"

#include "record/tdfexceptions.h"
#include "record/txf.h"
#include "record/uobjects_record.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// A record whose version is newer than this program's, and whose only comment is not a comment.
const QString NewerWithABadComment = QStringLiteral(
    "<serialspirometryrecords><serialspirometryrecord><version>99</version><demographic>"
    "<comments><remark/></comments></demographic></serialspirometryrecord></serialspirometryrecords>");

TEST(ReadProblems, AProblemGoesToTheSinkAndTheReadGoesOn)
{
    TRecordingSink sink;
    TSpirometryRecordContainer record;
    record.Editable()->ReadFromTXFString(NewerWithABadComment, sink, false);
    // The bad comment is reported first and the version notice second, although the version stands
    // earlier in the text. The count is asserted because the lines below index into the list.
    ASSERT_EQ(sink.Messages.size(), 2);
    EXPECT_TRUE(sink.Messages[0].contains(QStringLiteral("expecting \"comment\"")));
    EXPECT_EQ(sink.Messages[1], TXFNewerVersionMessage());
    EXPECT_EQ(sink.Captions, QStringList({QString(), QString()}));
    EXPECT_TRUE(record.Locked()->IsReadOnly());
}

TEST(ReadProblems, WithNoOneToTellAProblemRaisesAndANoticeIsDropped)
{
    TSpirometryRecordContainer record;
    try {
        record.Editable()->ReadFromTXFString(NewerWithABadComment, RaisingSink(), false);
        FAIL() << "nothing raised";
    } catch (const EInvalidXML &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("expecting \"comment\"")));
    }

    const QString newerOnly = QStringLiteral("<serialspirometryrecords><serialspirometryrecord><version>99"
                                             "</version><demographic/></serialspirometryrecord>"
                                             "</serialspirometryrecords>");
    TSpirometryRecordContainer newer;
    newer.Editable()->ReadFromTXFString(newerOnly, RaisingSink(), false);
    EXPECT_TRUE(newer.Locked()->IsReadOnly());
}

TEST(ReadProblems, TheRaisingSinkKeepsNoStatus)
{
    IProcessUserMessage &sink = RaisingSink();
    // The status is dropped without an error, so the count stays 0 and even index 0 is out of
    // range.
    sink.addStatus(QStringLiteral("Failed"));
    EXPECT_FALSE(sink.hasStatus(QStringLiteral("Failed")));
    EXPECT_EQ(sink.getStatusCount(), 0);
    EXPECT_THROW(sink.getStatus(0), ERangeError);
}

} // namespace
