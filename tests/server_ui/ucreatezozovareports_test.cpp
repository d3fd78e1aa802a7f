// The audit reports laid out with fixed text metrics and replayed onto the recording device, and printed
// to PDF and read back.

#include "document/jarnreportengine_pages.h"
#include "document/printtarget.h"
#include "document/reportpainting.h"
#include "foundation/dates.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/uobjects_agents.h"
#include "server/ucreatezozovapatientreport.h"
#include "server/ucreatezozovauserreport.h"
#include "server/ui/ufzozovareportpatient.h"
#include "server/upatientchangenotifier.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/eventdeadline.h"
#include "support/recordingsink.h"
#include "support/settingsfolder.h"
#include "support_gui/fixedtextmeasurer.h"
#include "support_gui/lookfolder.h"
#include "support_gui/pdftext.h"
#include "support_gui/recordingpaintdevice.h"
#include "support_ui/windowtesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// ShadedBehind, ShadedBetween and the border test compare fills with exactly this colour, so if
// the reports shade in another tone they find no shading at all. The centre report's hint text is
// expected in it too.
const QColor SchemeBlue(136, 187, 255);

// The first screen page replayed onto a recording device of its size.
std::unique_ptr<TRecordingPaintDevice> Replayed(TJarnReportScreenPage *page)
{
    // A gtest ASSERT needs a void function, so a missing page is recorded as a failure here and
    // the caller goes on with an empty device.
    EXPECT_NE(page, nullptr);
    if (!page)
        return std::make_unique<TRecordingPaintDevice>();
    // The device and the target rectangle both take the page's own size, so the distances checked
    // in the tests are in the page's units.
    const QSize size(page->getMetafileWidth(), page->getMetafileHeight());
    auto device = std::make_unique<TRecordingPaintDevice>(size);
    // The painter is destroyed after the return value has taken over the device. The device stays
    // at its place on the heap, so the painter's pointer to it holds until then.
    QPainter painter(device.get());
    ReplayPage(painter, page->Content(), QRectF(QPointF(0, 0), QSizeF(size)));
    return device;
}

// Keeps the order of device.Texts, on which the tests rely when they compare positions, such as a
// section's index with that of the section before it.
QStringList Texts(const TRecordingPaintDevice &device)
{
    QStringList texts;
    for (const TRecordingPaintDevice::TText &text : device.Texts)
        texts << text.Text;
    return texts;
}

// Whether a shaded rectangle lies behind the text.
bool ShadedBehind(const TRecordingPaintDevice &device, const TRecordingPaintDevice::TText &text)
{
    // One point just inside the text's top left corner decides; how far the rectangle reaches
    // under the rest of the text is not looked at. The brush style is checked as well as the
    // colour because a QBrush without a fill still carries a colour.
    const QPointF inside = text.TopLeft + QPointF(2, 2);
    for (const TRecordingPaintDevice::TRect &rect : device.Rects)
        if (rect.Brush.style() != Qt::NoBrush && rect.Brush.color() == SchemeBlue &&
            rect.Rect.contains(inside))
            return true;
    return false;
}

// The shaded rectangles whose top lies between the two texts.
int ShadedBetween(const TRecordingPaintDevice &device, const QString &from, const QString &to)
{
    // A missing text gives -1, so it can't be mistaken for a stretch without shading, which gives
    // 0. A rectangle level with the first text counts, and one level with the second does not.
    const TRecordingPaintDevice::TText *top = device.findText(from);
    const TRecordingPaintDevice::TText *bottom = device.findText(to);
    if (!top || !bottom)
        return -1;
    int count = 0;
    for (const TRecordingPaintDevice::TRect &rect : device.Rects)
        if (rect.Brush.style() != Qt::NoBrush && rect.Brush.color() == SchemeBlue &&
            rect.Rect.top() >= top->TopLeft.y() && rect.Rect.top() < bottom->TopLeft.y())
            ++count;
    return count;
}

