/*
 * Counts the records, new patients and shared workplaces of a period, and lays these figures and
 * the received audit data out as framed tables in a report document. The counts by patient rest on
 * one helper that sorts the record entries by patient and hands them over a patient at a time.
 * UpdateReport is the way in: it empties the document, has the derived class make a drawer, keeps
 * the data in FData and runs the section methods, which read FData and append to FDocument in
 * display order. The screen form needs Draw afterwards to put the built document on its pages.
 */
#include "server/ucreatezozovauserreport.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_tableobject.h"
#include "foundation/dates.h"
#include "graphs_reports/ucreatetelvoreport_smallreports.h"
#include "server/uauditdata.h"
#include "server/ucreatezozovapatientreport.h"
#include "server/upersonaldetailsobjects.h"

#include <QHash>

#include <algorithm>

namespace {

// Tenths of a millimetre: labels, and hints across the label and value columns.
constexpr int ZozovaLabelWidth = 650;
// Hint cells span both columns, so this is the label width plus 450, which leaves 45 mm for the
// value column.
constexpr int ZozovaHintWidth = 1100;

// The start counts and the end does not, so a record on the boundary of two adjoining periods
// falls in the later one only. With a period from 100 to 130, a date of 100 is in and 130 is out.
bool ZozovaInPeriod(TDateTime date, TDateTime start, TDateTime end)
{
    return date >= start && date < end;
}

// The record entries ordered by patient, each patient's in list order.
std::vector<const TInternetPersonalDetails *> ZozovaByPatient(const TInternetPersonalDetailsList &records)
{
    std::vector<const TInternetPersonalDetails *> sorted;
    for (int i = 0; i < records.Count(); ++i)
        sorted.push_back(records.getByIndex(i));
    // The sort has to be stable: ZozovaCommonWorkplaces shows the first spelling it meets, which
    // depends on each patient's entries staying in list order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
        return a->InternetPatientId < b->InternetPatientId;
    });
    return sorted;
}

// Runs visit on each patient's entries, the last patient included.
template <class TVisit> void ForEachZozovaPatient(const TInternetPersonalDetailsList &records, TVisit visit)
{
    // The pointers refer to the entries of records itself, so visit must not change the list.
    const std::vector<const TInternetPersonalDetails *> sorted = ZozovaByPatient(records);
    size_t first = 0;
    // Each turn takes the run of equal ids from first to last. For the patients 5, 5, 8 the first
    // turn covers 0 to 1 and the second 2 to 2, then first is 3 and the loop ends. An empty list
    // causes no visit, so visit can rely on at least one entry.
    while (first < sorted.size()) {
        size_t last = first;
        while (last + 1 < sorted.size() &&
               sorted[last + 1]->InternetPatientId == sorted[first]->InternetPatientId)
            ++last;
        visit(sorted[first]->InternetPatientId, std::vector<const TInternetPersonalDetails *>(
                                                    sorted.begin() + first, sorted.begin() + last + 1));
        first = last + 1;
    }
}

std::unique_ptr<TJarnReportTableFormerCell> ZozovaUserText(const QString &text, int style, int colSpan = 1)
{
    return CreateTextTableCell(text, style, colSpan, 1, false, false, {}, {});
}

// The width is in tenths of a millimetre and has to suit the span: ZozovaLabelWidth for one
// column, ZozovaHintWidth for a cell across two.
std::unique_ptr<TJarnReportTableFormerCell> ZozovaUserParagraph(const QString &text, int width, int style,
                                                                int colSpan = 1)
{
    return CreateParagraphTableCell(text, width, style, cmtMM10, colSpan, 1, false, true, {}, {});
}

} // namespace

// The ids come in list order, one for each entry that starts in the period; a repeated id is not
// removed.
QList<int32_t> ZozovaRecordIds(const TInternetPersonalDetailsList &records, TDateTime start, TDateTime end)
{
    QList<int32_t> ids;
    for (int i = 0; i < records.Count(); ++i)
        if (ZozovaInPeriod(records.getByIndex(i)->StartDate, start, end))
            ids << records.getByIndex(i)->InternetRecordId;
    return ids;
}

