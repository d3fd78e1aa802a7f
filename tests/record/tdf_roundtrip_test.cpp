// The older record format gives back what it was given: every pair of tests/data/tdf saved and read
// again keeps its readings, comments, opinions and identity; dates before 30/12/1899 keep their time;
// and a text that the files could not give back stops the save before anything is written.

#include "record/tdf.h"

#include "recordtesthelpers.h"
#include "tdftesting.h"

#include <QDir>

namespace {

QString When(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

// What a clinician would miss: the identity, each timeline item with its values and comment, and every
// comment and opinion, deleted ones included.
QStringList Content(const TSpirometryRecordReadOnly &record)
{
    const TDemographicReadOnly &header = *record.DemographicReadOnly();
    QStringList lines = {
        QStringList({header.ID(), header.FirstName(), header.MiddleNames(), header.FamilyName(),
                     When(header.DOB()), QString::number(header.DOBEntered())})
            .join(QLatin1Char('|'))};
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        QStringList line = {When(item.DateTime()), QString::number(item.ItemType())};
        if (item.ItemType() == oeReading) {
            const TSpirometryReadingReadOnly &reading = *timeline.getReadingReadOnly(i);
            for (TDFReadingType type : AllReadingTypes)
                line << QString::number(reading.getValue(type));
            line << QString::number(reading.Status()) << reading.UserName() << reading.Comment();
        }
        lines << line.join(QLatin1Char('|'));
    }
    const TTelvoCommentListReadOnly &comments = *record.AllComments();
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly &c = *comments.getCommentReadOnly(i);
        lines << QStringList({When(c.StartDate()), When(c.EndDate()), c.UserName(), c.Comment(),
                              QString::number(c.Deleted()), QString::number(c.ExcludeReadings())})
                     .join(QLatin1Char('|'));
    }
    const TTelvoOpinionListReadOnly &opinions = *record.AllOpinions();
    for (int i = 0; i < opinions.Count(); ++i) {
        const TTelvoOpinionReadOnly &o = *opinions.getOpinionReadOnly(i);
        lines << QStringList({When(o.DT()), o.UserName(), o.Opinion(), QString::number(o.ExpertScore()),
                              QString::number(o.Deleted())})
                     .join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

// Every pair of the fixtures saved and read back holds what its first reading gave.
TEST_F(TDFTest, EveryPairKeepsItsContentThroughASave)
{
    const QStringList pairs =
        QDir(TDFData(QString())).entryList({QStringLiteral("*.tdf")}, QDir::Files, QDir::Name);
    ASSERT_GE(pairs.size(), 10);
    for (const QString &pair : pairs) {
        SCOPED_TRACE(pair.toStdString());
        const QString name = QFileInfo(pair).completeBaseName();
        CopyData(pair, name + QStringLiteral(".tdf"));
        if (QFileInfo::exists(TDFData(name + QStringLiteral(".dif"))))
            CopyData(name + QStringLiteral(".dif"), name + QStringLiteral(".dif"));
        const auto record = Read(Path(name + QStringLiteral(".tdf")));
        const QStringList read = Content(*record->Locked());
        ASSERT_EQ(RaisedMessage([&] { record->Saveable()->SaveToTDFNoOverwriteCheck(); }),
                  QStringLiteral("(nothing raised)"));
        Sink.Messages.clear();
        const auto reread = Read(Path(name + QStringLiteral(".tdf")));
        EXPECT_EQ(Sink.Messages, QStringList());
        EXPECT_EQ(Content(*reread->Locked()), read);
    }
}

// A day file's "STARTDATE:01\02\1899 07:00:00" is 07:00 on that day, and stays so through any number of
// saves, where it used to move on by a day and ten hours at each.
TEST_F(TDFTest, DatesBeforeTheEpochKeepTheirTime)
{
    CopyData(QStringLiteral("before_1900.tdf"), QStringLiteral("old.tdf"));
    CopyData(QStringLiteral("before_1900.dif"), QStringLiteral("old.dif"));
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        const auto record = Read(Path(QStringLiteral("old.tdf")));
        EXPECT_EQ(Sink.Messages, QStringList());
        const TSpirometryRecordReadOnly &r = *record->Locked();
        ASSERT_EQ(r.AllComments()->Count(), 1);
        EXPECT_EQ(r.AllComments()->getCommentReadOnly(0)->StartDate(),
                  EncodeDateTime(1899, 2, 1, 7, 0, 0, 0));
        EXPECT_EQ(r.AllComments()->getCommentReadOnly(0)->EndDate(),
                  EncodeDateTime(1899, 12, 29, 18, 30, 0, 0));
        ASSERT_EQ(r.AllOpinions()->Count(), 1);
        EXPECT_EQ(r.AllOpinions()->getOpinionReadOnly(0)->DT(), EncodeDateTime(1899, 12, 30, 9, 15, 0, 0));
        EXPECT_EQ(r.Demographic()->DOB(), EncodeDate(1899, 2, 1));
        record->Saveable()->SaveToTDFNoOverwriteCheck();
    }
}

// A date of birth entered as the unknown date (01/01/3000) stays entered through the XML form.
TEST_F(TDFTest, AnUnknownDateOfBirthEnteredStaysEntered)
{
    CopyData(QStringLiteral("dob_unknown_entered.tdf"), QStringLiteral("ann.tdf"));
    CopyData(QStringLiteral("dob_unknown_entered.dif"), QStringLiteral("ann.dif"));
    const auto record = Read(Path(QStringLiteral("ann.tdf")));
    ASSERT_TRUE(record->Locked()->Demographic()->DOBEntered());
    record->Editable()->setFilename(Path(QStringLiteral("ann.txf")));
    record->Saveable()->SaveToXMLNoOverwriteCheck();

    TSpirometryRecordContainer reread;
    reread.Editable()->setFilename(Path(QStringLiteral("ann.txf")));
    reread.Editable()->ReadFromTXF(Sink);
    EXPECT_EQ(Sink.Messages, QStringList());
    EXPECT_TRUE(reread.Locked()->Demographic()->DOBEntered());
    EXPECT_EQ(reread.Locked()->Demographic()->DOB(), UnknownDate);
}

// A line break in a text of one line, or a line of a longer text that holds its section's end, would
// come back as something else (a name cut short, a comment's text gone, a forged comment): the save
// stops before anything is written, naming the item and the field, and the old pair stays.
TEST_F(TDFTest, TextsTheFilesCannotGiveBackStopTheSave)
{
    const struct
    {
        const char *fixture;
        QString message;
    } cases[] = {
        {"save_refused_comment_user_name.txf",
         QStringLiteral("The user name of the comment from 01/02/2003 00:00 to 02/02/2003 00:00 holds a line "
                        "break, which an old format Telvo file cannot hold there. Nothing has been saved.")},
        {"save_refused_first_name.txf",
         QStringLiteral(
             "The first name holds a line break, which an old format Telvo file cannot hold there. "
             "Nothing has been saved.")},
        {"save_refused_comment_text.txf",
         QStringLiteral(
             "The text of the comment from 01/02/2003 00:00 to 02/02/2003 00:00 has a line holding "
             "\"ENDCOMMENT:\", which an old format Telvo file takes for the end of the text. "
             "Nothing has been saved.")},
        {"save_refused_opinion_text.txf",
         QStringLiteral(
             "The text of the opinion of 03/02/2003 09:15 has a line holding \"ENDOPINION:\", which "
             "an old format Telvo file takes for the end of the text. Nothing has been saved.")},
        {"save_refused_reading_comment.txf",
         QStringLiteral("The text of the comment on the reading of 01/02/2003 07:00 has a line holding "
                        "\":ENDCOMMENTS:\", which an old format Telvo file takes for the end of the text. "
                        "Nothing has been saved.")},
    };
    CopyData(QStringLiteral("small.tdf"), QStringLiteral("ann.tdf"));
    CopyData(QStringLiteral("small.dif"), QStringLiteral("ann.dif"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(TDFData(QLatin1String(c.fixture)));
        record.Editable()->ReadFromTXF(Sink);
        EXPECT_EQ(Sink.Messages, QStringList());
        record.Editable()->setFilename(Path(QStringLiteral("ann.tdf")));
        EXPECT_EQ(RaisedMessage([&] { record.Saveable()->SaveToTDFNoOverwriteCheck(); }), c.message);
        EXPECT_EQ(RaisedMessage([&] { record.Saveable()->SaveToDIF(); }), c.message);
        EXPECT_EQ(FileBytes(Path(QStringLiteral("ann.tdf"))),
                  FileBytes(TDFData(QStringLiteral("small.tdf"))));
        EXPECT_EQ(FileBytes(Path(QStringLiteral("ann.dif"))),
                  FileBytes(TDFData(QStringLiteral("small.dif"))));
    }
}