// The texts drawn on the text's line (shaded cells start a little higher) to its right, left to right.
QList<const TRecordingPaintDevice::TText *> RowAfter(const TRecordingPaintDevice &device,
                                                     const QString &label)
{
    QList<const TRecordingPaintDevice::TText *> row;
    const TRecordingPaintDevice::TText *first = device.findText(label);
    if (!first)
        return row;
    // Tops less than 10 apart count as one line. The strict comparison to the right leaves out the
    // label itself. The pointers lead into device.Texts, so the row is good only while the device
    // lives and its texts are unchanged.
    for (const TRecordingPaintDevice::TText &text : device.Texts)
        if (qAbs(text.TopLeft.y() - first->TopLeft.y()) < 10 && text.TopLeft.x() > first->TopLeft.x())
            row << &text;
    std::sort(row.begin(), row.end(), [](auto *a, auto *b) { return a->TopLeft.x() < b->TopLeft.x(); });
    return row;
}

void AddAgent(TAnonymousPatientDetails &details, const QString &name, T3S ige, TelvoChallengeResult challenge)
{
    auto agent = std::make_unique<TTelvoAgentContainer>();
    agent->Editable()->setAgent(name);
    agent->Editable()->setIgEResult(ige);
    agent->Editable()->setChallengeResult(challenge);
    details.Agents()->Add(agent);
}

// Person and Details are the report's input and are handed over anew by each Draw, so a test
// changes them and draws again to see the effect.
class TZozovaPatientReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Person.FamilyName = QStringLiteral("Fitzwilliam");
        Person.FirstName = QStringLiteral("Annabel");
        Person.PatientId = QStringLiteral("QX7731");
        Person.DOB = 2.0; // 01/01/1900: the earliest date, so none was given
        Person.Sex = QStringLiteral("Unknown");
        Person.Race.clear();
        Person.PatientHeight = 1.72F;
        Person.auditworkplace = QStringLiteral("Acme Ltd");
        TAnonymousPatientDetails &details = *Details.Editable();
        // Questions not answered here, such as FEV1 and atopy, keep their defaults; the timeline
        // test needs them to show up as unanswered.
        details.setOAMoreLikelyThanNot(t4sYes);
        details.setOccupationHistory(atAfterVisit3);
        details.setSmoking(SmkNever);
        details.Jobs()->Add(QStringLiteral("Baker"));
        AddAgent(details, QStringLiteral("Flour"), tsYes, ocrLate);
        AddAgent(details, QStringLiteral("Amylase"), tsNotSure, ocrNotDone);
    }

    // Updates before drawing and expects the sink to stay without messages, so a complaint by the
    // report fails the test even if the page looks right. Each call returns a new device, and
    // pointers from RowAfter or findText into an earlier one end with it.
    std::unique_ptr<TRecordingPaintDevice> Draw(bool valid = true)
    {
        Report.UpdateReport(valid, &Person, Details.Locked());
        Report.Draw();
        EXPECT_TRUE(Sink.Messages.isEmpty()) << Sink.Messages.join(' ').toStdString();
        return Replayed(Report.FirstPage());
    }

    TInternetPersonalDetails Person;
    TAnonymousPatientDetailsContainer Details;
    TRecordingSink Sink;
    TFixedTextMeasurer Measurer;
    // Declared last because it is given Sink and Measurer: members are built in this order and
    // destroyed in reverse, so both outlive the report.
    TZozovaPatientScreenReport Report{96, Sink, &Measurer};
};

} // namespace

