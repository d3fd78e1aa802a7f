/*
 * Gathers a list of EPR records by database searches, narrows it with filters that test the listed
 * records, and hands the chosen rows back as record IDs and file names. A search builds a query
 * part that goes through RunQuerySearch or RunListSearch, and from there through RunQueryInto,
 * while a filter goes through RunFilter. They share FList: the tree shows a copy that ShowList
 * redraws after a change, so a row's index is the same in both. UpdateActions decides from the
 * inputs, the rows and the selection which actions may run. TEPRFileSearch uses the same dialog
 * without showing it, to find the records of one file name.
 */
#include "integration/ui/ufopenepr.h"

#include "foundation/telvoconstants.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/multilinecombobox.h"
#include "foundation/ui/notadatelabel.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "integration/udmepr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The searches' and filters' kind, kept on each page.
const char *const PageTag = "Tag";

// The picker's day as a TDateTime without a time part, so the date search and the limits in
// UpdateActions compare whole days.
TDateTime PickedDate(const QDateEdit &picker)
{
    const QDate date = picker.date();
    return EncodeDate(date.year(), date.month(), date.day());
}

// The picker has no parent yet; the form layout of the Date page takes it over in MakePages.
TDateEdit *DatePicker(const QDate &date)
{
    auto *picker = new TDateEdit;
    picker->setDate(date);
    return picker;
}

TNumericEdit *NumberEdit()
{
    auto *edit = new TNumericEdit;
    edit->setMaximumWidth(60);
    return edit;
}

// Errors of the database and of the filters are shown as every other message of the dialog is.
void ShowEPRSearchError(const std::exception &error)
{
    TProcessMessageInPopup popup;
    popup.processUserMessage(QString(), ExceptionMessage(error), QString());
}

// Empty while no program options are registered. RunFilter, Open and searchforfilestub pass the
// result on without a check of their own.
QString OptionsEPRRootPath()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options ? options->EPRRootPath() : QString();
}

} // namespace

