/*
 * Checks the comments of a record: which times they exclude, their joined text, equality, change
 * notification, and storage as XML and as a text block in a day file. Comments are built in a list
 * container through Editable() and queried through Locked(), the read-only view, and two helpers
 * supply dates in March 2024 and ready-made comments. The storage tests compare the exact output
 * first and then read it back, so a change of format and a change of reader fail at different
 * places.
 */
#include "foundation/fileio.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/uobjects_comments.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Milliseconds are zero, so the ends of a range can be probed to the second: March(3, 20) is 3
// March at 20:00:00 and March(3, 20, 0, 1) is one second later.
TDateTime March(int day, int hour, int minute = 0, int second = 0)
{
    return EncodeDateTime(2024, 3, day, hour, minute, second, 0);
}

void AddComment(TTelvoCommentList &list, TDateTime start, TDateTime end, bool exclude,
                const QString &text = QString())
{
    // The false before exclude is the deleted flag, so a comment added here starts out undeleted
    // and a test that needs a deleted one has to set it afterwards.
    auto comment =
        std::make_unique<TTelvoCommentContainer>(start, end, QStringLiteral("dr"), text, false, exclude);
    list.Add(comment);
}

} // namespace

// A time is excluded when it lies in the closed range of a comment that excludes. For 1 March
// 08:00 to 3 March 20:00 both ends count, while 07:59:59 before and 20:00:01 after do not.
TEST(Comments, ExcludedHoldsFromStartToEndInclusive)
{
    TTelvoCommentListContainer comments;
    AddComment(*comments.Editable(), March(1, 8), March(3, 20), true);
    AddComment(*comments.Editable(), March(5, 8), March(6, 20), false);
    const TTelvoCommentListReadOnly &list = *comments.Locked();
    EXPECT_TRUE(list.AnyExclusions());
    EXPECT_TRUE(list.Excluded(March(1, 8)));
    EXPECT_TRUE(list.Excluded(March(3, 20)));
    EXPECT_FALSE(list.Excluded(March(1, 7, 59, 59)));
    EXPECT_FALSE(list.Excluded(March(3, 20, 0, 1)));
    // A comment that does not exclude never does.
    EXPECT_FALSE(list.Excluded(March(5, 12)));
}

// This form of Excluded keeps its place in the caller's cursor and is asked for times in ascending
// order. Both passes expect the same cursor values although the list order differs, so the cursor
// counts along the date order of the exclusions and must not be used as an index into the list.
TEST(Comments, CursorWalkFindsExclusionsWhateverTheListOrder)
{
    for (bool startOrder : {true, false}) {
        SCOPED_TRACE(startOrder ? "in start order" : "out of start order");
        TTelvoCommentListContainer comments;
        TTelvoCommentList &list = *comments.Editable();
        if (startOrder)
            AddComment(list, March(1, 0), March(3, 23), true);
        AddComment(list, March(10, 0), March(12, 23), true);
        if (!startOrder)
            AddComment(list, March(1, 0), March(3, 23), true);

        int cursor = 0;
        EXPECT_TRUE(comments.Locked()->Excluded(cursor, March(2, 12)));
        // 2 March lies in the first range, so the cursor stays on it for the next time, which may
        // lie there too.
        EXPECT_EQ(cursor, 0);
        EXPECT_FALSE(comments.Locked()->Excluded(cursor, March(5, 12)));
        // 5 March is past the first range, which ends on 3 March, but before the second, which
        // starts on 10 March. The cursor moves on without a match.
        EXPECT_EQ(cursor, 1);
        EXPECT_TRUE(comments.Locked()->Excluded(cursor, March(11, 12)));
        EXPECT_FALSE(comments.Locked()->Excluded(cursor, March(20, 12)));
        // Past the last range the cursor equals the number of exclusions. The next call passes
        // that value in again, so it must be accepted and give false.
        EXPECT_EQ(cursor, 2);
        EXPECT_FALSE(comments.Locked()->Excluded(cursor, March(21, 12)));
    }
}