TEST_F(TZozovaPatientReportTest, ShowsTheFourSectionsWithAgentRowsFilledToFour)
{
    const auto device = Draw();
    const QStringList texts = Texts(*device);
    const QStringList sections{"Patient Details", "Clinical Data", "Audit", "Workplace / Job Details"};
    // Starting at -1 makes a missing first section fail too, since indexOf then gives -1 and that
    // is not greater.
    qsizetype last = -1;
    for (const QString &section : sections) {
        const qsizetype at = texts.indexOf(section);
        EXPECT_GT(at, last) << section.toStdString();
        last = at;
    }
    EXPECT_TRUE(texts.contains("Telvo Audit Scheme"));
    EXPECT_EQ(device->Images.size(), 1u) << "the logo";
    EXPECT_TRUE(texts.contains("Fitzwilliam, Annabel"));
    EXPECT_TRUE(texts.contains("1.72"));
    const qsizetype flour = texts.indexOf("Flour");
    ASSERT_GE(flour, 0);
    // An agent's row is ten texts, the name and nine ticks, so Amylase follows 10 after Flour. The
    // rows that fill the table up to four draw just as many, which puts "3:" at 20 and "4:" at 30.
    EXPECT_EQ(texts.indexOf("Amylase"), flour + 10);
    EXPECT_EQ(texts.indexOf("3:"), flour + 20);
    EXPECT_EQ(texts.indexOf("4:"), flour + 30);
    EXPECT_FALSE(texts.contains("5:"));
    // Flour: IgE positive, a late reaction to the challenge.
    QStringList flourTicks;
    for (const auto *text : RowAfter(*device, "Flour"))
        flourTicks << text->Text;
    EXPECT_EQ(flourTicks, (QStringList{"[ ]", "[X]", "[ ]", "[ ]", "[ ]", "[ ]", "[ ]", "[X]", "[ ]"}));
    EXPECT_TRUE(ShadedBehind(*device, *device->findText("3:")));
    EXPECT_FALSE(ShadedBehind(*device, *device->findText("Flour")));

    // With no agents the table still has its four numbered rows, now starting with an empty "1:".
    Details.Editable()->Agents()->Clear();
    const QStringList none = Texts(*Draw());
    EXPECT_TRUE(none.contains("1:") && none.contains("4:"));
}

// Shaded cells keep clear of the tables' right borders, whose thin lines they would otherwise blot out in
// print.
TEST_F(TZozovaPatientReportTest, ShadedCellsStopShortOfTheRightBorders)
{
    const auto device = Draw();
    QList<QRectF> borders;
    // A border is drawn as a filled rectangle, so it is told from cells by its shape: black, at
    // most 2 wide and more than 20 high.
    for (const TRecordingPaintDevice::TRect &rect : device->Rects)
        if (rect.Brush.color() == Qt::black && rect.Rect.width() <= 2 && rect.Rect.height() > 20)
            borders << rect.Rect;
    int shaded = 0;
    for (const TRecordingPaintDevice::TRect &rect : device->Rects) {
        if (rect.Brush.style() == Qt::NoBrush || rect.Brush.color() != SchemeBlue)
            continue;
        ++shaded;
        for (const QRectF &border : borders) {
            // Takes the borders to the right of the cell that run past it both above and below,
            // which leaves out those of tables higher or lower on the page. The slack of 1 lets a
            // border that just touches the cell in, so that it fails: with a cell ending at 300, a
            // border at 299 gives -1, while one at 305 passes.
            if (border.left() >= rect.Rect.right() - 1 && border.top() < rect.Rect.top() &&
                border.bottom() > rect.Rect.bottom()) {
                EXPECT_GE(border.left() - rect.Rect.right(), 5)
                    << "shaded cell at " << rect.Rect.x() << "," << rect.Rect.y();
            }
        }
    }
    // Without this the test would pass on a page that has no shading, as the loop would have
    // nothing to check.
    EXPECT_GT(shaded, 20);
}

// Shading marks what is still to be collected: the date of birth at 1 January 1900 and sex "Unknown", but
// not an empty race; an empty ID is shaded.
TEST_F(TZozovaPatientReportTest, ShadesMissingPatientDetails)
{
    auto device = Draw();
    EXPECT_TRUE(ShadedBehind(*device, *device->findText("01/01/1900")));
    EXPECT_TRUE(ShadedBehind(*device, *device->findText("Unknown")));
    EXPECT_FALSE(ShadedBehind(*device, *device->findText("QX7731")));
    EXPECT_EQ(ShadedBetween(*device, "Patient Details", "Clinical Data"), 2) << "DOB and sex only";

    // Now the ID is empty and the date real, as day 30000 is 18 February 1982. The sex is empty
    // instead of "Unknown" and, like the empty race, is not shaded, so the count falls from 2 to
    // 1.
    Person.PatientId.clear();
    Person.Sex.clear();
    Person.DOB = 30000;
    device = Draw();
    EXPECT_FALSE(ShadedBehind(*device, *device->findText(DateToDMY(30000))));
    EXPECT_EQ(ShadedBetween(*device, "Patient Details", "Clinical Data"), 1) << "the empty ID only";

    // Day 0 and day 401769, which is 1 January 3000, both stand for no date. Day 3, one day after
    // the 1 January 1900 of SetUp, is the earliest that this test expects to be taken as a real
    // date.
    for (TDateTime noDate : {0.0, 401769.0})
        EXPECT_TRUE(ZozovaDateMissing(noDate));
    EXPECT_FALSE(ZozovaDateMissing(3.0));
}