// Most widgets start without a parent and are handed over when a page or a layout of the dialog
// takes them in. Members are initialised in the order the class declares them, not in the order
// written here, so dtpFrom and dtpTo must be declared before the two labels that are built from
// them.
TfOpenEPRRecord::TfOpenEPRRecord(QWidget *parent)
    : TJarnForm(parent), pcSearch(new QTabWidget), edtPID(new QLineEdit), edtFirstName(new QLineEdit),
      edtFamilyName(new QLineEdit), edtTDF(new QLineEdit), mtdflist(new QPlainTextEdit),
      edtCompany(new QLineEdit), dtpFrom(DatePicker(QDate(1900, 1, 1))), dtpTo(DatePicker(QDate(3000, 1, 1))),
      lblFromNotADate(new TNotADateLabel(dtpFrom)), lblToNotADate(new TNotADateLabel(dtpTo)),
      mpidlist(new QPlainTextEdit), cbDevSet(new QComboBox), cbPositiveGoldStandard(new TMultiLineComboBox),
      cbNegativeGoldStandard(new TMultiLineComboBox), clbReadingTypes(new TJarnCheckListBox),
      neNumReadings(NumberEdit()), pfilter(new QGroupBox),
      rbNewList(new QRadioButton(QStringLiteral("Start a new list"))),
      rbAddList(new QRadioButton(QStringLiteral("Add to the list"))),
      rbAndList(new QRadioButton(QStringLiteral("Remove non matching items from list"))),
      rbAndNotList(new QRadioButton(QStringLiteral("Remove matching items from list"))),
      pfilterexplanation(new QWidget), pbProgress(new QProgressBar), lvPatients(new QTreeWidget),
      btnOpen(new QPushButton(QStringLiteral("Open"))), btnCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Open Record from EPR"));
    // The four arrays are parallel: index i is row i of the Shifts page and of the Waking page,
    // and the filters copy the values out by the same index.
    for (int i = 0; i < 4; ++i) {
        neShiftDays[i] = NumberEdit();
        cbConsecutive[i] = new QCheckBox(QStringLiteral("Consecutive?"));
        cbWakingDifference[i] = new QCheckBox;
        neWakingDifference[i] = NumberEdit();
    }
    // The actions must exist before MakePages, which ties each one to its page and its Go button,
    // and before the first UpdateActions, which uses them without a null check.
    actnSearchByID = MakeAction(QStringLiteral("actnSearchByID"), &TfOpenEPRRecord::SearchByID);
    actnSearchByName = MakeAction(QStringLiteral("actnSearchByName"), &TfOpenEPRRecord::SearchByName);
    actnAwaitingOpinion =
        MakeAction(QStringLiteral("actnAwaitingOpinion"), &TfOpenEPRRecord::AwaitingOpinion);
    actnSearchByFilename =
        MakeAction(QStringLiteral("actnSearchByFilename"), &TfOpenEPRRecord::SearchByFilename);
    actnTDFList = MakeAction(QStringLiteral("actnTDFList"), &TfOpenEPRRecord::TDFList);
    actnSearchByCompany =
        MakeAction(QStringLiteral("actnSearchByCompany"), &TfOpenEPRRecord::SearchByCompany);
    actnSearchByDate = MakeAction(QStringLiteral("actnSearchByDate"), &TfOpenEPRRecord::SearchByDate);
    actnpidlist = MakeAction(QStringLiteral("actnpidlist"), &TfOpenEPRRecord::PIDList);
    actndevset = MakeAction(QStringLiteral("actndevset"), &TfOpenEPRRecord::DevSet);
    actnSearchByGoldStandard =
        MakeAction(QStringLiteral("actnSearchByGoldStandard"), &TfOpenEPRRecord::SearchByGoldStandard);
    actnFilterReadingType =
        MakeAction(QStringLiteral("actnFilterReadingType"), &TfOpenEPRRecord::FilterReadingType);
    actnFilterNumReadings =
        MakeAction(QStringLiteral("actnFilterNumReadings"), &TfOpenEPRRecord::FilterNumReadings);
    actnFilterByShift = MakeAction(QStringLiteral("actnFilterByShift"), &TfOpenEPRRecord::FilterByShift);
    actnFilterByWorkRestWakingTimeDifferent = MakeAction(
        QStringLiteral("actnFilterByWorkRestWakingTimeDifferent"), &TfOpenEPRRecord::FilterByWakingTimes);
    actnOpen = MakeAction(QStringLiteral("actnOpen"), &TfOpenEPRRecord::Open);
    MakePages();

    // The gold-standard reasons, "Various" left out, under an empty entry.
    QStringList reasons;
    PosGSReasonsToStrings(reasons, false);
    // The empty entry comes first and so is current at the start. It reads as "no reason chosen"
    // in UpdateActions and SearchByGoldStandard, which both test for empty text.
    cbPositiveGoldStandard->addItems(QStringList{QString()} + reasons);
    NegGSReasonsToStrings(reasons, false);
    cbNegativeGoldStandard->addItems(QStringList{QString()} + reasons);
    for (QComboBox *box : {static_cast<QComboBox *>(cbPositiveGoldStandard),
                           static_cast<QComboBox *>(cbNegativeGoldStandard)}) {
        // The reasons are long: the boxes fit the page, not the page the longest reason, and their lists
        // wrap the texts.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(20);
    }
    QStringList types;
    ReadingTypesToStrings(types);
    // The row of a type in this list becomes its bit number in FilterReadingType, so nothing may
    // be left out, added or sorted here without changing that method too.
    for (const QString &type : types)
        clbReadingTypes->AddItem(QString(type).remove(u'-'));

    auto *modes = new QVBoxLayout(pfilter);
    for (QRadioButton *mode : {rbNewList, rbAddList, rbAndList, rbAndNotList})
        modes->addWidget(mode);
    // Exactly one mode is ticked from the start. The radio buttons share the parent pfilter, which
    // makes them exclusive, and nothing resets them later, so the mode last chosen stays for the
    // next showing.
    rbNewList->setChecked(true);
    auto *explanation = new QVBoxLayout(pfilterexplanation);
    for (const QString &text :
         {QStringLiteral(
              "This method of searching opens all the records in the list below and removes any that do "
              "not meet the criteria."),
          QStringLiteral("This will take a long time, especially if there are a large number of records.")}) {
        auto *label = new QLabel(text);
        label->setWordWrap(true);
        explanation->addWidget(label);
    }
    pbProgress->hide();

    lvPatients->setColumnCount(7);
    lvPatients->setHeaderLabels({QStringLiteral("filename"), QStringLiteral("relativepath"),
                                 QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Start Date"),
                                 QStringLiteral("End Date"), QStringLiteral("Quality")});
    for (const auto &[column, width] : {std::pair{2, 70}, {3, 140}, {4, 70}, {5, 70}, {6, 45}})
        lvPatients->setColumnWidth(column, width);
    lvPatients->setRootIsDecorated(false);
    // Several records can be opened at once: Open takes over every selected row.
    lvPatients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvPatients->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPatients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPatients->header()->setSectionsClickable(true);
    // The file name and its folder are kept in columns of no width.
    lvPatients->header()->setMinimumSectionSize(0);
    // A click on a header sorts FList and redraws the tree. The tree's own sorting must stay off,
    // because it would move rows away from their index in FList and SelectedRows would then name
    // other records.
    connect(lvPatients->header(), &QHeaderView::sectionClicked, this, &TfOpenEPRRecord::SortBy);
    connect(lvPatients, &QTreeWidget::itemSelectionChanged, this, &TfOpenEPRRecord::UpdateActions);
    connect(lvPatients, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actnOpen->isEnabled())
            actnOpen->trigger();
    });

    btnOpen->setDefault(true);
    connect(btnOpen, &QPushButton::clicked, actnOpen, &QAction::trigger);
    // QAction announces a changed enabled state through its changed signal. Actions begin enabled,
    // so the UpdateActions at the end of the constructor switches actnOpen off and the button
    // follows at once.
    connect(actnOpen, &QAction::changed, btnOpen, [this] { btnOpen->setEnabled(actnOpen->isEnabled()); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(pfilter);
    modeRow->addWidget(pfilterexplanation, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcSearch);
    layout->addLayout(modeRow);
    layout->addWidget(pbProgress);
    layout->addWidget(lvPatients, 1);
    layout->addLayout(CreateButtonRow({btnOpen, btnCancel}));

    // These fields send Return to eventFilter, which runs the search of the page. The two list
    // memos are left out on purpose of their use: there Return has to begin a new line for the
    // next token.
    for (QWidget *edit :
         std::initializer_list<QWidget *>{edtPID, edtFirstName, edtFamilyName, edtTDF, edtCompany, dtpFrom,
                                          dtpTo, cbDevSet, neNumReadings})
        edit->installEventFilter(this);
    for (QLineEdit *edit :
         {edtPID, edtFirstName, edtFamilyName, edtTDF, edtCompany, static_cast<QLineEdit *>(neNumReadings)})
        connect(edit, &QLineEdit::textChanged, this, &TfOpenEPRRecord::UpdateActions);
    for (QPlainTextEdit *memo : {mtdflist, mpidlist})
        connect(memo, &QPlainTextEdit::textChanged, this, &TfOpenEPRRecord::UpdateActions);
    for (QDateEdit *picker : {dtpFrom, dtpTo})
        connect(picker, &QDateEdit::dateChanged, this, &TfOpenEPRRecord::UpdateActions);
    for (QComboBox *box : {cbDevSet, static_cast<QComboBox *>(cbPositiveGoldStandard),
                           static_cast<QComboBox *>(cbNegativeGoldStandard)})
        connect(box, &QComboBox::currentTextChanged, this, &TfOpenEPRRecord::UpdateActions);
    connect(clbReadingTypes, &QListWidget::itemChanged, this, &TfOpenEPRRecord::UpdateActions);
    for (int i = 0; i < 4; ++i) {
        connect(neShiftDays[i], &QLineEdit::textChanged, this, &TfOpenEPRRecord::UpdateActions);
        connect(cbWakingDifference[i], &QCheckBox::toggled, this, &TfOpenEPRRecord::UpdateActions);
    }
    // Connected after the pages are in place, so adding the first tab, which changes the current
    // page, does not run UpdateActions on a half-built dialog.
    connect(pcSearch, &QTabWidget::currentChanged, this, &TfOpenEPRRecord::UpdateActions);
    // Wide enough for every page's tab.
    resize(900, 600);
    UpdateActions();
}

// Wraps a member function in an action owned by the dialog, so that the Go button, the Return key,
// the Open button and a double click all pass the same check before the work starts.
QAction *TfOpenEPRRecord::MakeAction(const QString &name, void (TfOpenEPRRecord::*run)())
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    // Keys and buttons reach an action only while it is enabled; looked at again here because the inputs
    // may have changed since.
    connect(action, &QAction::triggered, this, [this, action, run] {
        UpdateActions();
        if (action->isEnabled())
            (this->*run)();
    });
    return action;
}

