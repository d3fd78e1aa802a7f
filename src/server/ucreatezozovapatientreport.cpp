/*
 * Builds the patient report as a document of four framed tables: patient details, clinical data,
 * audit and workplace. UpdateReport is the entry: it clears the document, has the derived report
 * make a drawer for screen or printer, stores the two data pointers and calls the Add methods,
 * which read the data through them. Missing answers are shaded by choosing a different cell style,
 * set up in TZozovaPatientStyle. The free functions hold the cells, styles, dates and drawers
 * these steps share. Draw comes after UpdateReport, since it works on the document and drawer made
 * there.
 */
#include "server/ucreatezozovapatientreport.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/printtarget.h"
#include "foundation/dates.h"
#include "graphs_reports/ucreatetelvoreport_smallreports.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "server/upersonaldetailsobjects.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

// A cell that spans several columns or rows still leaves its covered places in the row: callers
// pass nullptr for them, so that a row has as many entries as the table has columns. A style of -1
// names no style and leaves the one in effect.
std::unique_ptr<TJarnReportTableFormerCell> ZozovaText(const QString &text, int style, int colSpan = 1,
                                                       int rowSpan = 1)
{
    return CreateTextTableCell(text, style, colSpan, rowSpan, false, false, {}, {});
}

// An empty last column in the normal style, so that shaded cells stop short of the table's right border
// and the ticks' style in effect ends with the row.
std::unique_ptr<TJarnReportTableFormerCell> ZozovaMargin(int colSpan = 1)
{
    return ZozovaText(QString(), ZozovaLabelStyle, colSpan);
}

QString ZozovaTick(bool ticked)
{
    // An unticked box has text of its own, so it is visible on paper and can be told from an empty
    // cell.
    return ticked ? QStringLiteral("[X]") : QStringLiteral("[ ]");
}

} // namespace