// An answered timeline ticks its own column; an unanswered one ticks nothing and shades its first tick,
// and the ticks after it draw in the style then in effect.
TEST_F(TZozovaPatientReportTest, TicksTheTimelinesByVisit)
{
    const auto device = Draw();
    QStringList history;
    for (const auto *text : RowAfter(*device, "Full occupational history taken:"))
        history << text->Text;
    // SetUp answered with atAfterVisit3, which belongs to the last of the four columns.
    EXPECT_EQ(history, (QStringList{"[ ]", "[ ]", "[ ]", "[X]"}));
    EXPECT_FALSE(ShadedBehind(*device, *RowAfter(*device, "Full occupational history taken:").first()));
    const auto fev1 = RowAfter(*device, "FEV1 / FVC completed:");
    ASSERT_EQ(fev1.size(), 4);
    for (const auto *tick : fev1) {
        EXPECT_EQ(tick->Text, "[ ]");
        EXPECT_TRUE(ShadedBehind(*device, *tick));
    }
    // Answered yes: neither the answer's words nor its ticks are shaded; unanswered atopy is.
    const auto oa = RowAfter(*device, "Occupational asthma more likely than not");
    // This row mixes words and ticks: the words of an answer come before its tick, so index 0 is
    // the text of the first answer and index 1 its tick.
    ASSERT_EQ(oa.size(), 4);
    EXPECT_EQ(oa[1]->Text, "[X]");
    EXPECT_FALSE(ShadedBehind(*device, *oa[0]));
    EXPECT_TRUE(ShadedBehind(*device, *RowAfter(*device, "Atopy").first()));
}

TEST_F(TZozovaPatientReportTest, InvalidDetailsSaySo)
{
    // Person and Details are filled and passed as usual, yet the message is the only text on the
    // page: the flag decides, not the data.
    EXPECT_EQ(Texts(*Draw(false)), QStringList{"No patient details available at the moment."});
}