// Builds one tab and ties it to its action. The page carries two properties read elsewhere:
// PageTag, 1 for a filter and 0 for a search, tells UpdateActions which panel to show, and
// "action" tells eventFilter what Return should run. The action is stored as a QObject pointer and
// must be read back as one. Without inputs a stretch takes their place and keeps Go at the right
// edge.
QWidget *TfOpenEPRRecord::AddPage(const QString &caption, const QString &title, QAction *action,
                                  QLayout *inputs, bool filter)
{
    auto *page = new QWidget;
    page->setProperty(PageTag, filter ? 1 : 0);
    page->setProperty("action", QVariant::fromValue<QObject *>(action));
    auto *heading = new QLabel(title);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *go = new QPushButton(QStringLiteral("Go"));
    // Push buttons in a dialog are auto-default unless told otherwise; a Go button with the focus
    // would then take over Return from Open as the default button.
    go->setAutoDefault(false);
    connect(go, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, go, [go, action] { go->setEnabled(action->isEnabled()); });
    auto *row = new QHBoxLayout;
    if (inputs)
        row->addLayout(inputs, 1);
    else
        row->addStretch(1);
    row->addWidget(go, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading);
    layout->addLayout(row);
    layout->addStretch();
    pcSearch->addTab(page, caption);
    return page;
}

