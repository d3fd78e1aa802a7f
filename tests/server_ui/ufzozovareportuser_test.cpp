// The audit centre report window against the stand-in: the period's ids go to the server, and a failed
// request shows that no audit details are available.

#include "document/jarnreportengine_pages.h"
#include "openrecordstesting.h"
#include "server/ui/ufzozovareportuser.h"
#include "support_gui/lookfolder.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QPushButton>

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