namespace {

TDateTime Day(int year, int month, int day)
{
    TDateTime date = 0;
    TryEncodeDate(year, month, day, date);
    return date;
}

// Record entries of a patient-details file: patient, record, start and workplace.
struct TEntry
{
    // Lists such as {40, 401, in, "bakery"} fill these fields by position, so changing their order
    // would change the meaning of every entry below.
    int32_t Patient;
    int32_t Record;
    TDateTime Start;
    const char *Workplace;
};

// Keeps the entries in the order given, so a test can hand over patients and dates unsorted. Each
// entry is moved into the list, which then owns it.
std::unique_ptr<TInternetPersonalDetailsList> RecordList(std::initializer_list<TEntry> entries)
{
    auto list = std::make_unique<TInternetPersonalDetailsList>();
    for (const TEntry &entry : entries) {
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->InternetPatientId = entry.Patient;
        details->InternetRecordId = entry.Record;
        details->StartDate = entry.Start;
        details->workplace = QString::fromUtf8(entry.Workplace);
        list->Add(std::move(details));
    }
    return list;
}

class TZozovaUserReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entries are out of patient order and spell workplaces with different case and outer
        // spaces on purpose. Of the eleven records two fall outside the period: 301, from 2024,
        // and 403, which starts exactly on the exclusive end date.
        const TDateTime in = Day(2025, 3, 1);
        // Patient 30's first record lies before the period; patient 40, the last, has three records.
        Records = RecordList({
            {40, 401, in, "bakery"},
            {10, 101, in, " Acme Ltd "},
            {20, 201, in + 5, "ACME LTD"},
            {10, 102, in + 40, "Acme Ltd"},
            {30, 301, Day(2024, 6, 1), "Bakery"},
            {30, 302, in, "Bakery "},
            {20, 202, in + 9, "Unknown"},
            {40, 402, in + 60, "UNKNOWN"},
            {10, 103, in + 80, "acme ltd"},
            {40, 403, Day(2026, 1, 1), "Solo Works"},
            {20, 203, in + 90, "Solo Works"},
        });
        Data.Valid = true;
        Data.StartDateInclusive = Start;
        Data.EndDateExclusive = End;
        Data.PatientDetails = &Patients;
        // Data holds plain pointers to the fixture's Records, Patients and Audit, so these must
        // stay in place while the report reads them. The two ID lists below are worked out once,
        // and a test that wants another period has to assign them again.
        Data.RecordDetails = Records.get();
        Data.InternetRecordIds = ZozovaRecordIds(*Records, Start, End);
        Data.InternetPatientIds = ZozovaNewPatientIds(*Records, Start, End);
        Data.PersonalDetailsFile = QStringLiteral("/data/patients.tpd");
        // The figures cover the ways a value can show: 3 of 4 is 75%, 1 of 3 is rounded to 33%,
        // and the average 47 / 3 = 15.67 shows as 15.7. The zero denominator, the "x" and the
        // element without numbers have no value to show. The category without data and the unknown
        // element must leave no trace on the page.
        Audit.load_string(R"(<auditdata>
            <category name="Record Details"><datas>
              <data title="Records with Audit" datatype="count" numerator="3" denominator="4"
                    hint="Records whose patient has audit details"/>
              <data title="Days per Record" datatype="average" numerator="47" denominator="3"/>
              <data title="Unanswered" datatype="count" numerator="0" denominator="0"/>
              <data title="Garbled" datatype="count" numerator="x" denominator="4"/>
              <data title="Bare"/>
            </datas></category>
            <category name="Guidelines"><hints><hint>By the second visit</hint></hints>
              <datas><data title="Serial PEFs by Visit 2" datatype="count" numerator="1" denominator="3"
                           hint="Aim for all"/></datas></category>
            <category name="Empty"/>
            <scheme name="Unknown Scheme"><datas><data title="Never shown"/></datas></scheme>
          </auditdata>)");
        Data.AuditData = &Audit;
    }

    // Data is passed again on each call, so a test may change a field, such as Valid or the
    // patient IDs, and draw once more.
    std::unique_ptr<TRecordingPaintDevice> Draw()
    {
        Report.UpdateReport(Data);
        Report.Draw();
        EXPECT_TRUE(Sink.Messages.isEmpty()) << Sink.Messages.join(' ').toStdString();
        return Replayed(Report.FirstPage());
    }

    const TDateTime Start = Day(2025, 1, 1);
    const TDateTime End = Day(2026, 1, 1);
    TInternetPersonalDetailsList Patients;
    std::unique_ptr<TInternetPersonalDetailsList> Records;
    pugi::xml_document Audit;
    TZozovaUserReportData Data;
    TRecordingSink Sink;
    TFixedTextMeasurer Measurer;
    TZozovaUserScreenReport Report{96, Sink, &Measurer};
};

// One space between neighbouring texts lets a label and the value drawn right after it be checked
// as one phrase, such as "Number of Records 9".
QString Joined(const TRecordingPaintDevice &device)
{
    return Texts(device).join(QLatin1Char(' '));
}

} // namespace

// Periods run from the start up to the end, not including it; a patient is new by its earliest record,
// and the last patient of the sorted list counts like every other.
TEST_F(TZozovaUserReportTest, CountsRecordsAndNewPatientsOfThePeriod)
{
    // Record IDs keep the order of the list, while patient IDs come out ascending, although
    // patient 40 is first in the list. Patient 30 has record 302 in the period but is not new,
    // because 301 is earlier.
    EXPECT_EQ(Data.InternetRecordIds, (QList<int32_t>{401, 101, 201, 102, 302, 202, 402, 103, 203}));
    EXPECT_EQ(Data.InternetPatientIds, (QList<int32_t>{10, 20, 40}));
    const QString page = Joined(*Draw());
    EXPECT_TRUE(page.contains("Telvo Audit Report for 01/01/2025 to 01/01/2026")) << page.toStdString();
    EXPECT_TRUE(page.contains("Number of Records 9"));
    // The average checked next is not limited to the period. Patient 40 reaches three records only
    // with 403, which starts on the end date; counting just the records inside would give (3 + 3 +
    // 2) / 3 = 2.67.
    EXPECT_TRUE(page.contains("Number of New Patients 3"));
    // Every record of each new patient: 3, 3 and 3.
    EXPECT_TRUE(page.contains("3.00 from 3 patients")) << page.toStdString();
    EXPECT_TRUE(page.contains("(/data/patients.tpd)"));

    // A period without any records has no new patients, and the average must then show as 0.00
    // instead of dividing by zero.
    Data.InternetPatientIds = ZozovaNewPatientIds(*Records, Day(2027, 1, 1), Day(2028, 1, 1));
    EXPECT_TRUE(Data.InternetPatientIds.isEmpty());
    EXPECT_TRUE(Joined(*Draw()).contains("0.00 from 0 patients"));
}