void TfOpenEPRRecord::MakePages()
{
    const auto form = [](std::initializer_list<std::pair<QString, QWidget *>> rows) {
        auto *layout = new QFormLayout;
        for (const auto &[label, field] : rows)
            layout->addRow(label, field);
        return layout;
    };
    const auto single = [](QWidget *field) {
        auto *layout = new QVBoxLayout;
        layout->addWidget(field);
        return layout;
    };
    AddPage(QStringLiteral("PID"), QStringLiteral("Search by Patient ID"), actnSearchByID, single(edtPID));
    AddPage(
        QStringLiteral("Name"), QStringLiteral("Search by Patient Name"), actnSearchByName,
        form({{QStringLiteral("First Name"), edtFirstName}, {QStringLiteral("Family Name"), edtFamilyName}}));
    AddPage(QStringLiteral("Opinion"), QStringLiteral("Show all records awaiting an opinion"),
            actnAwaitingOpinion, nullptr);
    AddPage(QStringLiteral("TXF"),
            QStringLiteral("Search by TXF filename (leave out \".txf\" when searching)"),
            actnSearchByFilename, single(edtTDF));
    AddPage(QStringLiteral("TXF List"), QStringLiteral("Search by List of TXF numbers"), actnTDFList,
            single(mtdflist));
    AddPage(QStringLiteral("Company"), QStringLiteral("Search by Company Name"), actnSearchByCompany,
            single(edtCompany));
    AddPage(QStringLiteral("Date"), QStringLiteral("Search for records in date range"), actnSearchByDate,
            form({{QStringLiteral("Start date after"), dtpFrom},
                  {QString(), lblFromNotADate},
                  {QStringLiteral("End date before"), dtpTo},
                  {QString(), lblToNotADate}}));
    AddPage(QStringLiteral("PID List"), QStringLiteral("Search by List of Patient ID's"), actnpidlist,
            single(mpidlist));
    AddPage(QStringLiteral("Dev Set"), QStringLiteral("Search by Development Set"), actndevset,
            single(cbDevSet));
    AddPage(QStringLiteral("Golds"), QStringLiteral("Search by Gold Standards"), actnSearchByGoldStandard,
            form({{QStringLiteral("Positive"), cbPositiveGoldStandard},
                  {QStringLiteral("Negative"), cbNegativeGoldStandard}}));
    AddPage(QStringLiteral("Readings"), QStringLiteral("Search by Reading Type"), actnFilterReadingType,
            single(clbReadingTypes), true);
    AddPage(QStringLiteral("# Readings"),
            QStringLiteral("Filter for at least 75% of days to have the specified number of readings"),
            actnFilterNumReadings, form({{QStringLiteral("Number of readings required"), neNumReadings}}),
            true);

    auto *shifts = new QGridLayout;
    const QStringList shiftLabels{QStringLiteral("Rest Days"), QStringLiteral("Day Shift Days"),
                                  QStringLiteral("Afternoon Shift Days"), QStringLiteral("Night Shift Days")};
    for (int i = 0; i < 4; ++i) {
        shifts->addWidget(new QLabel(shiftLabels[i]), i, 0);
        shifts->addWidget(neShiftDays[i], i, 1);
        shifts->addWidget(cbConsecutive[i], i, 2);
    }
    // The edits beside their labels, not spread over the page.
    shifts->setColumnStretch(3, 1);
    AddPage(QStringLiteral("Shifts"), QStringLiteral("Filter for shifts"), actnFilterByShift, shifts, true);

    auto *waking = new QGridLayout;
    // There is no row for rest, as the shifts are compared with the rest waking times. Index 0
    // therefore means work here but rest days on the Shifts page, so the two sets of indexes must
    // not be mixed.
    const QStringList wakingLabels{QStringLiteral("Work"), QStringLiteral("Day"), QStringLiteral("Afternoon"),
                                   QStringLiteral("Night")};
    for (int i = 0; i < 4; ++i) {
        cbWakingDifference[i]->setText(wakingLabels[i]);
        waking->addWidget(cbWakingDifference[i], i, 0);
        waking->addWidget(neWakingDifference[i], i, 1);
        waking->addWidget(new QLabel(QStringLiteral("hours")), i, 2);
    }
    waking->setColumnStretch(3, 1);
    AddPage(QStringLiteral("Waking"),
            QStringLiteral("Filter for mode shift waking times to be close to mode rest waking times"),
            actnFilterByWorkRestWakingTimeDifferent, waking, true);
}