TEST(Comments, CursorWalkFollowsCommentsEditedBetweenWalks)
{
    TTelvoCommentListContainer comments;
    TTelvoCommentList &list = *comments.Editable();
    AddComment(list, March(1, 0), March(3, 23), true);
    AddComment(list, March(10, 0), March(12, 23), true);
    // Runs one walk over noon of the given days, which are listed in ascending order, and collects
    // the answers. The cursor starts at 0 each time: one kept from an earlier walk would point
    // into an order that an edit may have changed.
    auto walk = [&](std::initializer_list<int> days) {
        std::vector<bool> excluded;
        int cursor = 0;
        for (int day : days)
            excluded.push_back(comments.Locked()->Excluded(cursor, March(day, 12)));
        return excluded;
    };
    EXPECT_EQ(walk({2, 5, 11}), (std::vector<bool>{true, false, true}));
    // The first comment now comes after the second: the next walk must see them in their new order.
    list.getComment(0)->Editable()->setEndDate(March(21, 23));
    // The end was moved before the start. In the other order the comment would for a moment start
    // on 20 March and end on 3 March.
    list.getComment(0)->Editable()->setStartDate(March(20, 0));
    // The ranges are now 10 to 12 March and 20 to 21 March, so days 2 and 15 fall outside and days
    // 11 and 20 inside.
    EXPECT_EQ(walk({2, 11, 15, 20}), (std::vector<bool>{false, true, false, true}));
    // An added comment must be taken into the order just as an edited one is. This range comes
    // last in the list but first by date, and day 5 becomes excluded.
    AddComment(list, March(4, 0), March(5, 23), true);
    EXPECT_EQ(walk({2, 5, 11, 20}), (std::vector<bool>{false, true, true, true}));
}

// A selection refers to comments of another list and can be used as a TTelvoCommentListReadOnly,
// so text, exclusion and lookup work on the chosen comments alone. It keeps its own order, and
// indexes differ from those of the full list once a comment is left out.
TEST(Comments, SelectionOfTheCommentsNotDeletedAnswersTheListsQueries)
{
    TTelvoCommentListContainer all;
    AddComment(*all.Editable(), March(10, 0), March(12, 23), true, QStringLiteral("late"));
    AddComment(*all.Editable(), March(1, 0), March(3, 23), true, QStringLiteral("deleted"));
    AddComment(*all.Editable(), March(5, 0), March(6, 23), false, QStringLiteral("early"));
    all.Editable()->getComment(1)->Editable()->setDeleted(true);

    TTelvoCommentReadOnlyObjectListContainer selection;
    for (int i = 0; i < all.Count(); ++i)
        if (!all.Locked()->getCommentReadOnly(i)->Deleted())
            selection.Editable()->Add(all.Locked()->getCommentReadOnly(i));
    const TTelvoCommentListReadOnly &comments = *selection.Locked();
    // The selection holds the same object as the full list, not a copy. Index 2 there has become
    // index 1 here because the deleted comment was skipped.
    EXPECT_EQ(selection.getByIndex(1), all.Locked()->getCommentReadOnly(2));
    EXPECT_EQ(comments.Text(), QStringLiteral("late\r\nearly"));
    // 2 March was covered by the deleted comment alone, so leaving that comment out lifts the
    // exclusion.
    EXPECT_FALSE(comments.Excluded(March(2, 12)));
    int cursor = 0;
    EXPECT_TRUE(comments.Excluded(cursor, March(11, 12)));
    EXPECT_EQ(comments.IndexOf(all.Locked()->getCommentReadOnly(2)), 1);

    selection.Editable()->Sort();
    // Text follows the current order of the selection, so the same two comments now come out the
    // other way round.
    EXPECT_EQ(comments.Text(), QStringLiteral("early\r\nlate"));
    selection.Editable()->Copy(*all.Locked());
    EXPECT_TRUE(comments.Equal(*all.Locked()));
    // Clearing a selection drops its references and must leave the comments themselves in the full
    // list.
    selection.Editable()->Clear();
    EXPECT_EQ(all.Count(), 3);
}