TEST_F(TZozovaUserReportTest, ListsWorkplacesThatSeveralPatientsShare)
{
    // Patients are counted, not records: Acme Ltd has four records in the period but two patients,
    // 10 and 20. Case and outer spaces make no difference. Solo Works keeps one patient and drops
    // out, and "Unknown" is left out although patients 20 and 40 both have it.
    const QList<TZozovaWorkplaceCount> common = ZozovaCommonWorkplaces(*Records, Start, End);
    QStringList shown;
    for (const TZozovaWorkplaceCount &count : common)
        shown << count.Workplace + QLatin1Char('=') + QString::number(count.Patients);
    // Solo Works of patient 40 lies after the period; equal counts keep the order first met.
    EXPECT_EQ(shown, (QStringList{"Acme Ltd=2", "Bakery=2"}));

    // Here the counts differ, so the larger comes first: Mill with 3 stands before Bakery with 2,
    // although Bakery is met first.
    const auto moreBakeries = RecordList({{1, 1, Start, "Bakery"},
                                          {2, 2, Start, "Mill"},
                                          {3, 3, Start, "mill"},
                                          {4, 4, Start, "BAKERY"},
                                          {5, 5, Start, "Mill "}});
    shown.clear();
    for (const TZozovaWorkplaceCount &count : ZozovaCommonWorkplaces(*moreBakeries, Start, End))
        shown << count.Workplace + QLatin1Char('=') + QString::number(count.Patients);
    EXPECT_EQ(shown, (QStringList{"Mill=3", "Bakery=2"}));

    const QString page = Joined(*Draw());
    EXPECT_TRUE(page.contains("Common Workplaces")) << page.toStdString();
    EXPECT_TRUE(page.contains("Acme Ltd 2")) << page.toStdString();
    EXPECT_FALSE(page.contains("Unknown"));
}

