/*
 * Lists the explanations that a day interpretation of the current record gives and shows the
 * details of the selected one. A record change leads to RefreshDecisions, which checks the event
 * order, calculates from a copy of the settings and picks one of three stacked pages.
 * FillDecisions copies each explanation into the hidden roles of a list item, so nothing on screen
 * depends on the calculation afterwards. SelectionChanged then fills the detail fields from those
 * roles alone.
 */
#include "graphs_reports/ui/umarginaldecisions.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpreter.h"
#include "analysis/ukeldrainterpretation.h"
#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "foundation/ui/ilimage.h"
#include "foundation/ui/jarnpagecontrol.h"
#include "foundation/uiusermessageprocessor.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "record/uobjects_record.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The values are page indexes: their order has to match the names given to setPanelsList in the
// constructor and the numbers that PageIndex promises its callers.
enum TDecisionPage
{
    dpMain,
    dpBadData,
    dpNoWarnings
};

// What the hidden values of a list item hold.
enum TItemRole
{
    // Qt keeps the roles below UserRole for itself, among them the item's text and icon, so the
    // hidden values start here.
    roleStart = Qt::UserRole,
    roleEnd,
    roleType,
    roleSequence,
    roleExplanation,
    roleImage
};

// Sizes the table of looks, whose positions are the explanation types 0 to 7; a further type needs
// both a larger count and a row in its place.
constexpr int ExplanationTypeCount = 8;

// The label has no parent yet: the layout it is added to gives it one, and with that an owner. Its
// text can be selected with the mouse, so a value can be copied from the window.
QLabel *ValueLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *Panel(const char *name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

QLabel *CentredLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

QLabel *WarningPicture()
{
    auto *picture = new QLabel;
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    picture->setAlignment(Qt::AlignHCenter);
    return picture;
}

} // namespace

QList<QPixmap> ExplanationTypeImages()
{
    // A disc in the type's colour with the type's initial: excluded and left out in red, created and kept
    // in green, unusual lengths in amber.
    struct TLook
    {
        QColor Colour;
        QChar Letter;
    };
    const TLook looks[ExplanationTypeCount] = {{QColor(200, 40, 40), u'X'},  {QColor(40, 150, 60), u'C'},
                                               {QColor(200, 40, 40), u'F'},  {QColor(200, 40, 40), u'L'},
                                               {QColor(40, 150, 60), u'K'},  {QColor(220, 150, 20), u'S'},
                                               {QColor(220, 150, 20), u'U'}, {QColor(60, 90, 190), u'+'}};
    QList<QPixmap> images;
    for (const TLook &look : looks) {
        QPixmap image(32, 32);
        // A new pixmap has undefined contents, so it is cleared before painting; the transparent
        // corners let the list's background show round the disc.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(look.Colour.darker(140), 2));
        painter.setBrush(look.Colour);
        // The circle runs from 2 to 30 and its pen, 2 wide, adds 1 on each side, so the outline
        // covers 1 to 31 and is not cut off by the 32 pixel image.
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(look.Letter));
        images << image;
    }
    return images;
}