// Brings the dialog back to an empty result. Cancel leaves FFilenames and FRecordIDs as they are,
// so without this clearing the records of an earlier use could be read as the choice of this one.
void TfOpenEPRRecord::FormCreate()
{
    FFilenames.clear();
    FRecordIDs.clear();
    FSortColumn = escName;
    // The development sets of the EPR under an empty entry.
    QStringList sets;
    // Without an EPR module the box gets just the empty entry, which keeps actndevset disabled. An
    // error while listing is shown and the dialog stays usable for the other searches.
    if (TdmEPR *epr = EPRModule()) {
        BeginBusy();
        try {
            epr->listDevSets(sets);
        } catch (const std::exception &error) {
            ShowEPRSearchError(error);
        }
        EndBusy();
    }
    // Cleared first so that a repeated call does not list the sets twice.
    cbDevSet->clear();
    cbDevSet->addItems(QStringList{QString()} + sets);
}

int TfOpenEPRRecord::ShowModal()
{
    return exec();
}

void TfOpenEPRRecord::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    // The first page has to be current before its edit takes the focus. The list starts empty on
    // showing, while typed inputs and the chosen list mode stay as they were.
    pcSearch->setCurrentIndex(0);
    edtPID->setFocus();
    FList.Clear();
    ShowList();
    lvPatients->setColumnWidth(escFilename, 0);
    lvPatients->setColumnWidth(escRelativePath, 0);
}

// Return and Enter in the watched fields run the action of the current page. The key is swallowed
// even when that action is disabled; passed on, it would press the default button and open
// whatever row is selected.
bool TfOpenEPRRecord::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The page's search, not the dialog's default button.
            auto *action =
                qobject_cast<QAction *>(pcSearch->currentWidget()->property("action").value<QObject *>());
            if (action && action->isEnabled())
                action->trigger();
            return true;
        }
    }
    return TJarnForm::eventFilter(watched, event);
}