// The server's figures: counts with their percentage, averages, and "No data entered" for a zero
// denominator, a non-number or missing numbers; categories get tables of their own, with their hints,
// and elements this program does not know are left out.
TEST_F(TZozovaUserReportTest, ShowsTheServersFiguresByCategory)
{
    const auto device = Draw();
    const QString page = Joined(*device);
    for (const char *expected : {"Records with Audit 3 of 4 (75%)", "Records whose patient has audit details",
                                 "Days per Record 15.7", "Unanswered No data entered",
                                 "Garbled No data entered", "Bare No data entered", "Guidelines",
                                 "By the second visit", "Serial PEFs by Visit 2 1 of 3 (33%)", "Aim for all"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains("Never shown"));
    EXPECT_FALSE(page.contains("Unknown Scheme"));
    EXPECT_FALSE(page.contains("Empty"));
    const QStringList texts = Texts(*device);
    // The workplaces table, worked out from the records, stands ahead of the server's Guidelines
    // table.
    EXPECT_LT(texts.indexOf("Common Workplaces"), texts.indexOf("Guidelines"));
    EXPECT_TRUE(device->findText("Aim for all")->Font.italic());
    EXPECT_EQ(device->findText("Aim for all")->Color, SchemeBlue);

    // The flag outweighs the data here as well: everything else is still filled in, yet the
    // message is the only text.
    Data.Valid = false;
    EXPECT_EQ(Texts(*Draw()), QStringList{"No audit details available at the moment."});
}

namespace {

// The page as people see it, for the look folder.
void SaveLook(TJarnReportScreenPage *page, const QString &name)
{
    if (!page)
        return;
    // A new QImage holds undefined pixels, so it is filled with white before the page is painted
    // over it.
    QImage image(page->getMetafileWidth(), page->getMetafileHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayPage(painter, page->Content(), QRectF(QPointF(0, 0), QSizeF(image.size())));
    // Ends painting explicitly, because the painter would otherwise still be active on the image
    // while it is saved.
    painter.end();
    image.save(LookFolder() + name);
}

// Prints the report's document on A4 to a PDF and reads the text back; the pages go to the look folder.
template <class TPrinterReport, class TUpdate> QString PrintedText(const QString &name, TUpdate update)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(name + QStringLiteral(".pdf"));
    {
        // The inner block matters: QPdfWriter completes the file when it is destroyed, so both
        // readers below must come after the closing brace. The target and the report are declared
        // after the writer they draw on and so go before it.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        // The writer itself has no margins; the 15 mm on each side are given to DrawDocument
        // instead.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        TPrintTarget target(writer);
        TRecordingSink sink;
        TPrinterReport report(target, 96, sink);
        // The caller fills the report first, since DrawDocument lays out what the report holds at
        // that moment and Print then sends the result to the writer.
        update(report);
        report.Drawer()->DrawDocument(*report.Document(), report.Style(),
                                      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        EXPECT_TRUE(report.Drawer()->Print(false, -1, -1, 1, false, false));
        EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(' ').toStdString();
    }
    // Makes pictures for people to look at, so its exit code is not used and the text checks do
    // not depend on it.
    QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "60", "-png", pdf, LookFolder() + name});
    // The form feed between pages keeps a phrase from matching across a page break. The text is
    // read before the temporary folder, and the PDF with it, is removed on return.
    return PdfPageTexts(pdf).join(QLatin1Char('\f'));
}

void ExpectInOrder(const QString &text, const QStringList &parts)
{
    qsizetype last = -1;
    for (const QString &part : parts) {
        // Each search starts after the beginning of the last match, so an earlier occurrence of
        // the same words does not count. A part that is missing fails but leaves the position
        // alone, and the parts after it are still checked.
        const qsizetype at = text.indexOf(part, last + 1);
        EXPECT_GT(at, last) << part.toStdString() << " in\n" << text.toStdString();
        if (at > last)
            last = at;
    }
}

} // namespace

TEST_F(TZozovaPatientReportTest, PrintsTheSectionsInOrder)
{
    // This drawing is only for the saved picture of the screen page. PrintedText makes a printer
    // report of its own, which the lambda fills from the same Person and Details.
    Draw();
    SaveLook(Report.FirstPage(), QStringLiteral("zozova-patient.png"));
    const QString text = PrintedText<TZozovaPatientPrinterReport>(
        QStringLiteral("zozova-patient"), [this](TZozovaPatientPrinterReport &report) {
            report.UpdateReport(true, &Person, Details.Locked());
        });
    ExpectInOrder(text,
                  {"Patient Details", "Fitzwilliam, Annabel", "Clinical Data", "Occupational asthma", "Audit",
                   "Compensation advice given:", "Workplace / Job Details", "Flour", "Amylase", "3:", "4:"});
}

TEST_F(TZozovaUserReportTest, PrintsTheTablesInOrder)
{
    Draw();
    SaveLook(Report.FirstPage(), QStringLiteral("zozova-centre.png"));
    const QString text = PrintedText<TZozovaUserPrinterReport>(
        QStringLiteral("zozova-centre"),
        [this](TZozovaUserPrinterReport &report) { report.UpdateReport(Data); });
    ExpectInOrder(text, {"Telvo Audit Report for 01/01/2025 to 01/01/2026", "Number of Records",
                         "Records with Audit", "Common Workplaces", "Acme Ltd", "Bakery", "Guidelines",
                         "Serial PEFs by Visit 2"});
}