TfMarginalInterpretationDecisions::TfMarginalInterpretationDecisions(QWidget *parent)
    : TfCurrentSerialSpirometryRecordMDI(parent), lvMarginals(new QListWidget), iliWarning(new TILImage),
      lblSequence(ValueLabel("lblSequence")), lblType(ValueLabel("lblType")), lblFrom(ValueLabel("lblFrom")),
      lblTo(ValueLabel("lblTo")), mDetails(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("MarginalInterpretationDecisions"));
    setWindowTitle(QStringLiteral("Marginal \"Interpretation\" Decisions"));
    setHelpUrl(HelpPageUrl(1400));

    auto *form = new QWidget;
    auto *stack = new QGridLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);

    QWidget *pnlMain = Panel("pnlMain", form);
    // One set of pictures serves both places: the image list of iliWarning here, and the list
    // icons, which FillDecisions reads back from iliWarning. Both are indexed by explanation type.
    const QList<QPixmap> images = ExplanationTypeImages();
    lvMarginals->setObjectName(QStringLiteral("lvMarginals"));
    lvMarginals->setViewMode(QListView::IconMode);
    lvMarginals->setIconSize(QSize(32, 32));
    lvMarginals->setResizeMode(QListView::Adjust);
    lvMarginals->setMovement(QListView::Static);
    lvMarginals->setSpacing(4);
    iliWarning->setObjectName(QStringLiteral("iliWarning"));
    iliWarning->setImageList(images);
    iliWarning->setBGColor(Qt::white);
    iliWarning->setILIndex(-1);
    mDetails->setObjectName(QStringLiteral("mDetails"));
    mDetails->setReadOnly(true);
    auto *pnlBottom = new QWidget;
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(147);
    auto *bottom = new QGridLayout(pnlBottom);
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setFixedSize(36, 36);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(iliWarning);
    bottom->addWidget(frame, 0, 0, 1, 2, Qt::AlignLeft);
    const std::pair<const char *, QLabel *> fields[] = {
        {"Sequence:", lblSequence}, {"Type:", lblType}, {"From:", lblFrom}, {"To:", lblTo}};
    int row = 1;
    for (const auto &[caption, value] : fields) {
        bottom->addWidget(new QLabel(QLatin1String(caption)), row, 0);
        // The caption is placed first because the increment happens here, with the value. The four
        // fields take rows 1 to 4 and leave row at 5, which becomes the stretching row, and
        // mDetails spans row + 1 = 6 rows, from 0 to 5.
        bottom->addWidget(value, row++, 1);
    }
    bottom->setRowStretch(row, 1);
    bottom->addWidget(mDetails, 0, 2, row + 1, 1);
    bottom->setColumnStretch(2, 1);
    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(8, 8, 8, 0);
    main->addWidget(lvMarginals, 1);
    main->addWidget(pnlBottom);

    QWidget *pnlBadData = Panel("pnlBadData", form);
    auto *bad = new QVBoxLayout(pnlBadData);
    bad->addStretch();
    bad->addWidget(WarningPicture());
    bad->addWidget(CentredLabel(QStringLiteral("The event markers (WSEB) are in the wrong order.")));
    bad->addWidget(CentredLabel(QStringLiteral("Please correct them from the data sheet.")));
    bad->addStretch();

    QWidget *pnlNoWarnings = Panel("pnlNoWarnings", form);
    auto *none = new QVBoxLayout(pnlNoWarnings);
    none->addStretch();
    none->addWidget(
        CentredLabel(QStringLiteral("The \"interpretation\" for this patient has no marginal cases.")));
    none->addStretch();

    for (QWidget *panel : {pnlMain, pnlBadData, pnlNoWarnings})
        stack->addWidget(panel, 0, 0);
    cpcDisplay = new TJarnPageControl(form);
    // These strings repeat the object names given to Panel above, in the order of TDecisionPage.
    // Renaming a panel or moving a page means changing both places.
    cpcDisplay->setPanelsList(
        {QStringLiteral("pnlMain"), QStringLiteral("pnlBadData"), QStringLiteral("pnlNoWarnings")});
    cpcDisplay->setPageIndex(dpMain);
    setWidget(form);
    resize(492, 316);

    connect(lvMarginals, &QListWidget::currentItemChanged, this,
            &TfMarginalInterpretationDecisions::SelectionChanged);
}

int TfMarginalInterpretationDecisions::PageIndex() const
{
    return cpcDisplay->PageIndex();
}

void TfMarginalInterpretationDecisions::RecordChangedRecheck()
{
    // The base handles the change first, so RecordL is read after its work is done.
    TfCurrentSerialSpirometryRecordMDI::RecordChangedRecheck();
    RefreshDecisions();
}