QImage TelvoSmokeLogo()
{
    // A peak-flow trace in a rounded band, the scheme's blue on white.
    QImage image(120, 48, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill must come before any painting; it also gives
    // the white corners around the band.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(136, 187, 255));
    // The band keeps 2 pixels free on all sides: 2 + 116 = 118 of 120 across and 2 + 44 = 46 of 48
    // down.
    painter.drawRoundedRect(QRectF(2, 2, 116, 44), 10, 10);
    QPainterPath trace;
    const std::array<QPointF, 9> points{
        {{10, 30}, {22, 18}, {34, 26}, {46, 12}, {58, 24}, {70, 14}, {82, 30}, {96, 20}, {110, 26}}};
    trace.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        trace.lineTo(points[i]);
    // Without this the path would be filled with the band's brush, as Qt closes an open path when
    // it fills it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(20, 60, 140), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(trace);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(10, 38), QPointF(110, 38));
    return image;
}

// A nested table of two columns: an empty cell beside the logo, then the heading across both. The
// result is one cell of the outer table, and rowSpan says how many of that table's rows it covers.
std::unique_ptr<TJarnReportTableFormerCell> ZozovaHeadingCell(const QImage &logo, int rowSpan)
{
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.setAllowSplitAcross(true);
    former.setAllowSplitDown(true);
    former.AddRow(TableFormerCells(
        ZozovaText(QString(), ZozovaLabelStyle),
        CreateTableFormerCell(CreateBitmapCell(logo, false, false), -1, 1, 1, {}, {}, false, false)));
    former.AddRow(
        TableFormerCells(ZozovaText(QStringLiteral("Telvo Audit Scheme"), ZozovaHeadingStyle, 2), nullptr));
    return CreateTableFormerCell(CreateTableCell(QStringLiteral("Heading"), former), -1, 1, rowSpan, {}, {},
                                 false, false);
}

// Call this after the last row has been added. The rows are built for the unframed number of
// columns, and the border inserted at 0 moves those columns one place to the right.
void FrameZozovaTable(TJarnReportTableFormer &former)
{
    former.InsertBorderColumn(ZozovaBorderStyle, 0, false);
    former.AddBorderColumn(ZozovaBorderStyle, false);
}

// Sets up the border style in full: a black pen and a solid black brush, so border rows and
// columns appear as lines. The label and heading styles get new spacings only and otherwise stay
// as they were, so they must have been created before.
void SetZozovaTableStyles(TJarnReportStyle &style, int)
{
    style.SetSizes(ZozovaBorderStyle, 2, cmtMM10, 2, cmtMM10);
    style.SetPen(ZozovaBorderStyle, clBlack, 1, psSolid);
    style.SetBrush(ZozovaBorderStyle, QImage(), clBlack, bsSolid);
    for (int index : {ZozovaLabelStyle, ZozovaHeadingStyle})
        style.SetSpacings(index, 15, 15, 20, 20, false, false, false, false);
}

// The style for missing answers, used for texts with left alignment and for ticks with centred
// alignment. It fills the cell with ZozovaShading, where SetZozovaCentredStyle leaves the
// background clear. The style at index must already exist.
void SetZozovaShadedStyle(TJarnReportStyle &style, int index, int PixelsPerInch,
                          TJarnReportAlignment alignment)
{
    style.SetTextStyle(index, PixelsPerInch, QStringLiteral("Arial"), 10, {}, 1, alignment, clBlack);
    style.SetIndentations(index, 0, 0, false, false);
    style.SetSpacings(index, 9, 14, 20, 20, false, false, false, false);
    style.SetPen(index, clWhite, 1, psSolid);
    style.SetBrush(index, QImage(), ZozovaShading, bsSolid);
    style.SetSizes(index, 100, cmtTbl, 100, cmtTbl);
    style.SetTableCellOptions(index, TJarnReportTableCellOptions(tcoFillColW) | tcoPaintCellSpacings |
                                         tcoClearBrush);
}

void SetZozovaCentredStyle(TJarnReportStyle &style, int index, int PixelsPerInch)
{
    style.SetTextStyle(index, PixelsPerInch, QStringLiteral("Arial"), 10, {}, 1, craCenter, clBlack);
    style.SetIndentations(index, 0, 0, false, false);
    style.SetSpacings(index, 15, 15, 20, 20, false, false, false, false);
    style.SetPen(index, clBlack, 1, psSolid);
    style.SetBrush(index, QImage(), clNone, bsClear);
    style.SetSizes(index, 100, cmtTbl, 100, cmtTbl);
}

// Decides the shading only; ZozovaDate decides the text, and the two differ for 2.0. That date is
// shaded but still printed as a date, whereas 0 and 401769 are shaded and printed as "unknown".
// The comparisons are exact, so a value with a time part, such as 2.5, is not missing.
bool ZozovaDateMissing(TDateTime date)
{
    // No date, the earliest date an editor accepts, and the no-date value of the audit form.
    return date == 0 || date == 2.0 || date == 401769.0;
}

QString ZozovaDate(TDateTime date)
{
    // The stored no-date value is never printed as a date.
    return date == 0 || date == 401769.0 ? QStringLiteral("unknown") : DateToDMY(date);
}

// The drawer gets the screen's pixels per inch, not the printer's, for both directions, with
// scaling to that figure switched on. The caller owns the result.
std::unique_ptr<TJarnReportPrinterDrawer> ZozovaPrinterDrawer(TPrintTarget &printer, int screenPixelsPerInch,
                                                              IProcessUserMessage &messages)
{
    auto drawer = std::make_unique<TJarnReportPrinterDrawer>(printer, messages);
    drawer->setScaleToPixPerInch(true);
    drawer->setPixPerInch(screenPixelsPerInch, screenPixelsPerInch);
    return drawer;
}

void DrawZozovaScreenReport(TJarnReportScreenDrawer *drawer, TJarnReportDocument &document,
                            TJarnReportStyle *style)
{
    // Without a drawer there is nothing to do. Otherwise the document is measured first and then
    // drawn, with the same style for both steps.
    if (drawer) {
        drawer->MeasureDocument(document, style);
        drawer->DrawDocument(document, style);
    }
}

// One resolution serves both directions and one size is passed for both dimensions of the drawer.
std::unique_ptr<TJarnReportScreenDrawer> ZozovaScreenDrawer(int pixelsPerInch, int size,
                                                            IProcessUserMessage &messages,
                                                            const IJarnReportTextMeasurer *measurer)
{
    TJarnReportReferenceDevice device;
    device.PixelsPerInchX = pixelsPerInch;
    device.PixelsPerInchY = pixelsPerInch;
    // Without a measurer from the caller the device keeps the one it was constructed with.
    if (measurer)
        device.Measurer = measurer;
    return std::make_unique<TJarnReportScreenDrawer>(device, size, size, messages);
}

// TZozovaPatientStyle

int TZozovaPatientStyle::StyleCount() const
{
    // The 3 must agree with AddStyles(3) in CreateStyles: a further style of this report has to be
    // added in both places.
    return TReportStyle::StyleCount() + 3;
}

void TZozovaPatientStyle::CreateStyles(int PixelsPerInch)
{
    // The base class creates its styles first, then three more are added, and only then are they
    // filled in. The setters work on indexes, so each style has to exist before its setter runs.
    TReportStyle::CreateStyles(PixelsPerInch);
    AddStyles(3);
    SetZozovaTableStyles(*this, PixelsPerInch);
    SetZozovaCentredStyle(*this, Tick(), PixelsPerInch);
    SetZozovaShadedStyle(*this, MissingText(), PixelsPerInch, craLeft);
    SetZozovaShadedStyle(*this, MissingTick(), PixelsPerInch, craCenter);
}

// TZozovaPatientReport

TZozovaPatientReport::TZozovaPatientReport()
    : FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TZozovaPatientStyle>()),
      logo(TelvoSmokeLogo())
{
}