namespace {

// A notifier of the shell's kind, told the patient's details with each announcement (no server).
class TZozovaReportWindowTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        // The window is given no notifier by the test, so this must be plugged in before a test
        // creates one.
        PatientChangeNotifierPoint.Plug(&Notifier);
        Person.InternetPatientId = 31;
        Person.FamilyName = QStringLiteral("Fitzwilliam");
        Person.FirstName = QStringLiteral("Annabel");
        Details.Editable()->setOccupationHistory(atByVisit2);
    }
    void TearDown() override
    {
        // Unplugged first because Notifier is a member and is destroyed after TearDown; the point
        // must not keep its address beyond that.
        PatientChangeNotifierPoint.Plug(nullptr);
        TSettingsFolderTest::TearDown();
    }

    static QStringList Shown(const TfZozovaReportPatient &window)
    {
        return Texts(*Replayed(window.Report().FirstPage()));
    }

    TProgramInformation Store;
    TProgramOptions Options{Store};
    TPatients Patients;
    TFileController Controller{Patients};
    // Options is built on Store, Controller on Patients, and the notifier on Controller and
    // Options, so these members must keep their order.
    TPatientChangeNotifier Notifier{Controller, Options};
    TInternetPersonalDetails Person;
    TAnonymousPatientDetailsContainer Details;
};

} // namespace

// The window shows the notifier's patient, is rebuilt when the patient's details change, and copies the
// page shown.
TEST_F(TZozovaReportWindowTest, FollowsTheNotifiersPatient)
{
    TfZozovaReportPatient window;
    EXPECT_TRUE(Shown(window).contains("No patient details available at the moment."));
    window.show();
    Notifier.newPatient(31, &Person, Details.Locked());
    // The wait runs the event loop, which the window needs because it rebuilds its report on a
    // later turn and not inside the notifier's call.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Shown(window).contains("Fitzwilliam, Annabel"); }, EventDeadlineMs));
    EXPECT_EQ(window.InternetPatientId(), 31);
    EXPECT_FALSE(window.ScrollBox()->isHidden());

    // Two changes in one turn: the report is built once, with the latest.
    Person.FamilyName = QStringLiteral("Fitz");
    Notifier.patientChanged(ipctPersonalDetailsWithData, &Person, nullptr);
    Person.FamilyName = QStringLiteral("Fitz-William");
    Notifier.patientChanged(ipctPersonalDetailsWithData, &Person, nullptr);
    EXPECT_TRUE(Shown(window).contains("Fitzwilliam, Annabel")) << "not before the next turn";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Shown(window).contains("Fitz-William, Annabel"); }, EventDeadlineMs));

    // Emptied first, so that what is found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    TScriptedMessageBoxes boxes;
    // The answer has to be queued before the copy starts, as the copy asks its question while it
    // runs.
    boxes.Answers << QMessageBox::Ok;
    window.CopyZozovaReport();
    EXPECT_EQ(boxes.Asked.size(), 1) << "the picture's size";
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // The copy offers the page both as SVG and as an image, so programs that take just one of them
    // can paste it.
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(copied->hasImage());
}

// The stored no-date value (details at their defaults carry 1 January 3000) and a zero date print as
// "unknown", shaded, never as a date.
TEST_F(TZozovaPatientReportTest, TheNoDateValuePrintsAsUnknown)
{
    // Both values must print as the word, unlike the 1 January 1900 of SetUp, which is shaded as
    // missing too but still prints as 01/01/1900.
    for (const TDateTime none : {TDateTime(401769.0), TDateTime(0)}) {
        Person.DOB = none;
        Details.Editable()->setFirstExposure(none);
        auto device = Draw();
        if (none != 0)
            SaveLook(Report.FirstPage(), QStringLiteral("zozova-patient-no-dates.png"));
        const QStringList texts = Texts(*device);
        EXPECT_FALSE(texts.contains("01/01/3000")) << texts.join('|').toStdString();
        const QList<const TRecordingPaintDevice::TText *> exposure =
            RowAfter(*device, "Date of first exposure to the causative agent");
        ASSERT_FALSE(exposure.isEmpty());
        EXPECT_EQ(exposure.first()->Text, "unknown");
        EXPECT_TRUE(ShadedBehind(*device, *exposure.first()));
        const QList<const TRecordingPaintDevice::TText *> dob = RowAfter(*device, "DOB");
        ASSERT_FALSE(dob.isEmpty());
        EXPECT_EQ(dob.first()->Text, "unknown");
    }
}