// Sets the enabled state of the actions from the present inputs. It is connected to the inputs'
// change signals, and called by ShowList and by each action just before it runs, so a new
// condition for an action belongs here and nowhere else. AwaitingOpinion needs no input and stays
// enabled.
void TfOpenEPRRecord::UpdateActions()
{
    const bool rows = FList.Count() > 0;
    actnSearchByID->setEnabled(!edtPID->text().isEmpty());
    actnSearchByName->setEnabled(!edtFirstName->text().isEmpty() || !edtFamilyName->text().isEmpty());
    actnSearchByFilename->setEnabled(!edtTDF->text().isEmpty());
    actnTDFList->setEnabled(!mtdflist->toPlainText().isEmpty());
    actnSearchByCompany->setEnabled(!edtCompany->text().isEmpty());
    // The end picker starts at 1 January 3000, which is not below the limit, so the date search
    // stays off until an earlier end date is picked. Changing the start date alone does not enable
    // it.
    actnSearchByDate->setEnabled(PickedDate(*dtpFrom) > 0 && PickedDate(*dtpTo) < EncodeDate(3000, 1, 1));
    actnpidlist->setEnabled(!mpidlist->toPlainText().isEmpty());
    actndevset->setEnabled(!cbDevSet->currentText().isEmpty());
    actnSearchByGoldStandard->setEnabled(!cbPositiveGoldStandard->currentText().isEmpty() ||
                                         !cbNegativeGoldStandard->currentText().isEmpty());
    // Filters work on rows already found, so with an empty list they are off whatever their inputs
    // hold.
    actnFilterReadingType->setEnabled(rows && !clbReadingTypes->CheckedItems().isEmpty());
    actnFilterNumReadings->setEnabled(rows && neNumReadings->IntegerValue() > 0);
    bool anyDays = false;
    bool anyTicked = false;
    for (int i = 0; i < 4; ++i) {
        anyDays = anyDays || neShiftDays[i]->IntegerValue() > 0;
        // A tick is enough: the hours edit beside it is not looked at, so a ticked row with 0
        // hours also enables the filter.
        anyTicked = anyTicked || cbWakingDifference[i]->isChecked();
    }
    actnFilterByShift->setEnabled(rows && anyDays);
    actnFilterByWorkRestWakingTimeDifferent->setEnabled(rows && anyTicked);
    actnOpen->setEnabled(!lvPatients->selectedItems().isEmpty());

    // currentWidget is used without a null check, so the tab widget must hold at least one page
    // whenever this runs. The list mode is hidden on filter pages because RunFilter works on the
    // present list and never reads it.
    const bool filterPage = pcSearch->currentWidget()->property(PageTag).toInt() == 1;
    pfilterexplanation->setVisible(filterPage);
    pfilter->setVisible(!filterPage);
}

// "Remove non matching items" is KeepMatching and "Remove matching items" is RemoveMatching. New
// list is the fallback when none of the other three is ticked.
TEPRListMode TfOpenEPRRecord::ChosenListMode() const
{
    if (rbAddList->isChecked())
        return TEPRListMode::AddToList;
    if (rbAndList->isChecked())
        return TEPRListMode::KeepMatching;
    if (rbAndNotList->isChecked())
        return TEPRListMode::RemoveMatching;
    return TEPRListMode::NewList;
}

// Runs one query into the given list, which need not be FList, and returns false if it did not
// complete. Standard exceptions are shown here and go no further, so EndBusy is reached and
// callers only look at the result.
bool TfOpenEPRRecord::RunQueryInto(TEPRSearchList &list, const TEPRSearchPart &where, const QString &order,
                                   TEPRListMode mode)
{
    bool ran = false;
    BeginBusy();
    try {
        TProcessMessageInPopup popup;
        TdmEPR *epr = EPRModule();
        // Without an EPR the statement is still built, in the SQL Server dialect, and the error is
        // raised where the rows are asked for. A missing connection thus takes the same path as a
        // query that throws.
        const TEPRDialect dialect = epr ? epr->Dialect() : TEPRDialect::SQLServer;
        const TEPRStatement statement = EPRSearchStatement(dialect, where, order);
        ran = list.RunQuery(
            [epr, &statement]() -> TDataRows {
                if (!epr)
                    throw EEPR(QStringLiteral("The EPR is not connected"));
                return epr->Query(statement);
            },
            mode, popup);
    } catch (const std::exception &error) {
        ShowEPRSearchError(error);
    }
    EndBusy();
    return ran;
}

// The radio buttons decide how the found rows join the list unless the caller gives a mode.
// Sorting again by FSortColumn puts added rows among the old ones in the order the user last
// chose. After a failed query the list is still sorted and redrawn.
void TfOpenEPRRecord::RunQuerySearch(const TEPRSearchPart &where, const QString &order,
                                     std::optional<TEPRListMode> mode)
{
    RunQueryInto(FList, where, order, mode.value_or(ChosenListMode()));
    FList.Sort(FSortColumn);
    ShowList();
}

// Collects the rows of all tokens in a list of their own and applies the chosen mode once. Done
// token by token, KeepMatching would fail: with A and B listed and both asked for, token A would
// remove B and token B would then remove A, while merging the joint result keeps both. A failing
// query returns before the merge, so FList stays as it was.
void TfOpenEPRRecord::RunListSearch(QPlainTextEdit *memo, TEPRSearchPart (*token)(const QString &))
{
    const QStringList tokens = SplitEPRListTokens(memo->toPlainText());
    memo->setPlainText(tokens.join(u'\n'));
    TEPRSearchList found;
    for (const QString &each : tokens)
        // One message for a database that fails, not one per token.
        if (!RunQueryInto(found, token(each), QString(), TEPRListMode::AddToList))
            return;
    FList.Merge(found.Rows(), ChosenListMode());
    FList.Sort(FSortColumn);
    ShowList();
}