// A patient is new when the earliest of all their entries starts in the period, so entries outside
// it matter too. With a period from 100 to 130, a patient with entries at 90 and 110 is not new,
// because the earliest is 90. Each id comes once, in ascending order.
QList<int32_t> ZozovaNewPatientIds(const TInternetPersonalDetailsList &records, TDateTime start,
                                   TDateTime end)
{
    QList<int32_t> ids;
    ForEachZozovaPatient(records,
                         [&](int32_t patient, const std::vector<const TInternetPersonalDetails *> &entries) {
                             TDateTime earliest = entries.front()->StartDate;
                             for (const TInternetPersonalDetails *entry : entries)
                                 earliest = std::min(earliest, entry->StartDate);
                             if (ZozovaInPeriod(earliest, start, end))
                                 ids << patient;
                         });
    return ids;
}

// Counts patients and not records: a patient adds at most one to a workplace however many entries
// name it. If patient 5 has "Mill" and "mill " and patient 8 has "MILL", the result is one
// workplace, shown as "Mill", with 2 patients.
QList<TZozovaWorkplaceCount> ZozovaCommonWorkplaces(const TInternetPersonalDetailsList &records,
                                                    TDateTime start, TDateTime end)
{
    QList<TZozovaWorkplaceCount> counts;
    // Maps the case-folded name to its position in counts. The positions hold only while counts is
    // just appended to, so the removal and the sort have to wait until the map is no longer used.
    QHash<QString, qsizetype> indexByKey;
    ForEachZozovaPatient(records, [&](int32_t, const std::vector<const TInternetPersonalDetails *> &entries) {
        // Starts empty for each patient, which is what limits a patient to one count per
        // workplace.
        QStringList seen;
        for (const TInternetPersonalDetails *entry : entries) {
            if (!ZozovaInPeriod(entry->StartDate, start, end))
                continue;
            const QString workplace = entry->workplace.trimmed();
            const QString key = workplace.toCaseFolded();
            if (workplace.isEmpty() || key == QStringLiteral("unknown") || seen.contains(key))
                continue;
            seen << key;
            const auto found = indexByKey.constFind(key);
            if (found == indexByKey.constEnd()) {
                indexByKey.insert(key, counts.size());
                counts.append({workplace, 1});
            } else {
                ++counts[*found].Patients;
            }
        }
    });
    // A workplace is common from two patients upwards. The stable sort then puts the largest count
    // first and leaves equal counts in the order in which they were first met.
    counts.removeIf([](const TZozovaWorkplaceCount &count) { return count.Patients < 2; });
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto &a, const auto &b) { return a.Patients > b.Patients; });
    return counts;
}

// TZozovaUserStyle

int TZozovaUserStyle::StyleCount() const
{
    // The number added here must match the AddStyles call in CreateStyles, since the report's own
    // styles follow the inherited ones.
    return TReportStyle::StyleCount() + 4;
}

void TZozovaUserStyle::CreateStyles(int PixelsPerInch)
{
    // The inherited styles must exist before the four new ones are added after them, and the new
    // ones before the calls below set them by index.
    TReportStyle::CreateStyles(PixelsPerInch);
    AddStyles(4);
    SetZozovaTableStyles(*this, PixelsPerInch);
    SetZozovaCentredStyle(*this, Centred(), PixelsPerInch);
    SetZozovaShadedStyle(*this, Shaded(), PixelsPerInch, craLeft);
    SetZozovaShadedStyle(*this, ShadedCentred(), PixelsPerInch, craCenter);
    // The hint: the shaded style's look without the shading, in italic blue and further in.
    SetZozovaShadedStyle(*this, Hint(), PixelsPerInch, craLeft);
    // These three calls override parts of the shaded style set just before, so they must stay
    // after it. The shading colour becomes the text colour and the brush is cleared.
    SetTextStyle(Hint(), PixelsPerInch, QStringLiteral("Arial"), 10, TJarnReportFontStyles(fsItalic), 1,
                 craLeft, ZozovaShading);
    SetSpacings(Hint(), 9, 14, 40, 20, false, false, false, false);
    SetBrush(Hint(), QImage(), clNone, bsClear);
}