TZozovaPatientReport::~TZozovaPatientReport() = default;

// Empties the document but keeps the object, which the next UpdateReport fills again. The drawer
// and the data pointers are left as they are.
void TZozovaPatientReport::FreeReport()
{
    FDocument->Clear();
}

// The document is rebuilt from nothing at each call, so repeated calls do not pile up tables. The
// two data objects stay the caller's: only their addresses are stored, and they must live at least
// until the call returns.
void TZozovaPatientReport::UpdateReport(bool valid, const TInternetPersonalDetails *personalDetails,
                                        const TAnonymousPatientDetailsReadOnly *anonDetails)
{
    FreeReport();
    // The derived class decides here between screen and printer. A drawer is made even when there
    // are no details, since the message below has to be drawn too.
    FDrawer = CreateDrawer();
    FPersonalDetails = personalDetails;
    FAnonDetails = anonDetails;
    // The Add methods dereference both pointers without a test, so this is the check they rely on.
    // A report without data consists of the one paragraph.
    if (!valid || !personalDetails || !anonDetails) {
        AddSetStyle(*FDocument, 0);
        AddParagraph(*FDocument, QStringLiteral("No patient details available at the moment."), 100, cmtRmg,
                     crpBelow, {}, false, true);
        return;
    }
    AddPatientDetails();
    // Sets the gap before the next table; the same step stands before each of the two tables that
    // follow.
    AddSetSpacings(*FDocument, 0, 0, ZozovaSectionSpacing, 0, false, false, false, false);
    AddClinicalData();
    AddSetSpacings(*FDocument, 0, 0, ZozovaSectionSpacing, 0, false, false, false, false);
    AddAudit();
    AddSetSpacings(*FDocument, 0, 0, ZozovaSectionSpacing, 0, false, false, false, false);
    AddWorkplace();
}

// A missing value keeps its text and changes only its style. An unanswered question therefore
// still shows the words "Yes" and "No", but shaded.
std::unique_ptr<TJarnReportTableFormerCell> TZozovaPatientReport::Value(const QString &text, bool missing,
                                                                        int colSpan) const
{
    return ZozovaText(text, missing ? FStyle->MissingText() : ZozovaLabelStyle, colSpan);
}