// Runs the test over FList and redraws what is left, also after an error, as some rows may have
// been handled by then. The bar counts one step per callback up to the number of rows at the
// start.
void TfOpenEPRRecord::RunFilter(const TEPRRecordTest &test)
{
    BeginBusy();
    pbProgress->setRange(0, FList.Count());
    pbProgress->setValue(0);
    pbProgress->show();
    TProcessMessageInPopup popup;
    try {
        FilterEPRList(FList, OptionsEPRRootPath(), test, popup, [this] {
            pbProgress->setValue(pbProgress->value() + 1);
            // Lets the progress bar repaint during the long loop. User input is held back, since a
            // click or key handled here could start another search or sort and change FList while
            // it is being filtered.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception &error) {
        ShowEPRSearchError(error);
    }
    pbProgress->hide();
    EndBusy();
    ShowList();
}

// Rebuilds the tree in the order of FList, which SelectedRows relies on. Whoever changes FList
// must call this afterwards. The row count has no signal of its own, so UpdateActions is called
// here to switch the filters on or off.
void TfOpenEPRRecord::ShowList()
{
    lvPatients->clear();
    QList<QTreeWidgetItem *> items;
    for (const TEPRSearchRow &row : FList.Rows()) {
        auto *item = new QTreeWidgetItem(QStringList{row.Caption} + row.SubItems);
        item->setData(0, Qt::UserRole, row.RecordID);
        items << item;
    }
    lvPatients->addTopLevelItems(items);
    lvPatients->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    UpdateActions();
}

// Indexes of the selected rows, valid for FList only while the tree shows its present content.
// They come in the order Qt reports the selection, which need not be the order on screen.
QList<int> TfOpenEPRRecord::SelectedRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : lvPatients->selectedItems())
        rows << lvPatients->indexOfTopLevelItem(item);
    return rows;
}

// The column is remembered so that later searches sort their results the same way, until
// FormCreate sets it back to the name.
void TfOpenEPRRecord::SortBy(int column)
{
    FSortColumn = column;
    FList.Sort(column);
    ShowList();
}

void TfOpenEPRRecord::SearchByID()
{
    RunQuerySearch(EPRSearchByPID(edtPID->text()), EPROrderByPID());
}

void TfOpenEPRRecord::SearchByName()
{
    RunQuerySearch(EPRSearchByName(edtFirstName->text(), edtFamilyName->text()), EPROrderByName());
}

void TfOpenEPRRecord::AwaitingOpinion()
{
    RunQuerySearch(EPRSearchAwaitingOpinion(), EPROrderByName());
}

void TfOpenEPRRecord::SearchByFilename()
{
    RunQuerySearch(EPRSearchByFilename(edtTDF->text()), EPROrderByName());
}

void TfOpenEPRRecord::TDFList()
{
    RunListSearch(mtdflist, EPRSearchFilenameToken);
}

void TfOpenEPRRecord::SearchByCompany()
{
    RunQuerySearch(EPRSearchByCompany(edtCompany->text()), EPROrderByName());
}

void TfOpenEPRRecord::SearchByDate()
{
    // A date that was typed but cannot be taken stops the search and leaves the list alone. If the
    // start date is refused, the end date is not asked.
    if (!dtpFrom->TakeTyped() || !dtpTo->TakeTyped())
        return;
    RunQuerySearch(EPRSearchByDate(PickedDate(*dtpFrom), PickedDate(*dtpTo)), EPROrderByName());
}

void TfOpenEPRRecord::PIDList()
{
    RunListSearch(mpidlist, EPRSearchPIDToken);
}

void TfOpenEPRRecord::DevSet()
{
    RunQuerySearch(EPRSearchByDevSet(cbDevSet->currentText()), EPROrderByName());
}

void TfOpenEPRRecord::SearchByGoldStandard()
{
    const QString negative = cbNegativeGoldStandard->currentText();
    const QString positive = cbPositiveGoldStandard->currentText();
    if (negative.isEmpty() && positive.isEmpty())
        return;
    // The negative reason goes first, the reverse of the order on the page. Both are plain
    // strings, so swapping them would compile and search for the wrong thing.
    RunQuerySearch(EPRSearchByGoldStandard(negative, positive), EPROrderByName());
}

