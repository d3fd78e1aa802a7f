/*
 * Checks opinions on their own, in lists that own them and in selections that point at some of
 * them, and then their passage through XML and the DIF text form. Changes go in through Editable()
 * and results are read through Locked(), so the expectations look at the same objects the edits
 * reached. The storage tests write or spell out a small text, read it into new containers and
 * compare. Text that doesn't fit is expected to leave a fallback score or a message in a sink, not
 * to stop the reading.
 */
#include "foundation/fileio.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/uobjects_opinions.h"
#include "record/xmlvalues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one opinion and hands it to the list. A unique_ptr passed by name can only be taken by
// reference, and the list keeps the container after this function returns, so the local pointer
// must not be used after Add.
void AddOpinion(TTelvoOpinionList &list, TExpertScore score, const QString &text = QString(),
                TDateTime dt = 0)
{
    auto opinion = std::make_unique<TTelvoOpinionContainer>();
    opinion->Editable()->setExpertScore(score);
    opinion->Editable()->setOpinion(text);
    opinion->Editable()->setDT(dt);
    list.Add(opinion);
}

} // namespace

// The result follows a ranking of the scores, not their order in the list: esYes wins from the
// middle of the first case. esInadequate still outranks esNone, and an empty list answers esNone
// just like a list holding only that score.
TEST(Opinions, MostPositiveTakesTheHighestRank)
{
    struct Case
    {
        std::vector<TExpertScore> scores;
        TExpertScore most;
    };
    const Case cases[] = {
        {{esNo, esYes, esProbable}, esYes},
        {{esInadequate, esNone}, esInadequate},
        {{}, esNone},
        {{esPossible, es5050, esNo}, es5050},
        {{esNone}, esNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scores));
        TTelvoOpinionListContainer opinions;
        for (TExpertScore score : c.scores)
            AddOpinion(*opinions.Editable(), score);
        EXPECT_EQ(opinions.Locked()->MostPositive(), c.most);
    }
}

// The selection refers to the opinions of the full list, so that list has to outlive it. Leaving
// out the withdrawn opinion also leaves out its esYes, which is why the best score drops to
// esProbable.
TEST(Opinions, SelectionOfTheOpinionsNotDeletedAnswersTheListsQueries)
{
    TTelvoOpinionListContainer all;
    AddOpinion(*all.Editable(), esProbable, QStringLiteral("later"), 45010);
    AddOpinion(*all.Editable(), esYes, QStringLiteral("withdrawn"), 45005);
    AddOpinion(*all.Editable(), esNo, QStringLiteral("earlier"), 45000);
    all.Editable()->getOpinion(1)->Editable()->setDeleted(true);

    TTelvoOpinionReadOnlyObjectListContainer selection;
    for (int i = 0; i < all.Count(); ++i)
        if (!all.Locked()->getOpinionReadOnly(i)->Deleted())
            selection.Editable()->Add(all.Locked()->getOpinionReadOnly(i));
    const TTelvoOpinionListReadOnly &opinions = *selection.Locked();
    // Index 1 was skipped, so the second entry of the selection is the third of the full list. The
    // pointers themselves are compared: the very same object is expected, not an equal copy.
    EXPECT_EQ(selection.getByIndex(1), all.Locked()->getOpinionReadOnly(2));
    EXPECT_EQ(opinions.MostPositive(), esProbable);
    EXPECT_EQ(opinions.Text(), QStringLiteral("later\r\nearlier"));
    pugi::xml_document document;
    opinions.AddNodes(document.append_child("demographic"));
    EXPECT_EQ(std::distance(document.first_child().child("opinions").begin(),
                            document.first_child().child("opinions").end()),
              2);

    // Sorting goes by date: 45000 comes before 45010, so the two texts change places. The
    // reference taken earlier sees the new order because it refers to the selection itself.
    selection.Editable()->Sort();
    EXPECT_EQ(opinions.Text(), QStringLiteral("earlier\r\nlater"));
    // The deleted opinion takes the place of "earlier" and its esYes counts at once. The selection
    // doesn't look at the deleted flag; leaving such opinions out is up to whoever fills it.
    selection.Editable()->setByIndex(0, all.Locked()->getOpinionReadOnly(1));
    EXPECT_EQ(opinions.MostPositive(), esYes);
}

// An opinion marked as deleted still equals its source, while a different score makes the two
// unequal. Texts are joined with a carriage return and line feed between them.
TEST(Opinions, EqualityIgnoresDeletedAndTextJoins)
{
    TTelvoOpinionListContainer opinions;
    AddOpinion(*opinions.Editable(), esYes, QStringLiteral("a"), 45000.5);
    AddOpinion(*opinions.Editable(), esNo, QStringLiteral("b"));
    EXPECT_EQ(opinions.Locked()->Text(), QStringLiteral("a\r\nb"));
    TTelvoOpinionContainer copy;
    copy.Editable()->Copy(*opinions.Locked()->getOpinionReadOnly(0));
    copy.Editable()->setDeleted(true);
    EXPECT_TRUE(copy.Locked()->EqualTo(*opinions.Locked()->getOpinionReadOnly(0)));
    // The search compares contents, not addresses: the copy is another object with another deleted
    // flag, yet it is found at index 0.
    EXPECT_EQ(opinions.Locked()->IndexOf(copy.Locked()), 0);
    copy.Editable()->setExpertScore(esProbable);
    EXPECT_FALSE(copy.Locked()->EqualTo(*opinions.Locked()->getOpinionReadOnly(0)));
}