// With a style of -1 the tick is drawn in the style of the cell before it in the row.
std::unique_ptr<TJarnReportTableFormerCell> TZozovaPatientReport::TickCell(bool ticked, int style) const
{
    return ZozovaText(ZozovaTick(ticked), style);
}

void TZozovaPatientReport::AddPatientDetails()
{
    const TInternetPersonalDetails &person = *FPersonalDetails;
    TJarnReportTableFormer former;
    former.setColumns(3);
    former.setAllowSplitAcross(true);
    former.AddBorderRow(ZozovaBorderStyle, false);
    // The title spans two columns, hence the nullptr. The heading cell covers 7 rows, the title
    // and the six from Name to Height, so a row added or removed here must change that number.
    former.AddRow(TableFormerCells(ZozovaText(QStringLiteral("Patient Details"), ZozovaHeadingStyle, 2),
                                   nullptr, ZozovaHeadingCell(logo, 7)));
    // The third entry stays nullptr because the heading cell, begun in the title row, reaches down
    // over it.
    const auto row = [&](const QString &label, const QString &value, bool missing) {
        former.AddRow(TableFormerCells(ZozovaText(label, ZozovaLabelStyle), Value(value, missing), nullptr));
    };
    // The comma is added only after a family name, so a first name alone stands without one. The
    // name counts as missing when both parts are empty.
    QString name = person.FamilyName;
    if (!name.isEmpty())
        name += QStringLiteral(", ");
    name += person.FirstName;
    row(QStringLiteral("Name"), name, name.isEmpty());
    row(QStringLiteral("ID"), person.PatientId, person.PatientId.isEmpty());
    row(QStringLiteral("DOB"), ZozovaDate(person.DOB), ZozovaDateMissing(person.DOB));
    row(QStringLiteral("Sex"), person.Sex, person.Sex == QStringLiteral("Unknown"));
    row(QStringLiteral("Race"), person.Race, person.Race == QStringLiteral("Unknown"));
    // A height of 0 means that none was entered; it appears as "0.00" in the shaded style. The
    // cast gives asprintf the double that "%.2f" expects.
    row(QStringLiteral("Height"), QString::asprintf("%.2f", double(person.PatientHeight)),
        person.PatientHeight == 0);
    former.AddBorderRow(ZozovaBorderStyle, false);
    FrameZozovaTable(former);
    // The indexes are those after framing: 0 is the left border, 1 and 2 hold labels and values,
    // and the last is the right border.
    for (int column : {0, 1, 2, former.Columns() - 1})
        former.setColsAllowSplitAcrossPages(column, true);
    AddTableObject(QStringLiteral("Patient Details"), *FDocument, crpBelow, {}, former);
}