void TfMarginalInterpretationDecisions::RefreshDecisions()
{
    // Without a record the method leaves the list and the page as they are.
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return;
    // The event order is tested before any calculation: with the markers in the wrong order the
    // old decisions are cleared and the user is sent to the data sheet instead.
    if (!record->Timeline()->ValidEventOrder()) {
        ClearDecisions();
        cpcDisplay->setPageIndex(dpBadData);
        return;
    }
    TInterpretationContainer settings;
    // The settings are copied because the day option is switched on next, and that must not alter
    // the record's own interpretation.
    settings.Editable()->Copy(*record->Demographic()->SolarInterpretation());
    settings.Editable()->setDay(true);
    // Declared outside the try block so that it outlives it. If the calculation throws, the
    // pointer stays null, the message goes to the sink and the test for a day interpretation below
    // takes over.
    std::unique_ptr<TCalculateTelvo2bScore> calculation;
    try {
        // The explanations come from the day interpretation alone: the scores are not read.
        calculation = CalculateRecord(*record, *settings.Locked(), GraphWindowSink(),
                                      TCalculationExtent::ItemsAndOutliers);
    } catch (const std::exception &e) {
        GraphWindowSink().processUserMessage(QString(), ExceptionMessage(e), QString());
    }
    // Each step can be missing, so each is tested. The day interpretation is reached through the
    // calculation, which has to stay alive until FillDecisions has returned.
    const TKeldraInterpretation *day =
        calculation && calculation->Interpreter() ? calculation->Interpreter()->DayInterpreter() : nullptr;
    if (!day) {
        ClearDecisions();
        cpcDisplay->setPageIndex(dpNoWarnings);
        return;
    }
    FillDecisions(*day);
}

void TfMarginalInterpretationDecisions::FillDecisions(const TKeldraInterpretation &interpretation)
{
    {
        // Clearing and filling the list would announce changes of the current item halfway
        // through. The inner block ends the silence before setCurrentRow, whose signal is the one
        // that fills the details.
        const QSignalBlocker blocker(lvMarginals);
        ClearDecisions();
        const QList<QPixmap> images = iliWarning->ImageList();
        const TExplanationList &explanations = interpretation.Explanations();
        for (int i = 0; i < explanations.Count(); ++i) {
            const TExplanationObject &explanation = *explanations.getByIndex(i);
            auto *item = new QListWidgetItem(FormatDateTime(QStringLiteral("dd/mm"), explanation.StartDate));
            // A type without a picture, such as -1 or 8 with eight images, gives an item without
            // an icon; its dates and text are still listed.
            if (explanation.ExpType >= 0 && explanation.ExpType < images.size())
                item->setIcon(images[explanation.ExpType]);
            item->setData(roleStart,
                          FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), explanation.StartDate));
            item->setData(roleEnd, FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), explanation.EndDate));
            item->setData(roleType, explanation.ExplanationTypeDescription());
            item->setData(roleSequence, explanation.Sequence);
            item->setData(roleExplanation, explanation.Explanation);
            item->setData(roleImage, explanation.ExpType);
            lvMarginals->addItem(item);
        }
        cpcDisplay->setPageIndex(explanations.Count() > 0 ? dpMain : dpNoWarnings);
    }
    if (lvMarginals->count() > 0) {
        lvMarginals->setCurrentRow(0);
        // The focus moves to the list only if this window is already the active one, so a refresh
        // caused by work elsewhere does not pull the keyboard away.
        if (isActiveWindow() && cpcDisplay->PageIndex() == dpMain)
            lvMarginals->setFocus();
    }
}

void TfMarginalInterpretationDecisions::ClearDecisions()
{
    // Called without a signal blocker, this may report that no item is current; SelectionChanged
    // returns on that, and the fields are emptied below.
    lvMarginals->clear();
    mDetails->clear();
    for (QLabel *label : {lblSequence, lblType, lblFrom, lblTo})
        label->clear();
    iliWarning->setILIndex(-1);
}

void TfMarginalInterpretationDecisions::SelectionChanged()
{
    const QListWidgetItem *item = lvMarginals->currentItem();
    // The signal also arrives when the list loses its current item, and then there are no roles to
    // read.
    if (!item)
        return;
    mDetails->setPlainText(item->data(roleExplanation).toString());
    iliWarning->setILIndex(item->data(roleImage).toInt());
    lblSequence->setText(QString::number(item->data(roleSequence).toInt()));
    lblType->setText(item->data(roleType).toString());
    lblFrom->setText(item->data(roleStart).toString());
    lblTo->setText(item->data(roleEnd).toString());
}