void TfOpenEPRRecord::FilterReadingType()
{
    FSearchReadingTypes.reset();
    for (int i = 0; i < clbReadingTypes->count(); ++i)
        if (clbReadingTypes->item(i)->checkState() == Qt::Checked)
            FSearchReadingTypes.set(i);
    // A copy is captured, so all records are tested against the same set even if the member
    // changes later.
    const TDFReadingTypes types = FSearchReadingTypes;
    RunFilter([types](const TSpirometryRecordReadOnly &record, IProcessUserMessage &) {
        return PassesEPRReadingTypes(record, types);
    });
}

// EPRInterpretedTest turns a test on a calculation into the test on a record that RunFilter
// expects. The number is read once beforehand and copied into the lambda, as in the two filters
// below.
void TfOpenEPRRecord::FilterNumReadings()
{
    const int readings = neNumReadings->IntegerValue();
    RunFilter(EPRInterpretedTest([readings](const TCalculateTelvo2bScore &calculation) {
        return PassesEPRNumReadings(calculation, readings);
    }));
}

void TfOpenEPRRecord::FilterByShift()
{
    // Indexes follow the rows of the page: 0 rest, 1 day, 2 afternoon, 3 night. A 3 typed beside
    // "Rest Days" with its box ticked gives Days[0] = 3 and Consecutive[0] = true.
    TEPRShiftFilter filter;
    for (int i = 0; i < 4; ++i) {
        filter.Days[i] = neShiftDays[i]->IntegerValue();
        filter.Consecutive[i] = cbConsecutive[i]->isChecked();
    }
    RunFilter(EPRInterpretedTest([filter](const TCalculateTelvo2bScore &calculation) {
        return PassesEPRShifts(calculation, filter);
    }));
}

void TfOpenEPRRecord::FilterByWakingTimes()
{
    TEPRWakingFilter filter;
    for (int i = 0; i < 4; ++i) {
        filter.Ticked[i] = cbWakingDifference[i]->isChecked();
        filter.Hours[i] = neWakingDifference[i]->IntegerValue();
    }
    RunFilter(EPRInterpretedTest([filter](const TCalculateTelvo2bScore &calculation) {
        return PassesEPRWakingDifference(calculation, filter);
    }));
}

// The results are stored before accept, since accept ends the modal loop and the caller reads them
// after that.
void TfOpenEPRRecord::Open()
{
    const TEPRChosenRecords chosen = ChooseEPRRows(FList, SelectedRows(), OptionsEPRRootPath());
    FRecordIDs = chosen.RecordIDs;
    FFilenames = chosen.Filenames;
    accept();
}

void TfOpenEPRRecord::searchforfilestub(const QString &stub)
{
    // A new list whatever mode an earlier showing left chosen: rows of another search would be taken for
    // records of this file.
    RunQuerySearch(EPRSearchByFilename(stub), EPROrderByName(), TEPRListMode::NewList);
    lvPatients->selectAll();
    // The records are taken from all indexes of FList, 0, 1 and 2 for three rows, and not from the
    // tree's selection, so the result does not depend on the dialog being visible.
    QList<int> all;
    for (int i = 0; i < FList.Count(); ++i)
        all << i;
    const TEPRChosenRecords chosen = ChooseEPRRows(FList, all, OptionsEPRRootPath());
    FRecordIDs = chosen.RecordIDs;
    FFilenames = chosen.Filenames;
}

// False as well while no program options are registered.
bool TEPRFileSearch::UsingEPR() const
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->UsingEPR();
}

// The dialog is filled but never shown, so showEvent does not clear the list. IDs and file names
// belong together by index, and both lists must be equally long. They are copied into the result
// while the dialog is still held; no match gives an empty list.
QList<TEPRFile> TEPRFileSearch::SearchForFileStub(const QString &stub)
{
    const TCachedForm<TfOpenEPRRecord> dialog = TJarnForm::CreateForm<TfOpenEPRRecord>();
    dialog->searchforfilestub(stub);
    QList<TEPRFile> files;
    for (int i = 0; i < dialog->RecordIDs().size(); ++i)
        files << TEPRFile{dialog->Filenames().at(i), dialog->RecordIDs().at(i)};
    return files;
}
