/*
 * Runs the demographics dialog on a private copy of a record, so that Cancel discards the edits
 * and OK copies them back only if the copy was modified. ShowModal makes the copy; showing the
 * form fills the controls through RecordToControls, which also remembers what the fields
 * displayed. OK runs actnSaveExecute and ControlsToRecord, which stores the fields whose display
 * has changed since. Agents and work exposures are edited directly in the copy, while treatments,
 * development sets and jobs wait in their list controls until OK. Reading values belong to one
 * reading type at a time and are stored before another type is shown.
 */
#include "shell/ui/uheaderdataentry.h"

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/helppages.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/multilinecombobox.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_record.h"
#include "record/uobjects_workexposures.h"
#include "shell/eprlookups.h"
#include "shell/headerlists.h"
#include "shell/shellquestions.h"
#include "shell/ui/actionbutton.h"
#include "shell/ui/inputquery.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/ui/uaddworkexposure.h"
#include "shell/ui/ufeprselectvalue.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int HeaderHelpPage = 4485;
// The tooltip set in MakePatientInfoPage names the same figure, so the two change together.
constexpr int MaxTypedIDLength = 14;
// TDateTime of 1 January 100 and 31 December 9999, the range the date picker can show.
constexpr TDateTime FirstShowableDate = -657434;
constexpr TDateTime LastShowableDate = 2958465;

// The caption picked from the menu is also the text stored, and Listed compares texts exactly. A
// changed spelling would no longer match treatments that records hold already.
const char *const TreatmentCaptions[] = {"No Treatment",
                                         "Inhaled short acting b-agonist",
                                         "Inhaled long acting b-agonist",
                                         "Inhaled Steroids",
                                         "Oral Steroids",
                                         "Nasal Steroids",
                                         "Inhaled Anti-Cholinergic Bronchodialtor",
                                         "Oral Anti-Cholinergic Bronchodilator",
                                         "Inhaled Cromoglycate Therapy",
                                         "Oral Leukotriene Antagonists",
                                         "Beta Blockers"};
const char *const OtherTreatment = "Other (please specify)";

// Handed to StringToSex one by one in this order by BodyValuesToRecord, so the positions matter as
// much as the texts.
const QString SexTexts[] = {QStringLiteral("Unknown"), QStringLiteral("Male"), QStringLiteral("Female"),
                            QStringLiteral("Various")};

// Each exposure as a square of its colour, outlined in black, followed by its description.
class TWorkExposureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole row itself, selection included. In a row 20 pixels high starting at 0 the
    // square is 18 wide and starts at 1, and the text starts at 18 + 1 + 4 = 23, which leaves a
    // gap of 4 behind the square.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses the same painter for its other rows, so pen and brush are put back by
        // restore at the end.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const int side = option.rect.height() - 2;
        const QRect square(option.rect.left() + 1, option.rect.top() + 1, side, side);
        painter->setPen(Qt::black);
        // The colour is the number that WorkExposuresToControls puts into the item's UserRole.
        painter->setBrush(TColorToQColor(index.data(Qt::UserRole).toInt()));
        // An outline one pixel wide falls one pixel beyond the right and bottom of the rectangle
        // given, hence the smaller one.
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = option.rect.adjusted(square.width() + 1 + 4, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    // Adds room for the square, taken as wide as the row is high, and the gap of 4: a text of 100
    // by 16 asks for 120 by 18. The minimum height of 18 keeps the square visible with a small
    // font.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width() + size.height() + 4, std::max(size.height(), 18));
    }
};

// What the user sees in a control, in a form that can be compared later: the text, the row index
// or the check state. Another kind of control gives an invalid QVariant, which equals itself, so
// once remembered it would never count as changed; such a control needs a case of its own here.
QVariant ShownState(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *box = qobject_cast<const QComboBox *>(control))
        return box->currentIndex();
    if (const auto *check = qobject_cast<const QCheckBox *>(control))
        return int(check->checkState());
    return QVariant();
}

QStringList ListTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Compares exactly, case included. except names a row to pass over, which lets a rename keep its
// own text; the default of -1 passes over none.
bool Listed(const QListWidget &list, const QString &text, int except = -1)
{
    for (int i = 0; i < list.count(); ++i)
        if (i != except && list.item(i)->text() == text)
            return true;
    return false;
}