// TZozovaUserReport

TZozovaUserReport::TZozovaUserReport()
    : FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TZozovaUserStyle>()),
      logo(TelvoSmokeLogo())
{
}

TZozovaUserReport::~TZozovaUserReport() = default;

// Only the document is emptied; the drawer and FData stay until the next UpdateReport replaces
// them.
void TZozovaUserReport::FreeReport()
{
    FDocument->Clear();
}

void TZozovaUserReport::UpdateReport(const TZozovaUserReportData &data)
{
    // The document object is reused, so without this a second update would add its tables after
    // those of the first.
    FreeReport();
    // CreateDrawer is virtual and so is called here and not in the constructor, where the derived
    // part does not exist yet.
    FDrawer = CreateDrawer();
    FData = data;
    // The section methods dereference RecordDetails without a test and rely on this check.
    // AuditData is not required here, because the methods that read it test it themselves.
    if (!data.Valid || !data.PatientDetails || !data.RecordDetails) {
        AddSetStyle(*FDocument, 0);
        AddParagraph(*FDocument, QStringLiteral("No audit details available at the moment."), 100, cmtRmg,
                     crpBelow, {}, false, true);
        return;
    }
    FUpdateReport();
}

void TZozovaUserReport::FUpdateReport()
{
    AddRecordsDetails();
    // This sets the gap above the workplaces table; AddCategories sets its own before each of its
    // tables.
    AddSetSpacings(*FDocument, 0, 0, ZozovaSectionSpacing, 0, false, false, false, false);
    AddCommonWorkplaces();
    AddCategories();
}

QString TZozovaUserReport::PeriodText() const
{
    return DateToDMY(FData.StartDateInclusive) + QStringLiteral(" to ") + DateToDMY(FData.EndDateExclusive);
}

// The hint spans the first two columns. The resize fills the rest of the row with null cells, so
// that the row has as many cells as the table has columns, which must be at least 2.
void TZozovaUserReport::AddHintRow(TJarnReportTableFormer &former, const QString &hint, int columns) const
{
    TJarnReportTableFormerCells cells;
    cells.push_back(ZozovaUserParagraph(hint, ZozovaHintWidth, FStyle->Hint(), 2));
    cells.resize(columns);
    former.AddRow(std::move(cells));
}