// The line break stands between comments and not after the last: an empty list gives an empty
// text, and three comments give two breaks.
TEST(Comments, TextJoinsWithCarriageReturnLineFeed)
{
    TTelvoCommentListContainer comments;
    EXPECT_EQ(comments.Locked()->Text(), QString());
    for (const char *text : {"a", "b", "c"})
        AddComment(*comments.Editable(), 0, 0, false, QString::fromLatin1(text));
    EXPECT_EQ(comments.Locked()->Text(), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_FALSE(comments.Locked()->AnyExclusions());
}

TEST(Comments, EqualityIncludesDeleted)
{
    TTelvoCommentContainer a(March(1, 8), March(2, 8), QStringLiteral("dr"), QStringLiteral("x"), false,
                             true);
    // Constructing from the read-only view gives an independent comment, so changes to b leave a
    // as it was.
    TTelvoCommentContainer b(*a.Locked());
    EXPECT_TRUE(a.Locked()->EqualTo(*b.Locked()));
    b.Editable()->setDeleted(true);
    EXPECT_FALSE(a.Locked()->EqualTo(*b.Locked()));
    // The flag is put back so that the next comparison differs in the text alone, where "x" and
    // "X" count as different.
    b.Editable()->setDeleted(false);
    b.Editable()->setComment(QStringLiteral("X"));
    EXPECT_FALSE(a.Locked()->EqualTo(*b.Locked()));
}

TEST(Comments, SettersInTheListNotifyOnlyOnChange)
{
    struct TListener
    {
        int count = 0;
        void Changed(TListNotificationType) { ++count; }
    } listener;
    TTelvoCommentListContainer comments;
    AddComment(*comments.Editable(), March(1, 8), March(2, 8), false);
    // Registration comes after AddComment, so the addition itself is not counted.
    comments.RegisterClient(TListNotificationFunction::Of<&TListener::Changed>(&listener));
    TTelvoComment *comment = comments.Editable()->getComment(0)->Editable();
    comment->setDeleted(false);
    // Neither asking for editable access nor setting a flag to the value it already has may
    // notify.
    EXPECT_EQ(listener.count, 0);
    comment->setDeleted(true);
    EXPECT_EQ(listener.count, 1);
    comments.UnregisterClient(TListNotificationFunction::Of<&TListener::Changed>(&listener));
}

TEST(Comments, XMLRoundTripAndOmittedFields)
{
    TTelvoCommentListContainer comments;
    // An empty list must not add a "comments" element, so the parent stays without children.
    EXPECT_TRUE([&] {
        pugi::xml_document document;
        comments.Locked()->AddNodes(document.append_child("demographic"));
        return !document.first_child().first_child();
    }());
    AddComment(*comments.Editable(), March(1, 8), March(3, 20), true, QStringLiteral("Two\r\nlines"));
    // A default comment has no dates, user name or text. Those elements are left out of the
    // output, while the two flags are written even when false.
    auto bare = std::make_unique<TTelvoCommentContainer>();
    comments.Editable()->Add(bare);

    pugi::xml_document document;
    comments.Locked()->AddNodes(document.append_child("demographic"));
    const pugi::xml_node second = document.first_child().child("comments").last_child();
    EXPECT_EQ(XMLDocumentToBytes(document, false).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><demographic><comments><comment>"
              "<startdate>2024-03-01T08:00:00.000Z</startdate><enddate>2024-03-03T20:00:00.000Z</enddate>"
              "<username>dr</username><comment>Two\r\nlines</comment><deleted>false</deleted>"
              "<excludereadings>true</excludereadings></comment><comment><deleted>false</deleted>"
              "<excludereadings>false</excludereadings></comment></comments></demographic>");
    EXPECT_FALSE(second.child("startdate"));

    TTelvoCommentListContainer copy;
    copy.Editable()->ReadFromXML(document.first_child().child("comments"), RaisingSink());
    EXPECT_TRUE(copy.Locked()->Equal(*comments.Locked()));
    // An omitted date is read back as 0, the value it had before writing.
    EXPECT_EQ(copy.Locked()->getCommentReadOnly(1)->StartDate(), 0);

    // An absent element reads nothing.
    copy.Editable()->ReadFromXML(pugi::xml_node(), RaisingSink());
    // The comments read before stay in the list, so an absent element does not clear it.
    EXPECT_EQ(copy.Count(), 2);
}

// The name of a child is compared with its case, so "Comment" is reported to the sink, yet its
// contents are still read into a comment.
TEST(Comments, WronglyNamedChildIsReportedAndReadAllTheSame)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         QByteArray("<comments><Comment><comment>hi</comment>"
                                    "<excludereadings>true</excludereadings></Comment></comments>"));
    TTelvoCommentListContainer comments;
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    comments.Editable()->ReadFromXML(document.first_child(), sink);
    ASSERT_EQ(sink.UserMessages().size(), 1);
    EXPECT_EQ(
        sink.UserMessages()[0].MessageText(),
        QStringLiteral("Invalid XML: TTelvoCommentList.ReadFromXML: Invalid node, expecting \"comment\", "
                       "actual: Comment"));
    ASSERT_EQ(comments.Count(), 1);
    EXPECT_EQ(comments.Locked()->getCommentReadOnly(0)->Comment(), QStringLiteral("hi"));
    EXPECT_TRUE(comments.Locked()->getCommentReadOnly(0)->ExcludeReadings());

    pugi::xml_document bad;
    XMLDocumentFromBytes(bad, QByteArray("<comments><comment><deleted>maybe</deleted></comment></comments>"));
    // A flag with an unknown word raises even though the sink could have stored a message.
    EXPECT_THROW(comments.Editable()->ReadFromXML(bad.first_child(), sink), EConvertError);
}