QComboBox *NewList(const char *name, const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    // Opens the list at full length without scrolling; an empty list still asks for one row.
    box->setMaxVisibleItems(std::max(1, int(items.size())));
    // Long items are not to widen the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// An index outside the list leaves the box blank instead of showing a wrong item. ControlsToRecord
// stores nothing from a blank box of this kind, so the value in the record survives.
void SetIndexInRange(QComboBox &box, int index)
{
    box.setCurrentIndex(index >= 0 && index < box.count() ? index : -1);
}

QLabel *Note(const QString &text)
{
    auto *note = new QLabel(text);
    note->setWordWrap(true);
    return note;
}

// Gives an invalid QDate for a value outside the showable range. The condition is written as a
// negated "within range" so that a value that is not a number fails it too.
QDate ToQDate(TDateTime value)
{
    if (!(value >= FirstShowableDate && value <= LastShowableDate))
        return QDate();
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    return QDate(year, month, day);
}

// Returns the type it was given, so that a control can be named while it is created in the
// constructor's initialiser list.
template <class Edit> Edit *Named(Edit *edit, const char *name)
{
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TfHeaderDataEntry::TfHeaderDataEntry(QWidget *parent)
    : TJarnForm(parent), pcData(new QTabWidget), edtFirstName(Named(new QLineEdit, "edtFirstName")),
      edtMiddleNames(Named(new QLineEdit, "edtMiddleNames")),
      edtFamilyName(Named(new QLineEdit, "edtFamilyName")),
      PatientID(Named(new TTypingLimitedEdit(MaxTypedIDLength), "PatientID")),
      dtpDOB(Named(new TDateEdit, "dtpDOB")),
      lblDOBFuture(new QLabel(QStringLiteral("A date of birth in the future is not stored."))),
      lblDOBNotADate(new QLabel), neAge(Named(new TNumericEdit, "neAge")),
      neHeight(Named(new TNumericEdit, "neHeight")),
      btnCalculate2(new QPushButton(QStringLiteral("Calculate Predicteds"))),
      edtMeterName(Named(new QLineEdit, "edtMeterName")),
      clbTreatments(Named(new TJarnListBox, "clbTreatments")), pmTreatments(new QMenu(this)),
      btnAddTreatment(new QToolButton), actnAddTreatmentEPR(new QAction(QStringLiteral("Add"), this)),
      actnRenameTreatment(new QAction(QStringLiteral("Rename"), this)),
      actnRemoveTreatment(new QAction(QStringLiteral("Remove"), this)),
      cbHalfScale(Named(new QCheckBox(QStringLiteral("Show graphs at half normal scale")), "cbHalfScale")),
      cbExposures(NewList("cbExposures", {QStringLiteral("Unknown"), QStringLiteral("None"),
                                          QStringLiteral("Original"), QStringLiteral("Increased"),
                                          QStringLiteral("Decreased"), QStringLiteral("Unchanged")})),
      edtWorkplace(Named(new QLineEdit, "edtWorkplace")),
      actnChooseWorkplace(new QAction(QStringLiteral("Choose"), this)),
      clbWorkExposures(Named(new QListWidget, "clbWorkExposures")),
      actnAddWorkExposure(new QAction(QStringLiteral("Add"), this)),
      actnEditWorkExposure(new QAction(QStringLiteral("Edit"), this)),
      actnRemoveWorkExposure(new QAction(QStringLiteral("Remove"), this)), frAgents(new TfrAgents),
      frJobs(new TfrJobs), nePredicted(Named(new TNumericEdit, "nePredicted")),
      btnCalculate(new QPushButton(QStringLiteral("Calculate Predicteds"))),
      neLowerRange(Named(new TNumericEdit, "neLowerRange")),
      neUpperRange(Named(new TNumericEdit, "neUpperRange")), neLower95(Named(new TNumericEdit, "neLower95")),
      neUpper95(Named(new TNumericEdit, "neUpper95")), cbPosGS(Named(new TMultiLineComboBox, "cbPosGS")),
      cbNegGS(Named(new TMultiLineComboBox, "cbNegGS")), clbDevSets(Named(new TJarnListBox, "clbDevSets")),
      btnAddDevSet(new QToolButton), actnAddDevSetEPR(new QAction(QStringLiteral("Add"), this)),
      actnRenameDevSet(new QAction(QStringLiteral("Rename"), this)),
      actnRemoveDevSet(new QAction(QStringLiteral("Remove"), this)),
      actnSave(new QAction(QStringLiteral("&OK"), this)), OKBtn(new QPushButton(QStringLiteral("&OK"))),
      CancelBtn(new QPushButton(QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Patient Demographics"));
    setHelpUrl(HelpPageUrl(HeaderHelpPage));

    // Where ControlsToRecord or ReadingValuesToControls casts a row index to an enumeration, as
    // for meter type, reading type, instruction, confounding factor and the two gold standards,
    // row and enumeration value must be the same number. Race, sex and exposure go by their text
    // instead.
    QStringList texts;
    MeterTypesToStrings(texts, false);
    cbMeterType = NewList("cbMeterType", texts);
    ReadingTypesToStrings(texts);
    cbReadingTypes = NewList("cbReadingTypes", texts);
    PredictedRacesToStrings(texts, false);
    cbRace = NewList("cbRace", texts);
    InstructionTypesToStrings(texts, false);
    cbInstruction = NewList("cbInstruction", texts);
    SexesToStrings(texts, false);
    cbSex = NewList("cbSex", texts);
    ConfoundingFactorsToStrings(texts, false);
    cbConfound = NewList("cbConfound", texts);
    PosGSReasonsToStrings(texts, false);
    cbPosGS->addItems(texts);
    NegGSReasonsToStrings(texts, false);
    cbNegGS->addItems(texts);
    // These two are not made by NewList, so they get its width settings here.
    for (QComboBox *box : {static_cast<QComboBox *>(cbPosGS), static_cast<QComboBox *>(cbNegGS)}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    for (QComboBox *box : {cbReadingTypes, cbRace, cbInstruction, cbSex, cbConfound,
                           static_cast<QComboBox *>(cbPosGS), static_cast<QComboBox *>(cbNegGS)})
        box->setCurrentIndex(0);

    // The pages place the combo boxes created above, so they are built after them.
    tsPatientInfo = MakePatientInfoPage();
    tsRecordInfo = MakeRecordInfoPage();
    tsWorkplace = MakeWorkplacePage();
    tsReadings = MakeReadingsPage();
    tsFurtherUse = MakeFurtherUsePage();
    pcData->addTab(tsPatientInfo, QStringLiteral("Patient Info"));
    pcData->addTab(tsRecordInfo, QStringLiteral("Record Info"));
    pcData->addTab(tsWorkplace, QStringLiteral("Workplace"));
    pcData->addTab(tsReadings, QStringLiteral("Readings"));
    pcData->addTab(tsFurtherUse, QStringLiteral("Further Use"));

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Discard changes for current patient and close window"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, actnSave, &QAction::trigger);
    // The button follows the action: a click triggers it, and a change of its enabled state is
    // passed on to the button.
    connect(actnSave, &QAction::changed, OKBtn, [this] { OKBtn->setEnabled(actnSave->isEnabled()); });
    connect(actnSave, &QAction::triggered, this, [this] { Guarded([this] { actnSaveExecute(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    QHBoxLayout *buttons = CreateButtonRow({OKBtn, CancelBtn});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcData, 1);
    layout->addLayout(buttons);
    resize(411, 420);
}

// Defined here, where the includes make the record container a complete type, which the unique_ptr
// holding it needs to delete it.
TfHeaderDataEntry::~TfHeaderDataEntry() = default;

QWidget *TfHeaderDataEntry::MakePatientInfoPage()
{
    auto *page = new QWidget;
    PatientID->setToolTip(QStringLiteral("The patient ID (maximum of 14 characters)"));
    dtpDOB->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDOB->setCalendarPopup(true);
    // dtpDOB is declared as a QDateEdit but created as a TDateEdit in the constructor. The casts
    // in this class rely on that.
    auto &dob = static_cast<TDateEdit &>(*dtpDOB);
    dob.SetUnknownText(QStringLiteral("unknown"));
    // With this the box holds on to a text that is no date, and ShowDateOfBirthNotADate can quote
    // it in the warning below.
    dob.setKeepsInvalidText(true);
    lblDOBFuture->setObjectName(QStringLiteral("lblDOBFuture"));
    lblDOBNotADate->setObjectName(QStringLiteral("lblDOBNotADate"));
    for (QLabel *warning : {lblDOBFuture, lblDOBNotADate}) {
        warning->setStyleSheet(QStringLiteral("color: red"));
        warning->setWordWrap(true);
        warning->hide();
    }
    neHeight->setMode(neetFloat);
    neAge->setMaximumWidth(60);
    neHeight->setMaximumWidth(60);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(FieldLabel(QStringLiteral("First &Name"), edtFirstName), edtFirstName);
    form->addRow(FieldLabel(QStringLiteral("Middle Names"), edtMiddleNames), edtMiddleNames);
    form->addRow(FieldLabel(QStringLiteral("Family Name"), edtFamilyName), edtFamilyName);
    form->addRow(FieldLabel(QStringLiteral("Patient &ID"), PatientID), PatientID);
    form->addRow(FieldLabel(QStringLiteral("Date of Birth"), dtpDOB), dtpDOB);
    form->addRow(QString(), lblDOBFuture);
    form->addRow(QString(), lblDOBNotADate);
    form->addRow(FieldLabel(QStringLiteral("Age"), neAge), neAge);
    form->addRow(FieldLabel(QStringLiteral("Height (m)"), neHeight), neHeight);
    form->addRow(FieldLabel(QStringLiteral("Race"), cbRace), cbRace);
    form->addRow(FieldLabel(QStringLiteral("Sex"), cbSex), cbSex);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(btnCalculate2, 0, Qt::AlignRight);
    layout->addStretch();
    layout->addWidget(Note(QStringLiteral(
        "No personally identifiable details are ever sent to or stored on the Telvo Server.")));

    // Only notes that the user changed the date. The work waits for editingFinished, so a date
    // typed halfway is neither stored nor turned into an age. Changes made while loading do not
    // count.
    connect(dtpDOB, &QDateEdit::dateChanged, this, [this] {
        if (!FLoading)
            FDOBChanged = true;
    });
    connect(dtpDOB, &QDateEdit::editingFinished, this, [this] { Guarded([this] { dtpDOBChange(); }); });
    connect(&dob, &TDateEdit::InvalidTextChanged, this, &TfHeaderDataEntry::ShowDateOfBirthNotADate);
    connect(btnCalculate2, &QPushButton::clicked, this, [this] { Guarded([this] { btnCalculateClick(); }); });
    return page;
}

QWidget *TfHeaderDataEntry::MakeRecordInfoPage()
{
    auto *page = new QWidget;
    // Each action captures its own copy of the text, since the loop's string is gone by the time
    // the menu is used.
    for (const char *caption : TreatmentCaptions) {
        const QString text = QString::fromLatin1(caption);
        pmTreatments->addAction(text, this, [this, text] { AddTreatment(text); });
    }
    pmTreatments->addAction(QString::fromLatin1(OtherTreatment), this, [this] { AddOtherTreatment(); });
    btnAddTreatment->setText(QStringLiteral("Add"));
    btnAddTreatment->setMenu(pmTreatments);
    btnAddTreatment->setPopupMode(QToolButton::InstantPopup);
    btnAddTreatment->setMinimumWidth(60);
    connect(actnAddTreatmentEPR, &QAction::triggered, this,
            [this] { Guarded([this] { AddTreatmentEPR(); }); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so
    // RecordToControls has to call cbMeterTypeClick itself.
    connect(cbMeterType, &QComboBox::activated, this, &TfHeaderDataEntry::cbMeterTypeClick);
    QLayout *treatments = MakeNameList(*clbTreatments, btnAddTreatment,
                                       {actnAddTreatmentEPR, actnRenameTreatment, actnRemoveTreatment},
                                       QStringLiteral("Treatment:"), QStringLiteral("Treatment: "));

    auto *grid = new QGridLayout(page);
    grid->addWidget(FieldLabel(QStringLiteral("Meter &Type"), cbMeterType), 0, 0);
    grid->addWidget(cbMeterType, 0, 1);
    grid->addWidget(FieldLabel(QStringLiteral("&Meter Name (if Other)"), edtMeterName), 1, 0);
    grid->addWidget(edtMeterName, 1, 1);
    grid->addWidget(FieldLabel(QStringLiteral("Treatments"), clbTreatments), 2, 0, Qt::AlignTop);
    grid->addLayout(treatments, 2, 1);
    grid->addWidget(FieldLabel(QStringLiteral("Confounding factors"), cbConfound), 3, 0);
    grid->addWidget(cbConfound, 3, 1);
    grid->addWidget(cbHalfScale, 4, 1);
    // Kept in a member because FormShow hides the label together with its box outside research
    // mode.
    lblInstruction = FieldLabel(QStringLiteral("Patient Instruction"), cbInstruction);
    grid->addWidget(lblInstruction, 5, 0);
    grid->addWidget(cbInstruction, 5, 1);
    grid->addWidget(FieldLabel(QStringLiteral("Level of Exposure"), cbExposures), 6, 0);
    grid->addWidget(cbExposures, 6, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TfHeaderDataEntry::MakeWorkplacePage()
{
    auto *page = new QWidget;
    // The view does not take ownership of a delegate, so the list is made its parent.
    clbWorkExposures->setItemDelegate(new TWorkExposureDelegate(clbWorkExposures));
    connect(actnChooseWorkplace, &QAction::triggered, this,
            [this] { Guarded([this] { ChooseWorkplace(); }); });
    connect(actnAddWorkExposure, &QAction::triggered, this,
            [this] { Guarded([this] { AddWorkExposure(); }); });
    connect(actnEditWorkExposure, &QAction::triggered, this,
            [this] { Guarded([this] { EditWorkExposure(); }); });
    connect(actnRemoveWorkExposure, &QAction::triggered, this,
            [this] { Guarded([this] { RemoveWorkExposure(); }); });
    connect(clbWorkExposures, &QListWidget::itemSelectionChanged, this,
            &TfHeaderDataEntry::UpdateListActions);

    auto *workplace = new QHBoxLayout;
    workplace->addWidget(edtWorkplace, 1);
    workplace->addWidget(ActionButton(actnChooseWorkplace));
    auto *exposureButtons = new QVBoxLayout;
    for (QAction *action : {actnAddWorkExposure, actnEditWorkExposure, actnRemoveWorkExposure})
        exposureButtons->addWidget(ActionButton(action));
    exposureButtons->addStretch();
    auto *exposures = new QHBoxLayout;
    exposures->addWidget(clbWorkExposures, 1);
    exposures->addLayout(exposureButtons);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(FieldLabel(QStringLiteral("Workplace"), edtWorkplace));
    layout->addLayout(workplace);
    layout->addWidget(FieldLabel(QStringLiteral("Work Exposures"), clbWorkExposures));
    layout->addLayout(exposures, 1);
    layout->addWidget(FieldLabel(QStringLiteral("Agents"), frAgents));
    layout->addWidget(frAgents, 1);
    auto *jobsCaption = new QHBoxLayout;
    jobsCaption->addWidget(FieldLabel(QStringLiteral("Jobs"), frJobs));
    jobsCaption->addWidget(new QLabel(QStringLiteral("(tick if exposed)")));
    jobsCaption->addStretch();
    layout->addLayout(jobsCaption);
    layout->addWidget(frJobs, 1);
    layout->addWidget(
        Note(QStringLiteral("These details are stored on the Telvo Server. Please leave out any "
                            "information that would identify an individual.")));
    return page;
}

QWidget *TfHeaderDataEntry::MakeReadingsPage()
{
    auto *page = new QWidget;
    auto *margin = new QWidget;
    margin->setFixedHeight(8);

    // The advanced controls are split over two panels because the predicted value stands between
    // them and stays visible when FormShow hides both.
    padvancedmode = new QWidget;
    auto *advanced = new QFormLayout(padvancedmode);
    advanced->addRow(FieldLabel(QStringLiteral("Reading Type"), cbReadingTypes), cbReadingTypes);

    pbasicmode = new QWidget;
    auto *basic = new QHBoxLayout(pbasicmode);
    basic->addWidget(FieldLabel(QStringLiteral("Predicted Value"), nePredicted));
    basic->addWidget(nePredicted);
    basic->addWidget(btnCalculate);
    basic->addStretch();

    padvancedmode2 = new QWidget;
    auto *ranges = new QGridLayout(padvancedmode2);
    ranges->addWidget(FieldLabel(QStringLiteral("Acceptable Range"), neLowerRange), 0, 0);
    ranges->addWidget(neLowerRange, 0, 1);
    ranges->addWidget(new QLabel(QStringLiteral("to")), 0, 2);
    ranges->addWidget(neUpperRange, 0, 3);
    lbl95 = Note(QStringLiteral("Or leave blank to use the 95% Confidence Interval"));
    ranges->addWidget(lbl95, 1, 0, 1, 4);
    ranges->addWidget(neLower95, 2, 1);
    ranges->addWidget(new QLabel(QStringLiteral("to")), 2, 2);
    ranges->addWidget(neUpper95, 2, 3);
    ranges->setColumnStretch(4, 1);
    for (TNumericEdit *edit : {nePredicted, neLowerRange, neUpperRange, neLower95, neUpper95})
        edit->setMaximumWidth(70);
    // Shown for information only: ReadingValuesToRecord does not store these two.
    for (TNumericEdit *edit : {neLower95, neUpper95})
        edit->setReadOnly(true);

    connect(cbReadingTypes, &QComboBox::activated, this,
            [this] { Guarded([this] { cbReadingTypesSelect(); }); });
    connect(btnCalculate, &QPushButton::clicked, this, [this] { Guarded([this] { btnCalculateClick(); }); });

    auto *stack = new QVBoxLayout(page);
    for (QWidget *panel : {margin, padvancedmode, pbasicmode, padvancedmode2})
        stack->addWidget(panel);
    stack->addStretch();
    return page;
}

// Builds a list with its buttons and connects Rename and Remove by their position in actions; the
// caller connects the first action and the add button. The handlers refer to the list itself,
// which must live as long as the dialog, but hold copies of the two texts.
QLayout *TfHeaderDataEntry::MakeNameList(TJarnListBox &list, QToolButton *add,
                                         const QList<QAction *> &actions, const QString &prompt,
                                         const QString &duplicatePrefix)
{
    // The actions are the EPR's Add, Rename and Remove.
    connect(actions[1], &QAction::triggered, this,
            [this, &list, prompt, duplicatePrefix] { RenameListItem(list, prompt, duplicatePrefix); });
    // takeItem gives the item away, so it is deleted here. Without a current row it returns null,
    // and deleting null does nothing.
    connect(actions[2], &QAction::triggered, this, [this, &list] {
        delete list.takeItem(list.currentRow());
        UpdateListActions();
    });
    connect(&list, &QListWidget::itemSelectionChanged, this, &TfHeaderDataEntry::UpdateListActions);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(add);
    for (QAction *action : actions)
        buttons->addWidget(ActionButton(action));
    buttons->addStretch();
    auto *panel = new QHBoxLayout;
    panel->addWidget(&list, 1);
    panel->addLayout(buttons);
    return panel;
}

QWidget *TfHeaderDataEntry::MakeFurtherUsePage()
{
    auto *page = new QWidget;
    btnAddDevSet->setText(QStringLiteral("Add"));
    btnAddDevSet->setMinimumWidth(60);
    connect(btnAddDevSet, &QToolButton::clicked, this, [this] {
        QString text;
        // Cancel and an empty answer both add nothing.
        if (InputQuery(QStringLiteral("Development Set:"), text) && !text.isEmpty())
            AddDevSet(text);
    });
    connect(actnAddDevSetEPR, &QAction::triggered, this, [this] {
        Guarded([this] {
            QString value;
            // lookups is null when there is no EPR; the test then stops before the tables are
            // read.
            if (IEPRLookups *lookups = EPRLookups();
                lookups && ChooseEPRValue(lookups->TableValues(eltDevSets, QStringLiteral("name")),
                                          QStringLiteral("Development Set"), value))
                AddDevSet(value);
        });
    });
    QLayout *sets =
        MakeNameList(*clbDevSets, btnAddDevSet, {actnAddDevSetEPR, actnRenameDevSet, actnRemoveDevSet},
                     QStringLiteral("Development Set:"), QStringLiteral("Set: "));

    auto *grid = new QGridLayout(page);
    grid->addWidget(FieldLabel(QStringLiteral("Positive Gold Standard"), cbPosGS), 0, 0);
    grid->addWidget(cbPosGS, 0, 1);
    grid->addWidget(FieldLabel(QStringLiteral("Negative Gold Standard"), cbNegGS), 1, 0);
    grid->addWidget(cbNegGS, 1, 1);
    grid->addWidget(FieldLabel(QStringLiteral("Development Sets"), clbDevSets), 2, 0, Qt::AlignTop);
    grid->addLayout(sets, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

// Runs the dialog on the record and returns exec's result. The record passed in is not written
// before OK, and after an OK without a change it is not written at all.
int TfHeaderDataEntry::ShowModal(TSpirometryRecordContainer &record)
{
    FOriginalPatient = &record;
    const bool epr = EPRLookupsShown();
    // Of the two ways to add a treatment or a development set one is shown, the EPR's pick list or
    // the free entry. Choosing a workplace from the EPR has no such counterpart, since its box can
    // always be typed in.
    for (QAction *action : {actnChooseWorkplace, actnAddTreatmentEPR, actnAddDevSetEPR})
        action->setVisible(epr);
    btnAddTreatment->setVisible(!epr);
    btnAddDevSet->setVisible(!epr);

    FOurPatient = std::make_unique<TSpirometryRecordContainer>();
    FOurPatient->Editable()->Copy(*record.Locked(), true);
    // Cleared after the copying, so that a set flag after exec means a change made in the dialog.
    FOurPatient->Editable()->setModified(false);
    // Needs FOriginalPatient, which CanSave asks whether it is read-only.
    actnSaveUpdate();

    // Cleans up on every way out, an exception included. The agents and jobs frames point into the
    // copy, so they let go of it before it is destroyed. The form is reused from the cache and
    // must not keep pointers to this record.
    struct TForget
    {
        TfHeaderDataEntry &Form;
        ~TForget()
        {
            Form.frAgents->setAgents(nullptr);
            Form.frJobs->setJobs(nullptr);
            Form.FOurPatient.reset();
            Form.FOriginalPatient = nullptr;
        }
    } forget{*this};
    const int result = exec();
    // Runs before forget is destroyed, while the copy still exists.
    if (result == QDialog::Accepted && FOurPatient->Locked()->Modified())
        record.Editable()->Copy(*FOurPatient->Locked(), false);
    return result;
}

// The controls are filled when the form is shown, by which time ShowModal has made the copy.
void TfHeaderDataEntry::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TfHeaderDataEntry::FormShow()
{
    const bool research = TelvoOptions().checkUIMode(uimResearch);
    pcData->setTabVisible(pcData->indexOf(tsFurtherUse), research);
    lblInstruction->setVisible(research);
    cbInstruction->setVisible(research);
    padvancedmode->setVisible(research);
    padvancedmode2->setVisible(research);
    // Set before RecordToControls, which loads the reading values of the type selected here. The
    // form may still have another type selected from its last use, and outside research mode the
    // box is hidden, so the user could not change it back.
    cbReadingTypes->setCurrentIndex(ortPEF);
    RecordToControls();
    // A reused form would otherwise open on the page it was left on.
    pcData->setCurrentWidget(tsPatientInfo);
    edtFirstName->setFocus();
}

// Sets the button as well, because the action reports a change only when its state really
// switches.
void TfHeaderDataEntry::actnSaveUpdate()
{
    actnSave->setEnabled(CanSave());
    OKBtn->setEnabled(actnSave->isEnabled());
}

// A read-only record can be looked at, but OK stays disabled.
bool TfHeaderDataEntry::CanSave() const
{
    return FOriginalPatient && !FOriginalPatient->Locked()->IsReadOnly();
}

// Checks the date of birth before anything is stored. If storing throws, accept is not reached:
// Guarded shows the message and the dialog stays open.
void TfHeaderDataEntry::actnSaveExecute()
{
    if (!DateOfBirthReadable())
        return;
    ControlsToRecord(FOurPatient.get());
    accept();
}

// Called whenever the kept text changes, also when it is gone; the last line then hides the
// warning.
void TfHeaderDataEntry::ShowDateOfBirthNotADate()
{
    const auto &dob = static_cast<const TDateEdit &>(*dtpDOB);
    lblDOBNotADate->setText(
        QStringLiteral("\"%1\" is not a date. Type the date of birth as day/month/year, for example "
                       "14/3/1971, or leave the box empty if it is not known.")
            .arg(dob.InvalidText()));
    lblDOBNotADate->setVisible(dob.HasInvalidText());
}

// Takes over a typed date and tells whether it could be read. If not, the page with the box is
// brought to the front first, since the warning stands there and OK can be pressed from any page.
bool TfHeaderDataEntry::DateOfBirthReadable()
{
    // OK's shortcut leaves the focus, and what was typed, in the box.
    if (static_cast<TDateEdit &>(*dtpDOB).TakeTyped())
        return true;
    ShowPatientInfoPage();
    dtpDOB->setFocus();
    return false;
}

void TfHeaderDataEntry::ShowPatientInfoPage()
{
    pcData->setCurrentWidget(tsPatientInfo);
}

// Makes the box the label's buddy, so that a shortcut marked with & in the text moves the focus
// there.
QLabel *TfHeaderDataEntry::FieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    FFieldLabels.append(label);
    return label;
}

// Qt does not support exceptions passing through its event handling, so handlers that can throw
// run through here. Only exceptions derived from std::exception are caught. What the work had
// changed before it threw stays changed.
void TfHeaderDataEntry::Guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        ShowMessage(ExceptionMessage(e));
    }
}

// Records the present display as the state to compare with. A second call for the same control
// replaces the first, which starts the comparison afresh.
void TfHeaderDataEntry::RememberShown(std::initializer_list<const QWidget *> controls)
{
    for (const QWidget *control : controls)
        FShown.insert(control, ShownState(control));
}

// Compares what is displayed, not what is stored, so a value that was rounded for display is not
// written back rounded. A control that was never remembered counts as changed.
bool TfHeaderDataEntry::ControlChanged(const QWidget *control) const
{
    const auto shown = FShown.constFind(control);
    return shown == FShown.constEnd() || *shown != ShownState(control);
}

void TfHeaderDataEntry::RecordToControls()
{
    if (!FOurPatient)
        return;
    // Keeps the date box's signal from being taken for an edit while the controls are filled.
    FLoading = true;
    const TDemographicReadOnly &header = *FOurPatient->Locked()->Demographic();
    edtFirstName->setText(header.FirstName());
    edtMiddleNames->setText(header.MiddleNames());
    edtFamilyName->setText(header.FamilyName());
    PatientID->setLoadedText(header.ID());
    // A name that is not in the list gives -1 and a blank box, and ControlsToRecord then leaves
    // the stored type alone.
    cbMeterType->setCurrentIndex(cbMeterType->findText(header.MeterTypeName()));
    // The third state is offered only when the record holds it, so for a stored yes or no the user
    // switches between those two.
    cbHalfScale->setTristate(header.HalfScale() == tsNotSure);
    cbHalfScale->setCheckState(header.HalfScale() == tsNotSure ? Qt::PartiallyChecked
                               : header.HalfScale() == tsYes   ? Qt::Checked
                                                               : Qt::Unchecked);
    edtMeterName->setText(header.MeterName());
    // Needs the type and the name in place, since it clears the name for any type but the two
    // Other ones. As the fields are remembered further down, the cleared box is the starting state
    // and does not count as an edit.
    cbMeterTypeClick();
    SetIndexInRange(*cbInstruction, header.Instruction());
    neAge->setText(QString::number(header.Age()));
    DateOfBirthToControls();
    // Two decimals are shown: a stored 1.756 reads "1.76". If the box still reads "1.76" at OK,
    // the record keeps 1.756.
    neHeight->setText(QString::asprintf("%1.2f", double(header.Height())));
    cbRace->setCurrentIndex(cbRace->findText(header.RaceString()));
    cbSex->setCurrentIndex(cbSex->findText(header.SexString()));
    edtWorkplace->setText(header.Workplace());
    cbExposures->setCurrentIndex(header.Exposure().isEmpty() ? -1 : cbExposures->findText(header.Exposure()));
    cbConfound->setCurrentIndex(cbConfound->findText(header.ConfoundingFactorsString()));
    SetIndexInRange(*cbPosGS, header.PosGSReason());
    SetIndexInRange(*cbNegGS, header.NegGSReason());
    TreatmentsToControls();
    AgentsToControls();
    WorkExposuresToControls();
    DevSetsToControls();
    JobsToControls();
    ReadingValuesToControls();
    // Comes last, when each field has its final text or row; remembered earlier, the loading
    // itself would look like editing. The reading values are remembered by
    // ReadingValuesToControls, and the date of birth has FDOBChanged instead.
    RememberShown({edtFirstName, edtMiddleNames, edtFamilyName, PatientID, cbMeterType, cbHalfScale,
                   edtMeterName, cbInstruction, neAge, neHeight, cbRace, cbSex, edtWorkplace, cbExposures,
                   cbConfound, cbPosGS, cbNegGS});
    FLoading = false;
}

void TfHeaderDataEntry::DateOfBirthToControls()
{
    const TDateTime dob = FOurPatient->Locked()->Demographic()->DOB();
    // UnknownDate and 0 both mean that no date is known, and so does a value the picker could not
    // show.
    const QDate date = dob == UnknownDate || dob == 0 ? QDate() : ToQDate(dob);
    // The picker's lowest date shows "unknown"; it is lowered below an earlier date of birth, so that a
    // loaded date is shown as it is, never moved to the earliest date the picker takes.
    const QDate unknown =
        date.isValid() && date < FirstDateTaken() ? date.addDays(-1) : FirstDateTaken().addDays(-1);
    // The caller may be loading already, so the flag is put back to what it was and not simply
    // cleared.
    const bool loading = FLoading;
    FLoading = true;
    static_cast<TDateEdit &>(*dtpDOB).DropTypedText();
    // The minimum goes first, since the picker moves a date below it up to it. Either call can
    // report a changed date, which FLoading keeps from counting as an edit.
    dtpDOB->setMinimumDate(unknown);
    dtpDOB->setDate(date.isValid() ? date : unknown);
    FLoading = loading;
    FDOBChanged = false;
    lblDOBFuture->hide();
    neAge->setEnabled(dob == 0 || dob >= Now());
}

// Turns the picker's lowest date, which stands for "unknown", into 0; any later date becomes its
// TDateTime without a time of day.
TDateTime TfHeaderDataEntry::PickerDate() const
{
    const QDate date = dtpDOB->date();
    if (date <= dtpDOB->minimumDate())
        return 0;
    return EncodeDate(date.year(), date.month(), date.day());
}

// Allows a meter name only for the two Other types. For any other type the name is cleared and the
// box takes the button colour to look disabled.
void TfHeaderDataEntry::cbMeterTypeClick()
{
    const int type = cbMeterType->currentIndex();
    const bool other = type == omOtherNonLinear || type == omOtherLinear;
    if (!other)
        edtMeterName->clear();
    edtMeterName->setEnabled(other);
    QPalette colours = edtMeterName->palette();
    colours.setColor(QPalette::Base, palette().color(other ? QPalette::Base : QPalette::Button));
    edtMeterName->setPalette(colours);
}

// The box reports the end of editing also when it was merely visited; without a changed date
// nothing happens.
void TfHeaderDataEntry::dtpDOBChange()
{
    if (FOurPatient && FDOBChanged)
        DateOfBirthToRecord();
}

void TfHeaderDataEntry::DateOfBirthToRecord()
{
    // A date the user did not touch is left as it is stored, unknown or not.
    if (FDOBChanged)
        ApplyDateOfBirth();
}

void TfHeaderDataEntry::ApplyDateOfBirth()
{
    if (!FOurPatient)
        return;
    const TDateTime dob = PickerDate();
    const TDateTime now = Now();
    // An unknown date is 0 here and so never counts as being in the future.
    lblDOBFuture->setVisible(dob > now);
    if (dob != 0 && dob <= now) {
        TDemographic &header = *FOurPatient->Editable()->Demographic();
        header.setDOB(dob);
        const bool empty = FOurPatient->Locked()->Timeline()->Count() == 0;
        // The age is the one at the start of the record, or today's if the record has no entries
        // yet.
        const long double days = (empty ? now : FOurPatient->StartDate()) - dob;
        // A birth after the record's start gives no age.
        if (days >= 0) {
            // Whole years of 365.25 days, the fraction cut off: 12498 days / 365.25 = 34.2 gives
            // 34.
            const int age = int(Trunc(days / 365.25L));
            neAge->setText(QString::number(age));
            header.setAge(age);
            // An age worked out from the date is not to be typed over. The return skips the last
            // line, which opens the box in the other cases.
            neAge->setEnabled(false);
            return;
        }
    }
    neAge->setEnabled(true);
}

// Writes age, height, sex and race into the dialog's copy, each only if its display changed. A
// blank sex or race box has nothing to store and leaves the record's value.
void TfHeaderDataEntry::BodyValuesToRecord()
{
    TDemographic &header = *FOurPatient->Editable()->Demographic();
    if (ControlChanged(neAge))
        header.setAge(neAge->IntegerValue());
    if (ControlChanged(neHeight))
        header.setHeight(float(neHeight->FloatValue()));
    if (ControlChanged(cbSex) && cbSex->currentIndex() >= 0)
        header.setSex(StringToSex(cbSex->currentText(), SexTexts[0], SexTexts[1], SexTexts[2], SexTexts[3]));
    if (ControlChanged(cbRace) && cbRace->currentIndex() >= 0)
        header.setRaceString(cbRace->currentText());
}

// Stores under FlastReadingType, the type whose values the boxes show. When the user has just
// picked another type the combo box already names the new one, and going by it would file the old
// type's values under the wrong type.
void TfHeaderDataEntry::ReadingValuesToRecord()
{
    TDemographic &header = *FOurPatient->Editable()->Demographic();
    if (ControlChanged(nePredicted))
        header.setPredicteds(FlastReadingType, float(nePredicted->FloatValue()));
    if (ControlChanged(neLowerRange))
        header.setLowerLimits(FlastReadingType, float(neLowerRange->FloatValue()));
    if (ControlChanged(neUpperRange))
        header.setUpperLimits(FlastReadingType, float(neUpperRange->FloatValue()));
}

void TfHeaderDataEntry::ReadingValuesToControls()
{
    if (!FOurPatient)
        return;
    // Without a selection the index is -1, which is raised to 0, the first type.
    const TDFReadingType type = TDFReadingType(std::max(0, cbReadingTypes->currentIndex()));
    // Decimals are accepted only for types whose values have them, so the mode is set again at
    // each change of type.
    const TNEEntryType mode = ReadingTypeInfo(type).EntryType == retFloat ? neetFloat : neetInteger;
    for (TNumericEdit *edit : {nePredicted, neLowerRange, neUpperRange, neLower95, neUpper95})
        edit->setMode(mode);
    const TDemographicReadOnly &header = *FOurPatient->Locked()->Demographic();
    nePredicted->setText(FormatReadingValue(type, header.getPredicteds(type)));
    neLowerRange->setText(FormatReadingValue(type, header.getLowerLimits(type)));
    neUpperRange->setText(FormatReadingValue(type, header.getUpperLimits(type)));
    // The limits shown belong to the type displayed before and would be wrong for this one.
    neLower95->clear();
    neUpper95->clear();
    // From here on the boxes belong to this type; flag and remembered texts change together with
    // them, so that the next ReadingValuesToRecord compares and stores correctly.
    FlastReadingType = type;
    RememberShown({nePredicted, neLowerRange, neUpperRange});
}

// The order matters: the boxes are stored for the old type before they are filled for the new one.
void TfHeaderDataEntry::cbReadingTypesSelect()
{
    ReadingValuesToRecord();
    ReadingValuesToControls();
}

// Works out the 95% limits for the type shown by switching the copy's interpretation to that type
// for the length of the calculation.
void TfHeaderDataEntry::ConfidenceIntervalToControls()
{
    neLower95->clear();
    neUpper95->clear();
    if (!FOurPatient)
        return;
    TSpirometryRecord &copy = *FOurPatient->Editable();
    TInterpretation &settings = *copy.Demographic()->Interpretation();
    const TDFReadingType previous = settings.ReadingType();
    const bool modified = FOurPatient->Locked()->Modified();
    // Puts back the type and the modified flag on every way out, exceptions and the early return
    // included. The flag comes last because setting the type may itself mark the record; left set,
    // it would make OK copy an unchanged record back.
    struct TRestore
    {
        TSpirometryRecord &Copy;
        TInterpretation &Settings;
        TDFReadingType Type;
        bool Modified;
        ~TRestore()
        {
            Settings.setReadingType(Type);
            Copy.setModified(Modified);
        }
    } restore{copy, settings, previous, modified};
    settings.setReadingType(FlastReadingType);
    const std::unique_ptr<IProcessUserMessage> sink = ShellQuestions().NewPopupSink();
    const std::unique_ptr<TCalculateTelvo2bScore> calculation = CalculateRecord(
        *FOurPatient->Locked(), *FOurPatient->Locked()->Demographic()->SolarInterpretation(), *sink);
    // Without a usable result the two boxes stay blank, as cleared at the start.
    if (!calculation || !calculation->DataValid() || calculation->XYAnalysis()->Count() == 0)
        return;
    neLower95->setText(FormatReadingValue(FlastReadingType, calculation->XYAnalysis()->Lower95SDNormalY()));
    neUpper95->setText(FormatReadingValue(FlastReadingType, calculation->XYAnalysis()->Upper95SDNormalY()));
}

void TfHeaderDataEntry::btnCalculateClick()
{
    // The calculation reads the record and not the controls, so what was typed is stored first.
    BodyValuesToRecord();
    // Comes after the typed values, so that an age following from the date of birth replaces a
    // typed one. It is called directly and not through DateOfBirthToRecord, so that a date the
    // user did not touch gives its age too.
    ApplyDateOfBirth();
    try {
        FOurPatient->Editable()->Demographic()->CalculatePredicteds();
    } catch (const std::exception &) {
        ShowMessage(
            QStringLiteral("The age, sex and height must be entered to calculate the predicted values."));
        return;
    }
    // Shows the new predicted value for the type on display.
    ReadingValuesToControls();
}

void TfHeaderDataEntry::ControlsToRecord(TSpirometryRecordContainer *record)
{
    if (!record)
        return;
    // Into the dialog's own copy only what the user changed; into another record everything.
    const bool own = record == FOurPatient.get();
    const auto changed = [this, own](const QWidget *control) { return !own || ControlChanged(control); };
    TSpirometryRecord &target = *record->Editable();
    // Another record hears of the changes once; the copy is left out, since an update bracket marks a
    // record as changed even when nothing in it changed.
    std::optional<TUpdateBracket<TSpirometryRecord>> updates;
    if (!own)
        updates.emplace(target);
    TDemographic &header = *target.Demographic();
    if (changed(edtFirstName))
        header.setFirstName(edtFirstName->text());
    if (changed(edtMiddleNames))
        header.setMiddleNames(edtMiddleNames->text());
    if (changed(edtFamilyName))
        header.setFamilyName(edtFamilyName->text());
    if (changed(PatientID))
        header.setID(PatientID->text());
    // A blank box means the stored value had no row in the list, so it is left as it is. The other
    // boxes cast to an enumeration below are treated alike.
    if (changed(cbMeterType) && cbMeterType->currentIndex() >= 0)
        header.setMeterType(TelvoMeterType(cbMeterType->currentIndex()));
    // The type is asked too, because choosing another type can clear or open the name, and the two
    // are to be stored together.
    if (changed(edtMeterName) || changed(cbMeterType))
        header.setMeterName(edtMeterName->text());
    if (changed(edtWorkplace))
        header.setWorkplace(edtWorkplace->text());
    if (changed(cbInstruction) && cbInstruction->currentIndex() >= 0)
        header.setInstruction(TInstructionType(cbInstruction->currentIndex()));
    if (changed(cbHalfScale))
        header.setHalfScale(cbHalfScale->checkState() == Qt::Checked     ? tsYes
                            : cbHalfScale->checkState() == Qt::Unchecked ? tsNo
                                                                         : tsNotSure);
    if (changed(cbConfound) && cbConfound->currentIndex() >= 0)
        header.setConfoundingFactors(TConfoundingfactors(cbConfound->currentIndex()));
    if (changed(cbPosGS) && cbPosGS->currentIndex() >= 0)
        header.setPosGSReason(TPosGSReason(cbPosGS->currentIndex()));
    if (changed(cbNegGS) && cbNegGS->currentIndex() >= 0)
        header.setNegGSReason(TNegGSReason(cbNegGS->currentIndex()));
    // Unlike the boxes above, a blank one is stored, as an empty text, since that is how
    // RecordToControls shows an empty exposure.
    if (changed(cbExposures))
        header.setExposure(cbExposures->currentIndex() >= 0 ? cbExposures->currentText() : QString());
    // Goes before BodyValuesToRecord: it may put a new age into the age box, which is then read
    // from there.
    DateOfBirthToRecord();
    // The frame writes into the job list it was given, which is the copy's; another record gets
    // its jobs from there in the next step.
    frJobs->getJobs();
    if (!own)
        header.Jobs()->Copy(*FOurPatient->Locked()->Demographic()->Jobs());
    // The lists have no remembered state to compare with, so their full texts are passed on each
    // time.
    UpdateStringList(*header.Treatments(), ListTexts(*clbTreatments));
    UpdateStringList(*header.DevSets(), ListTexts(*clbDevSets));
    BodyValuesToRecord();
    ReadingValuesToRecord();
}

void TfHeaderDataEntry::TreatmentsToControls()
{
    clbTreatments->clear();
    const TJarnStringListReadOnly &treatments = *FOurPatient->Locked()->Demographic()->Treatments();
    for (int i = 0; i < treatments.Count(); ++i)
        clbTreatments->addItem(treatments.getByIndex(i));
    UpdateListActions();
}

void TfHeaderDataEntry::DevSetsToControls()
{
    clbDevSets->clear();
    const TJarnStringListReadOnly &sets = *FOurPatient->Locked()->Demographic()->DevSets();
    for (int i = 0; i < sets.Count(); ++i)
        clbDevSets->addItem(sets.getByIndex(i));
    UpdateListActions();
}

// The frame works on the copy's own agent list, so its changes are in the copy at once and
// ControlsToRecord has nothing to do for them.
void TfHeaderDataEntry::AgentsToControls()
{
    frAgents->setAgents(FOurPatient->Editable()->Demographic()->AgentsContainer());
}

// The frame keeps its rows to itself until ControlsToRecord calls getJobs.
void TfHeaderDataEntry::JobsToControls()
{
    frJobs->setJobs(FOurPatient->Editable()->Demographic()->Jobs());
}

// Fills the rows in the order of the copy's list, so a row number is also the index that
// EditWorkExposure and RemoveWorkExposure pass to the record.
void TfHeaderDataEntry::WorkExposuresToControls()
{
    clbWorkExposures->clear();
    const TWorkExposureListReadOnly &exposures =
        *FOurPatient->Locked()->Demographic()->Interpretation()->WorkExposures();
    for (int i = 0; i < exposures.Count(); ++i) {
        const TWorkExposureReadOnly &exposure = *exposures.getWorkExposureReadOnly(i);
        // Created with the list as parent, the item adds itself as the last row.
        auto *item = new QListWidgetItem(exposure.Description(), clbWorkExposures);
        item->setData(Qt::UserRole, int(exposure.Colour()));
    }
    UpdateListActions();
}

// Serves all three lists and is called after each refill, removal or change of selection. A row
// can be current without being selected, so both are asked.
void TfHeaderDataEntry::UpdateListActions()
{
    const auto selected = [](const QListWidget &list) {
        return list.currentItem() != nullptr && list.currentItem()->isSelected();
    };
    actnRenameTreatment->setEnabled(selected(*clbTreatments));
    actnRemoveTreatment->setEnabled(selected(*clbTreatments));
    actnRenameDevSet->setEnabled(selected(*clbDevSets));
    actnRemoveDevSet->setEnabled(selected(*clbDevSets));
    actnEditWorkExposure->setEnabled(selected(*clbWorkExposures));
    // One exposure has to remain: with a single row Remove stays disabled.
    actnRemoveWorkExposure->setEnabled(selected(*clbWorkExposures) && clbWorkExposures->count() > 1);
}

// A new treatment goes into the list control only; the copy gets it from ControlsToRecord. A text
// listed already is refused with a message.
void TfHeaderDataEntry::AddTreatment(const QString &text)
{
    if (Listed(*clbTreatments, text))
        return ShowMessage(QStringLiteral("Treatment: ") + text +
                           QStringLiteral(", has already been entered"));
    clbTreatments->addItem(text);
}

void TfHeaderDataEntry::AddOtherTreatment()
{
    QString text;
    if (InputQuery(QStringLiteral("Treatment:"), text) && !text.isEmpty())
        AddTreatment(text);
}

void TfHeaderDataEntry::AddTreatmentEPR()
{
    QString value;
    if (IEPRLookups *lookups = EPRLookups();
        lookups && ChooseEPRValue(lookups->TableValues(eltTreatments, QStringLiteral("name")),
                                  QStringLiteral("Treatment"), value))
        AddTreatment(value);
}

void TfHeaderDataEntry::AddDevSet(const QString &text)
{
    if (Listed(*clbDevSets, text))
        return ShowMessage(QStringLiteral("Set: ") + text + QStringLiteral(", has already been entered"));
    clbDevSets->addItem(text);
}

// Renames the current row of a treatment or development set list. The row's own text is passed
// over in the search, so confirming it unchanged raises no message.
void TfHeaderDataEntry::RenameListItem(TJarnListBox &list, const QString &prompt,
                                       const QString &duplicatePrefix)
{
    const int index = list.currentRow();
    if (index < 0)
        return;
    QString text = list.item(index)->text();
    if (!InputQuery(prompt, text))
        return;
    if (Listed(list, text, index))
        return ShowMessage(duplicatePrefix + text + QStringLiteral(", has already been entered"));
    list.item(index)->setText(text);
}

// The value goes into the edit box and is stored at OK just like a typed one.
void TfHeaderDataEntry::ChooseWorkplace()
{
    QString value;
    if (IEPRLookups *lookups = EPRLookups();
        lookups && ChooseEPRValue(lookups->TableValues(eltWorkplaces, QStringLiteral("name")),
                                  QStringLiteral("Workplace"), value))
        edtWorkplace->setText(value);
}

void TfHeaderDataEntry::AddWorkExposure()
{
    TCachedForm<TfNewWorkExposure> form = TJarnForm::CreateForm<TfNewWorkExposure>();
    // Proposes the next default colour and starts over when they run out: with as many exposures
    // listed as there are colours the remainder is 0, the first one again.
    form->setData(QString(), DefaultColour(clbWorkExposures->count() % int(DefaultColours.size())));
    if (form->ShowModal() != QDialog::Accepted)
        return;
    // Written into the copy straight away, after which the list is filled again from it.
    FOurPatient->Editable()->Demographic()->AddWorkExposure(form->GetExposureName(), true, form->GetColour());
    WorkExposuresToControls();
}

void TfHeaderDataEntry::EditWorkExposure()
{
    const int index = clbWorkExposures->currentRow();
    if (index < 0)
        return;
    const TWorkExposureReadOnly &exposure =
        *FOurPatient->Locked()->Demographic()->Interpretation()->WorkExposures()->getWorkExposureReadOnly(
            index);
    TCachedForm<TfNewWorkExposure> form = TJarnForm::CreateForm<TfNewWorkExposure>();
    // Reads the exposure before the rename below; the reference is not used after that, when the
    // list may have changed.
    form->setData(exposure.Description(), exposure.Colour());
    if (form->ShowModal() != QDialog::Accepted)
        return;
    FOurPatient->Editable()->Demographic()->RenameWorkExposure(index, form->GetExposureName(),
                                                               form->GetColour());
    WorkExposuresToControls();
    // Refilling removed the old rows and the selection with them, so the edited row is selected
    // again.
    clbWorkExposures->setCurrentRow(index);
}

void TfHeaderDataEntry::RemoveWorkExposure()
{
    const int index = clbWorkExposures->currentRow();
    // Repeats the condition for the enabled action, so that the last exposure stays even if this
    // is reached another way.
    if (index < 0 || clbWorkExposures->count() <= 1)
        return;
    FOurPatient->Editable()->DeleteWorkExposure(index);
    WorkExposuresToControls();
}

// Opens a cached form on the record and returns its dialog result, QDialog::Accepted for OK. The
// name is set before the form is shown.
int EditHeaderData(TSpirometryRecordContainer &record, const QString &userName)
{
    TCachedForm<TfHeaderDataEntry> form = TJarnForm::CreateForm<TfHeaderDataEntry>();
    form->FName = userName;
    return form->ShowModal(record);
}