// Fields without a value are left out of the XML, so a new opinion writes just its deleted flag.
// The second opinion shows the full form: day 45000 is 15 March 2023 and the quarter day gives
// 06:00.
TEST(Opinions, NewOpinionWritesOnlyDeletedAndReadsBack)
{
    TTelvoOpinionListContainer opinions;
    auto fresh = std::make_unique<TTelvoOpinionContainer>();
    opinions.Editable()->Add(fresh);
    AddOpinion(*opinions.Editable(), es5050, QStringLiteral("Peaks\r\ndrop at work"), 45000.25);
    opinions.Editable()->getOpinion(1)->Editable()->setUserName(QStringLiteral("expert"));
    pugi::xml_document document;
    opinions.Locked()->AddNodes(document.append_child("demographic"));
    EXPECT_EQ(
        XMLDocumentToBytes(document, false).toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><demographic><opinions><opinion><deleted>false</deleted>"
        "</opinion><opinion><date>2023-03-15T06:00:00.000Z</date><username>expert</username>"
        "<score>50 Percent chance of occupational asthma</score><opinion>Peaks\r\ndrop at work</opinion>"
        "<deleted>false</deleted></opinion></opinions></demographic>");
    TTelvoOpinionListContainer copy;
    copy.Editable()->ReadFromXML(document.first_child().child("opinions"), RaisingSink());
    EXPECT_TRUE(copy.Locked()->Equal(*opinions.Locked()));
    // No score element was written for the first opinion, and its absence reads back as esNone.
    EXPECT_EQ(copy.Locked()->getOpinionReadOnly(0)->ExpertScore(), esNone);
}

// The score is stored as a phrase. It is matched without regard to letter case, a second wording
// for esNo is accepted, and an unknown phrase gives esNone without raising.
TEST(Opinions, ScoreTextsReadInAnyCaseAndEarlierForms)
{
    struct Case
    {
        const char *text;
        TExpertScore score;
    };
    const Case cases[] = {
        {"probable occupational asthma", esProbable},
        {"Occupational asthma unlikely", esNo},
        {"Something else", esNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document document;
        XMLDocumentFromBytes(document, QByteArray("<opinion><score>") + c.text + "</score></opinion>");
        TTelvoOpinionContainer opinion;
        opinion.Editable()->ReadFromXML(document.first_child());
        EXPECT_EQ(opinion.Locked()->ExpertScore(), c.score);
    }
}

// Element names are compared with their case, so "Opinion" is reported to the sink. The deleted
// flag of true, which differs from that of a new opinion, shows that the contents were read as
// well.
TEST(Opinions, WronglyNamedChildIsReportedAndReadAllTheSame)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         QByteArray("<opinions><Opinion><deleted>true</deleted></Opinion></opinions>"));
    TTelvoOpinionListContainer opinions;
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    opinions.Editable()->ReadFromXML(document.first_child(), sink);
    ASSERT_EQ(sink.UserMessages().size(), 1);
    EXPECT_EQ(
        sink.UserMessages()[0].MessageText(),
        QStringLiteral("Invalid XML: TTelvoOpinionList.ReadFromXML: Invalid node, expecting \"opinion\", "
                       "actual: Opinion"));
    ASSERT_EQ(opinions.Count(), 1);
    EXPECT_TRUE(opinions.Locked()->getOpinionReadOnly(0)->Deleted());
}

// Writes one real block and two with scores that can't be used, then reads all three in a row from
// the same file.
TEST(Opinions, DayFileBlockRoundTripAndBadScores)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("record.dif"));
    TTelvoOpinionListContainer opinions;
    AddOpinion(*opinions.Editable(), es5050, QStringLiteral(" Peaks drop \r\n at work"),
               EncodeDateTime(2003, 2, 1, 8, 30, 0, 0));
    TTextFile out;
    OpenTextForWrite(out, name);
    opinions.Locked()->getOpinionReadOnly(0)->SaveToDIF(out);
    WriteText(out, QStringLiteral("OPINIONREC:\r\nEXPERTSCORE:9\r\nENDOPINIONREC:\r\n"));
    WriteText(out, QStringLiteral("OPINIONREC:\r\nEXPERTSCORE:x\r\nENDOPINIONREC:\r\n"));
    // The file is opened again by name below, so it has to be closed first for the whole text to
    // be there.
    out.Close();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("OPINIONREC:\r\nDELETED:No\r\nUSERNAME:\r\nEXPERTSCORE:5\r\n"
                                          "DATE:01\\02\\2003 08:30:00\r\nOPINION: Peaks drop \r\n at work\r\n"
                                          "ENDOPINION:\r\nENDOPINIONREC:\r\n"));

    TTextFile in;
    OpenTextForRead(in, name);
    std::vector<TExpertScore> scores;
    QStringList texts;
    while (!in.Eof()) {
        // Takes the OPINIONREC: line, as ReadFromDIF starts after it. Each block must be read up
        // to its own end line, or the loop would not come out at three scores.
        ReadNextLine(in);
        TTelvoOpinionContainer read;
        // Starts from a score that none of the blocks holds, so the esNone expected for 9 and x
        // must come from the reading and not from a new object.
        read.Editable()->setExpertScore(esYes);
        read.Editable()->ReadFromDIF(in);
        scores.push_back(read.Locked()->ExpertScore());
        texts.append(read.Locked()->Opinion());
        if (scores.size() == 1) {
            EXPECT_EQ(read.Locked()->DT(), EncodeDateTime(2003, 2, 1, 8, 30, 0, 0));
        }
    }
    EXPECT_EQ(scores, (std::vector<TExpertScore>{es5050, esNone, esNone}));
    // The blanks around each line were written to the file as they stood, but reading trims every
    // line: " Peaks drop " comes back as "Peaks drop".
    EXPECT_EQ(texts.first(), QStringLiteral("Peaks drop\r\nat work"));
}