void TZozovaUserReport::AddRecordsDetails()
{
    // Records per new patient: every record of each new patient.
    int patients = 0;
    int records = 0;
    // Patients are counted by matching the new patient ids against the record list, so an id
    // without any entry there adds nothing. A matched patient brings in all their entries,
    // including those that start after the period ends.
    ForEachZozovaPatient(*FData.RecordDetails,
                         [&](int32_t patient, const std::vector<const TInternetPersonalDetails *> &entries) {
                             if (!FData.InternetPatientIds.contains(patient))
                                 return;
                             ++patients;
                             records += int(entries.size());
                         });
    // Without new patients the mean is 0 and nothing is divided by zero. With 7 records for 3
    // patients the row reads "2.33 from 3 patients".
    const double mean = patients > 0 ? double(records) / patients : 0.0;

    // Rows of the label and value columns; the heading cell takes the third column beside them.
    std::vector<TJarnReportTableFormerCells> rows;
    // Rows are collected first and go into the former later, because the heading cell in the first
    // row needs the final number of rows for its span. A null second cell stands beside a first
    // cell that spans both columns.
    const auto row = [&](std::unique_ptr<TJarnReportTableFormerCell> first,
                         std::unique_ptr<TJarnReportTableFormerCell> second) {
        rows.push_back(TableFormerCells(std::move(first), std::move(second)));
    };
    const auto hint = [&](const QString &text) {
        row(ZozovaUserParagraph(text, ZozovaHintWidth, FStyle->Hint(), 2), nullptr);
    };
    const auto figure = [&](const QString &label, const QString &value) {
        row(ZozovaUserParagraph(label, ZozovaLabelWidth, ZozovaLabelStyle), ZozovaUserText(value, -1));
    };
    const QString period = PeriodText();
    row(ZozovaUserText(QStringLiteral("Telvo Audit Report for ") + period, ZozovaHeadingStyle, 2), nullptr);
    hint(QStringLiteral("No personal details are ever sent to, or stored on, the Telvo Server."));
    hint(QStringLiteral("This report is showing details for all the records and patients in your patient "
                        "details file (") +
         FData.PersonalDetailsFile + QStringLiteral(")"));
    row(ZozovaUserText(QStringLiteral("Records Details"), ZozovaHeadingStyle, 2), nullptr);
    figure(QStringLiteral("Number of Records"), QString::number(FData.InternetRecordIds.size()));
    hint(QStringLiteral("This is the number of records that start from ") + period);
    figure(QStringLiteral("Number of New Patients"), QString::number(patients));
    hint(QStringLiteral("This is the number of patients whose earliest record starts from ") + period);
    figure(QStringLiteral("Average Records per New Patient"),
           QString::asprintf("%0.2f from %d patients", mean, patients));
    hint(QStringLiteral("This is the number of records (from ") + DateToDMY(FData.StartDateInclusive) +
         QStringLiteral(" onwards) for each new patient."));
    hint(QStringLiteral(
        "You should generally have more than one record for each patient, to make sure that at "
        "least one is good quality, to check the efficacy of exposure control or relocation, "
        "for surveillance and to make marginal diagnosis decisions easier."));
    // The server's record details figures join this same table, so they must be added before the
    // row span is taken. The other categories are left to AddCategories.
    if (FData.AuditData)
        for (const TAuditDataCategory &category : ReadAuditData(*FData.AuditData)) {
            if (!category.IsRecordDetails())
                continue;
            for (const TAuditDataFigure &data : category.Figures) {
                figure(data.Title, FormatAuditValue(data));
                if (!data.Hint.isEmpty())
                    hint(data.Hint);
            }
        }

    TJarnReportTableFormer former;
    former.setColumns(3);
    former.setAllowSplitDown(true);
    former.AddBorderRow(ZozovaBorderStyle, false);
    // The border rows are not in rows, so the heading cell spans the content rows only.
    const int rowSpan = int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        TJarnReportTableFormerCells &cells = rows[i];
        // Only the first row carries the heading cell; the others get a null cell where it reaches
        // down.
        cells.push_back(i == 0 ? ZozovaHeadingCell(logo, rowSpan) : nullptr);
        former.AddRow(std::move(cells));
    }
    former.AddBorderRow(ZozovaBorderStyle, false);
    FrameZozovaTable(former);
    AddTableObject(QStringLiteral("Records Details"), *FDocument, crpBelow, {}, former);
}

void TZozovaUserReport::AddCommonWorkplaces()
{
    const QList<TZozovaWorkplaceCount> workplaces =
        ZozovaCommonWorkplaces(*FData.RecordDetails, FData.StartDateInclusive, FData.EndDateExclusive);
    // Without a workplace shared by two patients the whole section is left out, heading included.
    if (workplaces.isEmpty())
        return;
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.setAllowSplitDown(true);
    former.AddBorderRow(ZozovaBorderStyle, false);
    former.AddRow(TableFormerCells(ZozovaUserText(QStringLiteral("Common Workplaces"), ZozovaHeadingStyle, 2),
                                   nullptr));
    AddHintRow(
        former,
        QStringLiteral("If you have many patients with positive records from the same workplace it may be "
                       "worth further investigation."),
        2);
    for (const TZozovaWorkplaceCount &workplace : workplaces)
        former.AddRow(
            TableFormerCells(ZozovaUserParagraph(workplace.Workplace, ZozovaLabelWidth, ZozovaLabelStyle),
                             ZozovaUserText(QString::number(workplace.Patients), ZozovaLabelStyle)));
    former.AddBorderRow(ZozovaBorderStyle, false);
    FrameZozovaTable(former);
    AddTableObject(QStringLiteral("Common Workplaces"), *FDocument, crpBelow, {}, former);
}