void TZozovaPatientReport::AddClinicalData()
{
    const TAnonymousPatientDetailsReadOnly &details = *FAnonDetails;
    const int tick = FStyle->Tick();
    const int missingTick = FStyle->MissingTick();
    TJarnReportTableFormer former;
    // Each row has to fill these 9 columns. A yes/no question takes 4 for the label, 2 for "Yes"
    // and its box, 2 for "No" and its box, and 1 for the margin.
    former.setColumns(9);
    former.setAllowSplitDown(true);
    former.AddBorderRow(ZozovaBorderStyle, false);
    former.AddRow(TableFormerCells(ZozovaText(QStringLiteral("Clinical Data"), ZozovaHeadingStyle, 7),
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ZozovaMargin(2),
                                   nullptr));
    former.AddBorderRow(ZozovaBorderStyle, false);
    // A value of t4sNotSure ticks neither box and shades the two words and both boxes. A yes ticks
    // the first box, a no the second.
    const auto answer = [&](const QString &label, T4S value) {
        const bool missing = value == t4sNotSure;
        const int tickStyle = missing ? missingTick : tick;
        former.AddRow(TableFormerCells(
            ZozovaText(label, ZozovaLabelStyle, 4), nullptr, nullptr, nullptr,
            Value(QStringLiteral("Yes"), missing), TickCell(value == t4sYes, tickStyle),
            Value(QStringLiteral("No"), missing), TickCell(value == t4sNo, tickStyle), ZozovaMargin()));
    };
    answer(QStringLiteral("Occupational asthma more likely than not"), details.OAMoreLikelyThanNot());
    answer(QStringLiteral("A history of airways obstruction improving on days away from work"),
           details.ImprovingWeekends());
    answer(QStringLiteral("A history of airways obstruction improving on holiday"),
           details.ImprovingHolidays());
    {
        const TelvoSmoking smoking = details.Smoking();
        const bool missing = smoking == smkUnknown;
        const int tickStyle = missing ? missingTick : tick;
        // Three choices need six columns, so the label takes one column and an empty cell another:
        // 1 + 1 + 6 + 1 for the margin makes 9.
        former.AddRow(TableFormerCells(
            ZozovaText(QStringLiteral("History of smoking"), ZozovaLabelStyle),
            ZozovaText(QString(), ZozovaLabelStyle), Value(QStringLiteral("Current"), missing),
            TickCell(smoking == smkCurrent, tickStyle), Value(QStringLiteral("Ex"), missing),
            TickCell(smoking == smkEx, tickStyle), Value(QStringLiteral("Never"), missing),
            TickCell(smoking == SmkNever, tickStyle), ZozovaMargin()));
    }
    answer(QStringLiteral("Atopy"), details.Atopy());
    answer(QStringLiteral("Pre Existing Asthma"), details.preExistingAsthma());
    // The value spans the 7 columns between label and margin, six of them covered and passed as
    // nullptr: 1 + 7 + 1 = 9.
    const auto text = [&](const QString &label, const QString &value, bool missing) {
        former.AddRow(TableFormerCells(ZozovaText(label, ZozovaLabelStyle), Value(value, missing, 7), nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, ZozovaMargin()));
    };
    text(QStringLiteral("PD20 at work"), details.PD20AtWork(), details.PD20AtWork().isEmpty());
    text(QStringLiteral("PD20 away from work (at least 1 week)"), details.PD20AwayFromWork(),
         details.PD20AwayFromWork().isEmpty());
    text(QStringLiteral("Date of first exposure to the causative agent"), ZozovaDate(details.FirstExposure()),
         ZozovaDateMissing(details.FirstExposure()));
    former.AddBorderRow(ZozovaBorderStyle, false);
    FrameZozovaTable(former);
    // The object's name differs from the title given when it is added; the other tables of this
    // report get no separate name.
    AddTableObject(QStringLiteral("Clinical Data"), *FDocument, crpBelow, {}, former)
        ->setName(QStringLiteral("clinical details"));
}

// One row per audit question and one column per moment at which it was done, so at most one box in
// a row is ticked. With atByVisit2 the row shows an empty box, a ticked one and two empty ones.
void TZozovaPatientReport::AddAudit()
{
    const TAnonymousPatientDetailsReadOnly &details = *FAnonDetails;
    TJarnReportTableFormer former;
    former.setColumns(6);
    former.setAllowSplitDown(true);
    former.AddBorderRow(ZozovaBorderStyle, false);
    former.AddRow(TableFormerCells(ZozovaText(QStringLiteral("Audit"), ZozovaHeadingStyle),
                                   ZozovaText(QStringLiteral("At Visit 1"), ZozovaLabelStyle),
                                   ZozovaText(QStringLiteral("At Visit 2"), ZozovaLabelStyle),
                                   ZozovaText(QStringLiteral("At Visit 3"), ZozovaLabelStyle),
                                   ZozovaText(QStringLiteral("After Visit 3"), ZozovaLabelStyle),
                                   ZozovaText(QString(), -1)));
    former.AddBorderRow(ZozovaBorderStyle, false);
    const auto row = [&](const QString &label, TAuditTimeline value) {
        // Only the first tick names its style; the others draw in the style then in effect.
        const int first = value == atnotsure ? FStyle->MissingTick() : FStyle->Tick();
        former.AddRow(TableFormerCells(ZozovaText(label, ZozovaLabelStyle),
                                       TickCell(value == atByVisit1, first),
                                       TickCell(value == atByVisit2, -1), TickCell(value == atByVisit3, -1),
                                       TickCell(value == atAfterVisit3, -1), ZozovaMargin()));
    };
    row(QStringLiteral("Full occupational history taken:"), details.OccupationHistory());
    row(QStringLiteral("FEV1 / FVC completed:"), details.FEV1FVC());
    row(QStringLiteral("Serial peak flows completed:"), details.SerialPEFs());
    row(QStringLiteral("Specific IgE taken:"), details.SpecificIgE());
    row(QStringLiteral("Employment advice given:"), details.EmploymentAdvice());
    row(QStringLiteral("Compensation advice given:"), details.CompensationAdvice());
    former.AddBorderRow(ZozovaBorderStyle, false);
    FrameZozovaTable(former);
    AddTableObject(QStringLiteral("Audit"), *FDocument, crpBelow, {}, former);
}

