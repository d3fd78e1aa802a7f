// The audit centre report window against the stand-in: the period's ids go to the server, and a failed
// request shows that no audit details are available.

#include "document/jarnreportengine_pages.h"
#include "foundation/ui/dateedit.h"
#include "openrecordstesting.h"
#include "server/ui/ufzozovareportuser.h"
#include "support_gui/lookfolder.h"
#include "support_ui/typeddate.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QString FirstPageText(const TfZozovaReportUser &window)
{
    QStringList texts;
    if (const TJarnReportScreenPage *page = window.Report().FirstPage())
        for (const TJarnReportPageSegment &segment : page->Content().Segments())
            for (const TJarnReportPageText &text : segment.Texts)
                texts << text.Text;
    return texts.join(QLatin1Char(' '));
}

class TZozovaReportUserWindowTest : public TOpenRecordsTest
{
};

} // namespace

TEST_F(TZozovaReportUserWindowTest, SendsOnlyThePeriodsIdsAndShowsTheServersFigures)
{
    TfZozovaReportUser window;
    EXPECT_EQ(window.StartDate()->date().month(), 1);
    EXPECT_EQ(window.StartDate()->date().year() + 1, window.EndDate()->date().year());
    window.StartDate()->setDate(QDate(2024, 1, 1));
    window.EndDate()->setDate(QDate(2025, 1, 1));
    window.UpdateButton()->click();

    const QList<QJsonObject> sent = Server.Requests(QStringLiteral("getAuditData"));
    ASSERT_EQ(sent.size(), 2) << "one at opening, one on Update";
    const QJsonObject parameters = sent.last()[QStringLiteral("parameters")].toObject();
    EXPECT_EQ(parameters.keys(), (QStringList{"internetpatientids", "internetrecordids"}));
    EXPECT_EQ(parameters["internetrecordids"].toArray(), (QJsonArray{1320, 1321}));
    EXPECT_EQ(parameters["internetpatientids"].toArray(), QJsonArray{906});
    const QString page = FirstPageText(window);
    EXPECT_TRUE(page.contains("Number of Records 2")) << page.toStdString();
    EXPECT_TRUE(page.contains("2.00 from 1 patients")) << page.toStdString();
    EXPECT_TRUE(page.contains("Records 2 of 2 (100%)")) << page.toStdString();
    window.resize(900, 600);
    window.grab().save(LookFolder() + QStringLiteral("zozova-centre-window.png"));

    Server.Command(QStringLiteral("getAuditData resultfalse \"The audit is resting\""));
    AnswerNextMessage();
    window.UpdateButton()->click();
    EXPECT_EQ(FirstPageText(window), QStringLiteral("No audit details available at the moment."));
    EXPECT_EQ(Shown.size(), 1);
}

// A date typed into either box is taken by Update, by Enter in the box and by Update's shortcut, which leaves
// the focus in the box; text that is no date updates nothing, says why under its box and puts the focus back
// in it.
TEST_F(TZozovaReportUserWindowTest, ATypedDateIsTakenOrTheWindowSaysWhyNot)
{
    const struct
    {
        bool End; // typed as the end rather than the start
        const char *Typed;
        const char *Finish; // "click", "enter" or "shortcut" (a click that takes no focus)
        QDate Date;         // the date the report is for; none when the window refuses
        const char *Why;    // what the window says when it refuses
    } cases[] = {
        {false, "14/03/2024", "click", QDate(2024, 3, 14), ""},
        {true, "20/3/2025", "enter", QDate(2025, 3, 20), ""},
        {false, "6.3.24", "shortcut", QDate(2024, 3, 6), ""},
        {true, "31/2/2025", "click", QDate(),
         "\"31/2/2025\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {false, "14/3/", "enter", QDate(), "\"14/3/\" is not a date."},
        {true, "1/1/1800", "shortcut", QDate(), "\"1/1/1800\" is before 1900."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        TfZozovaReportUser window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const qsizetype sentBefore = Server.Requests(QStringLiteral("getAuditData")).size();
        TDateEdit *box = c.End ? window.EndDate() : window.StartDate();
        QLabel *why = c.End ? window.EndDateNotADate() : window.StartDateNotADate();
        EXPECT_FALSE(why->isVisible()) << "nothing said before anything is typed";
        TypeDate(box, c.Typed);
        FinishTypedDate(box, c.Finish, window.UpdateButton());
        const qsizetype sent = Server.Requests(QStringLiteral("getAuditData")).size() - sentBefore;
        if (c.Date.isValid()) {
            EXPECT_EQ(sent, 1);
            EXPECT_EQ(c.End ? window.ReportData().EndDateExclusive : window.ReportData().StartDateInclusive,
                      EncodeDate(c.Date.year(), c.Date.month(), c.Date.day()));
            continue;
        }
        EXPECT_EQ(sent, 0) << "nothing is asked for the date given back";
        EXPECT_TRUE(why->isVisible());
        EXPECT_TRUE(why->text().startsWith(QString::fromUtf8(c.Why))) << why->text().toStdString();
        EXPECT_TRUE(box->hasFocus()) << "back to the date to correct it";
    }
}