void TZozovaUserReport::AddCategories()
{
    if (!FData.AuditData)
        return;
    for (const TAuditDataCategory &category : ReadAuditData(*FData.AuditData)) {
        // Record details are skipped because AddRecordsDetails has already shown them, and a
        // category without children gets no table, not even its heading.
        if (category.Element != QStringLiteral("category") || category.IsRecordDetails() ||
            !category.HasChildren)
            continue;
        TJarnReportTableFormer former;
        former.setColumns(2);
        former.setAllowSplitDown(true);
        former.AddBorderRow(ZozovaBorderStyle, false);
        former.AddRow(TableFormerCells(ZozovaUserText(category.Name, ZozovaHeadingStyle, 2), nullptr));
        for (const QString &hint : category.Hints)
            AddHintRow(former, hint, 2);
        for (const TAuditDataFigure &data : category.Figures) {
            former.AddRow(
                TableFormerCells(ZozovaUserParagraph(data.Title, ZozovaLabelWidth, ZozovaLabelStyle),
                                 ZozovaUserText(FormatAuditValue(data), ZozovaLabelStyle)));
            if (!data.Hint.isEmpty())
                AddHintRow(former, data.Hint, 2);
        }
        former.AddBorderRow(ZozovaBorderStyle, false);
        // The frame goes on after the last row, as it adds its border columns to the rows already
        // in the former.
        FrameZozovaTable(former);
        AddSetSpacings(*FDocument, 0, 0, ZozovaSectionSpacing, 0, false, false, false, false);
        AddTableObject(category.Name, *FDocument, crpBelow, {}, former);
    }
}

// TZozovaUserScreenReport

TZozovaUserScreenReport::TZozovaUserScreenReport(int formPixelsPerInch, IProcessUserMessage &messages,
                                                 const IJarnReportTextMeasurer *measurer)
    : FAFormPixelsPerInch(formPixelsPerInch), FMessages(messages), FMeasurer(measurer)
{
}

// Call UpdateReport first: it builds the document that is drawn here and makes the drawer that it
// is drawn on.
void TZozovaUserScreenReport::Draw()
{
    DrawZozovaScreenReport(Drawer(), *FDocument, FStyle.get());
}

TJarnReportScreenPage *TZozovaUserScreenReport::FirstPage() const
{
    return FirstScreenPage(Drawer());
}

std::unique_ptr<TJarnReportDrawer> TZozovaUserScreenReport::CreateDrawer()
{
    // The screen pages are 700 by 700 pixels. UpdateReport calls this on every update, so each one
    // starts with a new drawer.
    return ZozovaScreenDrawer(FAFormPixelsPerInch, 700, FMessages, FMeasurer);
}

// TZozovaUserPrinterReport

TZozovaUserPrinterReport::TZozovaUserPrinterReport(TPrintTarget &printer, int screenPixelsPerInch,
                                                   IProcessUserMessage &messages)
    : FPrinter(printer), FScreenPixelsPerInch(screenPixelsPerInch), FMessages(messages)
{
}

std::unique_ptr<TJarnReportDrawer> TZozovaUserPrinterReport::CreateDrawer()
{
    return ZozovaPrinterDrawer(FPrinter, FScreenPixelsPerInch, FMessages);
}