TEST(Comments, DayFileBlockRoundTrip)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("record.dif"));
    TTelvoCommentContainer comment(EncodeDateTime(1999, 3, 7, 8, 5, 9, 0), March(3, 20),
                                   QStringLiteral(" dr "), QStringLiteral("  first line \r\n\r\n  second  "),
                                   true, true);
    TTextFile out;
    OpenTextForWrite(out, name);
    comment.Locked()->SaveToDIF(out);
    // This line follows the block so that the test can see where reading stops.
    WriteText(out, QStringLiteral("NEXT:"));
    out.Close();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Dates are written day first and padded with zeros. Spaces around the user name and around
    // the whole text are removed, but those inside the text stay, as in "first line " before its
    // line break.
    EXPECT_EQ(file.readAll().toStdString(),
              "COMMENTREC:\r\nSTARTDATE:07\\03\\1999 08:05:09\r\n"
              "ENDDATE:03\\03\\2024 20:00:00\r\nDELETED:Yes\r\nEXCLUDED:Yes\r\n"
              "USERNAME:dr\r\nCOMMENT:first line \r\n\r\n  second\r\nENDCOMMENT:\r\n"
              "ENDCOMMENTREC:\r\nNEXT:");

    TTextFile in;
    OpenTextForRead(in, name);
    // The caller reads the COMMENTREC: line. ReadFromDIF expects to start on the line after it and
    // reads up to and including ENDCOMMENTREC:.
    ReadNextLine(in);
    TTelvoCommentContainer read;
    read.Editable()->ReadFromDIF(in);
    EXPECT_EQ(ReadLine(in), QStringLiteral("NEXT:"));
    // Lines come back trimmed and empty lines dropped.
    EXPECT_EQ(read.Locked()->Comment(), QStringLiteral("first line\r\nsecond"));
    EXPECT_EQ(read.Locked()->UserName(), QStringLiteral("dr"));
    EXPECT_EQ(read.Locked()->StartDate(), comment.Locked()->StartDate());
    EXPECT_EQ(read.Locked()->EndDate(), comment.Locked()->EndDate());
    EXPECT_TRUE(read.Locked()->Deleted());
    EXPECT_TRUE(read.Locked()->ExcludeReadings());
}

TEST(Comments, DayFileBlockWithABadFlagRaises)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("record.dif"));
    TTextFile out;
    OpenTextForWrite(out, name);
    // The opening line is left out because ReadFromDIF expects it to have been read already.
    WriteText(out, QStringLiteral("DELETED:Perhaps\r\nENDCOMMENTREC:\r\n"));
    out.Close();
    TTextFile in;
    OpenTextForRead(in, name);
    TTelvoCommentContainer read;
    EXPECT_THROW(read.Editable()->ReadFromDIF(in), EJarnFileException);
}