void TZozovaPatientReport::AddWorkplace()
{
    const TAnonymousPatientDetailsReadOnly &details = *FAnonDetails;
    const int tick = FStyle->Tick();
    TJarnReportTableFormer former;
    // The 11 columns are 1 for the agent's name, 3 for the specific IgE, 6 for the challenge and 1
    // for the margin.
    former.setColumns(11);
    former.setAllowSplitDown(true);
    former.AddBorderRow(ZozovaBorderStyle, false);
    // Takes a label and a value spanning 9 columns. The resize fills the covered places with null
    // cells up to 10 entries, and the margin makes the eleventh.
    const auto wide = [&](std::unique_ptr<TJarnReportTableFormerCell> first,
                          std::unique_ptr<TJarnReportTableFormerCell> rest) {
        // The cells are moved, not copied, since unique_ptr owns them; first and rest are empty
        // afterwards.
        TJarnReportTableFormerCells cells = TableFormerCells(std::move(first), std::move(rest));
        cells.resize(10);
        cells.push_back(ZozovaMargin());
        former.AddRow(std::move(cells));
    };
    {
        TJarnReportTableFormerCells title =
            TableFormerCells(ZozovaText(QStringLiteral("Workplace / Job Details"), ZozovaHeadingStyle, 11));
        title.resize(11);
        former.AddRow(std::move(title));
    }
    former.AddBorderRow(ZozovaBorderStyle, false);
    const QString &workplace = FPersonalDetails->auditworkplace;
    wide(ZozovaText(QStringLiteral("Workplace"), ZozovaLabelStyle), Value(workplace, workplace.isEmpty(), 9));
    const QString jobs = details.Jobs()->CommaText();
    wide(ZozovaText(QStringLiteral("Jobs"), ZozovaLabelStyle), Value(jobs, jobs.isEmpty(), 9));
    former.AddBorderRow(ZozovaBorderStyle, false);
    {
        // "Causative Agents" spans two rows and so reaches into the row of sub-headings. The other
        // two headings span 3 and 6 columns, and the resize supplies the null cells that the last
        // one covers.
        TJarnReportTableFormerCells header =
            TableFormerCells(ZozovaText(QStringLiteral("Causative Agents"), ZozovaLabelStyle, 1, 2),
                             ZozovaText(QStringLiteral("Specific IgE"), tick, 3), nullptr, nullptr,
                             ZozovaText(QStringLiteral("Specific Inhalation Challenge"), tick, 6));
        header.resize(10);
        header.push_back(ZozovaMargin());
        former.AddRow(std::move(header));
    }
    TJarnReportTableFormerCells sub;
    // The empty first entry is the place covered by "Causative Agents" from the row above.
    sub.emplace_back();
    // This order must match the ticks in agentRow. The two groups differ: the first has "Pos"
    // before "Neg", the second "Neg" before "Pos".
    for (const char *text : {"Not done", "Pos", "Neg", "Not done", "Neg", "Pos", "Early", "Late", "Dual"})
        sub.push_back(ZozovaText(QString::fromLatin1(text), tick));
    sub.push_back(ZozovaMargin());
    former.AddRow(std::move(sub));
    former.AddBorderRow(ZozovaBorderStyle, false);
    const TTelvoAgentListReadOnly &agents = *details.Agents();
    // The flag any is false for the numbered filler rows. Without it their tsNotSure and
    // ocrNotDone would tick the two "Not done" boxes, although no agent is entered.
    const auto agentRow = [&](std::unique_ptr<TJarnReportTableFormerCell> name, int firstTick, T3S ige,
                              TelvoChallengeResult challenge, bool any) {
        TJarnReportTableFormerCells cells;
        cells.push_back(std::move(name));
        // An IgE result of tsNotSure is shown as "Not done". This first box names the style, and
        // the eight after it pass -1 and follow it.
        cells.push_back(TickCell(any && ige == tsNotSure, firstTick));
        cells.push_back(TickCell(any && ige == tsYes, -1));
        cells.push_back(TickCell(any && ige == tsNo, -1));
        // The results stand in the order of the six challenge sub-headings, so the box that
        // matches falls under its own heading.
        for (TelvoChallengeResult result : {ocrNotDone, ocrNegative, ocrPositive, ocrEarly, ocrLate, ocrDual})
            cells.push_back(TickCell(any && challenge == result, -1));
        cells.push_back(ZozovaMargin());
        former.AddRow(std::move(cells));
    };
    // All agents are listed, also when there are more than four; the filler rows below merely set
    // a minimum.
    for (int i = 0; i < agents.Count(); ++i) {
        const TTelvoAgentReadOnly &agent = *agents.getAgentReadOnly(i);
        agentRow(ZozovaText(agent.Agent(), ZozovaLabelStyle), tick, agent.IgEResult(),
                 agent.ChallengeResult(), true);
    }
    // Fills the table up to four rows with shaded numbers. One agent is followed by "2:", "3:" and
    // "4:", no agents give "1:" to "4:", and four or more give no filler row.
    for (int n = agents.Count() + 1; n <= 4; ++n)
        agentRow(ZozovaText(QString::number(n) + QLatin1Char(':'), FStyle->MissingText()),
                 FStyle->MissingTick(), tsNotSure, ocrNotDone, false);
    former.AddBorderRow(ZozovaBorderStyle, false);
    FrameZozovaTable(former);
    AddTableObject(QStringLiteral("Workplace / Job Details"), *FDocument, crpBelow, {}, former);
}

// TZozovaPatientScreenReport

TZozovaPatientScreenReport::TZozovaPatientScreenReport(int formPixelsPerInch, IProcessUserMessage &messages,
                                                       const IJarnReportTextMeasurer *measurer)
    : FAFormPixelsPerInch(formPixelsPerInch), FMessages(messages), FMeasurer(measurer)
{
}

// Draws what the last UpdateReport put into the document, with the drawer made in that call.
void TZozovaPatientScreenReport::Draw()
{
    DrawZozovaScreenReport(Drawer(), *FDocument, FStyle.get());
}

TJarnReportScreenPage *TZozovaPatientScreenReport::FirstPage() const
{
    return FirstScreenPage(Drawer());
}

// Runs at each UpdateReport, so the message handler and any measurer given to the constructor must
// stay valid for as long as the report is updated. A null measurer is allowed. The 500 serves as
// both dimensions.
std::unique_ptr<TJarnReportDrawer> TZozovaPatientScreenReport::CreateDrawer()
{
    return ZozovaScreenDrawer(FAFormPixelsPerInch, 500, FMessages, FMeasurer);
}

// TZozovaPatientPrinterReport

TZozovaPatientPrinterReport::TZozovaPatientPrinterReport(TPrintTarget &printer, int screenPixelsPerInch,
                                                         IProcessUserMessage &messages)
    : FPrinter(printer), FScreenPixelsPerInch(screenPixelsPerInch), FMessages(messages)
{
}

// Makes a new drawer on the same print target at each UpdateReport; the target and the message
// handler belong to the caller and must still exist then.
std::unique_ptr<TJarnReportDrawer> TZozovaPatientPrinterReport::CreateDrawer()
{
    return ZozovaPrinterDrawer(FPrinter, FScreenPixelsPerInch, FMessages);
}
