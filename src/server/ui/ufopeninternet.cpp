/*
 * Lets the user list, narrow down and pick server records, and hands back copies of the details of
 * those picked. The constructor builds a simple and an advanced panel, each with a record list;
 * UpdateActions shows one of them by FDialogMode and enables the actions from what is typed and
 * selected. A search fills the hidden staging list lvNew, which CombineStagingList then merges
 * into the advanced list as the radio buttons say. Showing the dialog refills the simple list and
 * hiding it empties the lists, so actnOpenExecute copies the selected rows before it closes the
 * dialog.
 */
#include "server/ui/ufopeninternet.h"

#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/notadatelabel.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/utelvoserverlistrecordsinframe.h"
#include "server/utelvoservermessages_search.h"
#include "server/utelvoserverservicelocator.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int OpenHelpPage = 4484;

// Gives the picked day at midnight, so that it compares directly with a record's date after Day
// has cut off the time.
TDateTime DateOf(const QDateEdit &picker)
{
    const QDate date = picker.date();
    return EncodeDate(date.year(), date.month(), date.day());
}

// An empty part is found in every text and would match every record, so callers must keep empty
// input out: the search actions stay disabled without text, and the name search tests each box
// itself.
bool Contains(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// The whole day of a date, whatever its time.
TDateTime Day(TDateTime date)
{
    // The whole part counts days and the fraction is the time: 45000.75, six in the evening,
    // becomes 45000. Without this a record that ended during the last day of a range would fall
    // outside it.
    return std::floor(date);
}

// Inputs under one another, each with its label before it.
QWidget *LabelledInputs(std::initializer_list<std::pair<QString, QWidget *>> inputs)
{
    // The panel starts without a parent and gets one when SearchPage puts it in a layout. Adding
    // the inputs here moves them from the dialog to this panel.
    auto *panel = new QWidget;
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const auto &[label, input] : inputs) {
        layout->addWidget(new QLabel(label, panel), row, 0);
        layout->addWidget(input, row++, 1);
    }
    return panel;
}

} // namespace

// Members are initialised in the order the header declares them, so both date boxes must stay
// declared before the labels that are built from them. In the body the actions come first because
// the panels' buttons take them, and UpdateActions comes last because it uses both panels and
// their frames.
Tfopeninternet::Tfopeninternet(QWidget *parent)
    : TJarnForm(parent), edtPID(new QLineEdit(this)), edtFirstName(new QLineEdit(this)),
      edtFamilyName(new QLineEdit(this)), edtCompany(new QLineEdit(this)), dtpFrom(new TDateEdit(this)),
      dtpTo(new TDateEdit(this)), lblFromNotADate(new TNotADateLabel(dtpFrom, this)),
      lblToNotADate(new TNotADateLabel(dtpTo, this)), mpidlist(new QPlainTextEdit(this)),
      lvNew(new TInternetListView(this)), bOpen(new QPushButton(tr("Open"), this)),
      btnCancel(new QPushButton(tr("Cancel"), this)), bMode(new QPushButton(this))
{
    setWindowTitle(tr("Open file(s)"));
    // The staging list is a child of the dialog but in no layout; left visible, it would be drawn
    // over the other controls.
    lvNew->hide();
    CreateActions();
    psimple = CreateSimplePanel();
    padvanced = CreateAdvancedPanel();
    frRecordsCurrent = frRecordsSimple;

    bOpen->setDefault(true);
    connect(bOpen, &QPushButton::clicked, actnOpen, &QAction::trigger);
    // Push buttons in a dialog are auto-default, and one with the focus would take Enter over from
    // "Open".
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bMode->setAutoDefault(false);
    connect(bMode, &QPushButton::clicked, actnAdvancedMode, &QAction::trigger);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(psimple);
    layout->addWidget(padvanced);
    layout->addLayout(CreateButtonRow({bOpen, btnCancel, bMode}));
    resize(640, 560);
    UpdateActions();
}

void Tfopeninternet::CreateActions()
{
    // Each action belongs to the dialog and runs one member function. Buttons, Enter and double
    // clicks all go through the action, so disabling it in UpdateActions blocks every one of these
    // ways at once.
    const auto make = [this](const QString &text, void (Tfopeninternet::*execute)()) {
        auto *action = new QAction(text, this);
        connect(action, &QAction::triggered, this, execute);
        return action;
    };
    const QString go = tr("Go");
    actnSearchByID = make(go, &Tfopeninternet::actnSearchByIDExecute);
    actnSearchByName = make(go, &Tfopeninternet::actnSearchByNameExecute);
    actnSearchByCompany = make(go, &Tfopeninternet::actnSearchByCompanyExecute);
    actnSearchByDate = make(go, &Tfopeninternet::actnSearchByDateExecute);
    actnpidlist = make(go, &Tfopeninternet::actnpidlistExecute);
    actnSearchByUserID = make(go, &Tfopeninternet::actnSearchByUserIDExecute);
    actnOpen = make(tr("Open"), &Tfopeninternet::actnOpenExecute);
    actnAdvancedMode = make(tr("Advanced"), &Tfopeninternet::actnAdvancedModeExecute);
}

QWidget *Tfopeninternet::CreateSimplePanel()
{
    auto *panel = new QWidget(this);
    lsimple = new QLabel(
        tr("All of the records in your patient details file are shown in the list below. Select then ones "
           "you want and then click \"Open\", or double click on a record. To see more advanced searching "
           "options please click on the \"Advanced\" button at the bottom of the page."),
        panel);
    lsimple->setWordWrap(true);
    frRecordsSimple = new TfrInternetRecordList(panel);
    SetUpFrame(*frRecordsSimple);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lsimple);
    layout->addWidget(frRecordsSimple);
    return panel;
}

// Lays out one search tab with its "Go" button at the lower right. The inputs may be null, as for
// "Mine", which needs nothing typed; the stretched empty row 2 keeps the rest at the top.
QWidget *Tfopeninternet::SearchPage(const QString &label, QWidget *inputs, QAction *action)
{
    auto *page = new QWidget;
    auto *go = new QToolButton(page);
    go->setDefaultAction(action);
    go->setMinimumWidth(48);
    auto *layout = new QGridLayout(page);
    layout->addWidget(new QLabel(label, page), 0, 0, 1, 2);
    if (inputs)
        layout->addWidget(inputs, 1, 0);
    layout->addWidget(go, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *Tfopeninternet::CreateAdvancedPanel()
{
    auto *panel = new QWidget(this);
    pcSearch = new QTabWidget(panel);

    QWidget *names = LabelledInputs({{tr("First Name"), edtFirstName}, {tr("Family Name"), edtFamilyName}});
    QWidget *dates = LabelledInputs({{tr("Start date after"), dtpFrom}, {tr("End date before"), dtpTo}});
    // The cast holds because LabelledInputs always lays out in a grid. Its two inputs take rows 0
    // and 1, so the "not a date" labels go to rows 2 and 3; a third input would need them moved
    // down.
    auto *dateGrid = static_cast<QGridLayout *>(dates->layout());
    dateGrid->setColumnStretch(2, 1);
    dateGrid->addWidget(lblFromNotADate, 2, 1, 1, 2);
    dateGrid->addWidget(lblToNotADate, 3, 1, 1, 2);
    for (TDateEdit *picker : {dtpFrom, dtpTo}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // 1 January 3000 means that no date is set.
    dtpFrom->setDate(QDate(1900, 1, 1));
    dtpTo->setDate(QDate(3000, 1, 1));

    mpidlist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mpidlist->setTabChangesFocus(false);

    pcSearch->addTab(SearchPage(tr("Search by Patient ID"), edtPID, actnSearchByID), tr("PID"));
    pcSearch->addTab(SearchPage(tr("Search by Patient Name"), names, actnSearchByName), tr("Name"));
    pcSearch->addTab(SearchPage(tr("Search by Company Name"), edtCompany, actnSearchByCompany),
                     tr("Company"));
    pcSearch->addTab(SearchPage(tr("Search for records in date range"), dates, actnSearchByDate), tr("Date"));
    pcSearch->addTab(SearchPage(tr("Search by List of Patient ID's"), mpidlist, actnpidlist), tr("PID List"));
    pcSearch->addTab(SearchPage(tr("Search for records that I have worked on"), nullptr, actnSearchByUserID),
                     tr("Mine"));
    pcSearch->setFixedHeight(150);

    // The list of patient IDs is left out on purpose: Enter must start a new line there, not run
    // the search.
    for (QWidget *input :
         std::initializer_list<QWidget *>{edtPID, edtFirstName, edtFamilyName, edtCompany, dtpFrom, dtpTo})
        input->installEventFilter(this);
    // Connected only after the start values are set. A change signalled earlier would run
    // UpdateActions while padvanced, frRecords and frRecordsCurrent are not assigned yet.
    for (QLineEdit *edit : {edtPID, edtFirstName, edtFamilyName, edtCompany})
        connect(edit, &QLineEdit::textChanged, this, &Tfopeninternet::UpdateActions);
    for (QDateEdit *picker : {dtpFrom, dtpTo})
        connect(picker, &QDateEdit::dateChanged, this, &Tfopeninternet::UpdateActions);
    connect(mpidlist, &QPlainTextEdit::textChanged, this, &Tfopeninternet::UpdateActions);

    frRecords = new TfrInternetRecordList(panel);
    SetUpFrame(*frRecords);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcSearch);
    layout->addWidget(CreateListModePanel());
    layout->addWidget(frRecords);
    return panel;
}

QWidget *Tfopeninternet::CreateListModePanel()
{
    auto *panel = new QWidget(this);
    // The four buttons share one parent, so Qt keeps exactly one of them checked;
    // CombineStagingList relies on that when it falls through to the two "Remove" modes.
    rbNewList = new QRadioButton(tr("Start a new list"), panel);
    rbAddList = new QRadioButton(tr("Add to the list"), panel);
    rbAndList = new QRadioButton(tr("Remove non matching items from list"), panel);
    rbAndNotList = new QRadioButton(tr("Remove matching items from list"), panel);
    rbNewList->setChecked(true);
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rbNewList, 0, 0);
    layout->addWidget(rbAddList, 1, 0);
    layout->addWidget(rbAndList, 0, 1);
    layout->addWidget(rbAndNotList, 1, 1);
    return panel;
}

void Tfopeninternet::SetUpFrame(TfrInternetRecordList &frame)
{
    frame.lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    frame.setUseIncrementalSearch(false);
    frame.setFitColumnsToWidth(true);
    // Goes through the action, so a double click does nothing while "Open" is disabled.
    frame.setOnDoubleClick([this] { actnOpen->trigger(); });
    connect(frame.lv, &QTreeWidget::itemSelectionChanged, this, &Tfopeninternet::UpdateActions);
}

// Brings everything that depends on mode, input or selection up to date; it is safe to repeat and
// runs on each change of these. The current frame is switched before the "Open" state is worked
// out, as that state is read from the selection in the visible list.
void Tfopeninternet::UpdateActions()
{
    const bool advanced = FDialogMode == dmAdvanced;
    actnAdvancedMode->setText(advanced ? tr("Simple") : tr("Advanced"));
    bMode->setText(actnAdvancedMode->text());
    padvanced->setVisible(advanced);
    psimple->setVisible(!advanced);
    frRecordsCurrent = advanced ? frRecords : frRecordsSimple;

    actnSearchByID->setEnabled(!edtPID->text().isEmpty());
    actnSearchByName->setEnabled(!edtFirstName->text().isEmpty() || !edtFamilyName->text().isEmpty());
    actnSearchByCompany->setEnabled(!edtCompany->text().isEmpty());
    // With the starting values 1 January 1900 passes but 1 January 3000 does not, since the
    // comparison is strict. The date search therefore stays disabled until an end date before the
    // year 3000 is given.
    actnSearchByDate->setEnabled(DateOf(*dtpFrom) > EncodeDate(1899, 12, 30) &&
                                 DateOf(*dtpTo) < EncodeDate(3000, 1, 1));
    actnpidlist->setEnabled(!mpidlist->toPlainText().isEmpty());
    actnOpen->setEnabled(frRecordsCurrent->anyRecordSelected());
    bOpen->setEnabled(actnOpen->isEnabled());
}

// Runs on every show of a cached dialog, so it refills what hideEvent emptied. Only the simple
// list is filled; the advanced one stays empty until a search. FDialogMode is not reset, so the
// dialog comes back in the mode it was left in.
void Tfopeninternet::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(HelpPageUrl(OpenHelpPage));
    pcSearch->setCurrentIndex(0);
    frRecordsSimple->Setup();
    frRecords->Setup();
    frRecordsSimple->listRecords([](const TInternetPersonalDetails &) { return true; });
    WidenForColumns(*frRecordsSimple);
    UpdateActions();
}

void Tfopeninternet::WidenForColumns(const TfrInternetRecordList &frame)
{
    const int missing = frame.ContentsWidth() - frame.lv->viewport()->width();
    if (missing <= 0)
        return;
    const QRect screenArea = screen()->availableGeometry();
    const int decoration = frameGeometry().width() - width();
    // If the columns need 700 pixels and the list shows 600, a dialog 640 wide becomes 740. The
    // window frame counts towards the limit: with 16 pixels of frame on a 1920 pixel screen, the
    // width stops at 1904.
    resize(std::min(width() + missing, screenArea.width() - decoration), height());
    // Still whole on the screen.
    move(std::clamp(x(), screenArea.left(), screenArea.right() + 1 - frameGeometry().width()), y());
}

void Tfopeninternet::hideEvent(QHideEvent *event)
{
    // A cached dialog keeps no copies of anyone's details.
    frRecordsSimple->clearRecords();
    // FPersonalDetails must not be emptied here too: accept() hides the dialog before the caller
    // reads the chosen records from it.
    frRecords->clearRecords();
    frRecords->clearRecords(*lvNew);
    TJarnForm::hideEvent(event);
}

bool Tfopeninternet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TJarnForm::eventFilter(watched, event);
    // Returning true from here on swallows the key, which would otherwise reach the dialog and
    // press the default button "Open". Other keys go on to the input.
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter in an input runs its page's search, never "Open".
    QAction *action = actnSearchByID;
    // The ID search is the starting value because edtPID is the only filtered input that none of
    // these tests names.
    if (watched == edtFirstName || watched == edtFamilyName)
        action = actnSearchByName;
    else if (watched == edtCompany)
        action = actnSearchByCompany;
    else if (watched == dtpFrom || watched == dtpTo)
        action = actnSearchByDate;
    // The box sees Enter after this filter: what was typed is taken first, for the search to be enabled by
    // it.
    if (action == actnSearchByDate && !(watched == dtpFrom ? dtpFrom : dtpTo)->TakeTyped())
        return true;
    UpdateActions();
    if (action->isEnabled())
        action->trigger();
    return true;
}

// The shared path of the searches over the patient-details file: rows that pass the filter go into
// the staging list, then into the advanced list by the list mode.
void Tfopeninternet::SearchLocal(const TInternetDetailsFilter &filter)
{
    frRecords->listRecords(*lvNew, filter);
    CombineStagingList();
}

void Tfopeninternet::actnSearchByIDExecute()
{
    const QString pid = edtPID->text();
    SearchLocal([pid](const TInternetPersonalDetails &details) { return Contains(details.PatientId, pid); });
}

void Tfopeninternet::actnSearchByNameExecute()
{
    const QString first = edtFirstName->text();
    const QString family = edtFamilyName->text();
    SearchLocal([first, family](const TInternetPersonalDetails &details) {
        // An empty box sets no condition, and two filled boxes must both match. First name "an"
        // alone finds both "Anna" and "Dan", as case and position do not matter.
        return (family.isEmpty() || Contains(details.FamilyName, family)) &&
               (first.isEmpty() || Contains(details.FirstName, first));
    });
}

void Tfopeninternet::actnSearchByCompanyExecute()
{
    const QString company = edtCompany->text();
    SearchLocal(
        [company](const TInternetPersonalDetails &details) { return Contains(details.workplace, company); });
}

void Tfopeninternet::actnSearchByDateExecute()
{
    // Go's shortcut leaves the focus, and what was typed, in a box.
    if (!dtpFrom->TakeTyped() || !dtpTo->TakeTyped())
        return;
    const TDateTime from = DateOf(*dtpFrom);
    const TDateTime to = DateOf(*dtpTo);
    SearchLocal([from, to](const TInternetPersonalDetails &details) {
        // Both ends of the range are included, and the record must lie wholly within it: one that
        // starts inside the range but ends a day after "to" is left out.
        return Day(details.StartDate) >= from && Day(details.EndDate) <= to;
    });
}

void Tfopeninternet::actnpidlistExecute()
{
    // Any run of spaces, commas, tabs and line breaks separates two IDs: "12, 34" followed by a
    // blank line and "56" gives 12, 34 and 56, and the box is then rewritten with one ID to a
    // line. Unlike the search by a single ID, these must match whole, so 12 does not find 123.
    static const QRegularExpression separators(QStringLiteral("[ ,\\r\\n\\t]+"));
    const QStringList ids = mpidlist->toPlainText().split(separators, Qt::SkipEmptyParts);
    mpidlist->setPlainText(ids.join(QLatin1Char('\n')));
    SearchLocal([ids](const TInternetPersonalDetails &details) {
        return ids.contains(details.PatientId.trimmed(), Qt::CaseInsensitive);
    });
    frRecords->clearRecords(*lvNew);
}

void Tfopeninternet::actnSearchByUserIDExecute()
{
    TProcessMessageInPopup popup;
    TTelvoServerAsyncCall runner(popup, TTelvoServerServiceLocator::MessageFormat(),
                                 TTelvoServerServiceLocator::MessageChannel(),
                                 std::make_shared<TCallListRecordsByCurrentUser>(
                                     std::make_shared<TListRecordsInFrame>(*frRecords, *lvNew)),
                                 std::make_shared<TServiceTelvoProxy>());
    // The rows the server returns are meant for the staging list, so a failed call costs nothing
    // in the advanced list: whatever was staged is dropped and the list is not combined.
    runner.callMessage(this);
    if (runner.WasCallSuccessfull())
        CombineStagingList();
    else
        frRecords->clearRecords(*lvNew);
}

// Rows are compared by InternetRecordId alone. With 1, 2, 3 in the advanced list and 2, 4 in
// staging, a new list gives 2, 4; adding gives 1, 2, 3, 4; removing non matching items leaves 2;
// removing matching items leaves 1, 3.
void Tfopeninternet::CombineStagingList()
{
    QTreeWidget &r = *frRecords->lv;
    const auto inStaging = [this](const QTreeWidgetItem *row) {
        return TfrInternetRecordList::indexofRecordId(
                   *lvNew, static_cast<const TInternetListItem *>(row)->Details().InternetRecordId) >= 0;
    };
    r.setUpdatesEnabled(false);
    if (rbNewList->isChecked() || rbAddList->isChecked()) {
        if (rbNewList->isChecked())
            frRecords->clearRecords();
        // A row taken out of the tree belongs to this code, so it must be either deleted or added
        // to the other list. Looking it up in the growing list also drops a record that was staged
        // twice.
        while (lvNew->topLevelItemCount() > 0) {
            auto *row = static_cast<TInternetListItem *>(lvNew->takeTopLevelItem(0));
            if (frRecords->indexofRecordId(row->Details().InternetRecordId) >= 0)
                delete row;
            else
                r.addTopLevelItem(row);
        }
    } else {
        const bool keepMatching = rbAndList->isChecked();
        // Runs from the bottom up, so that removing a row does not shift the ones still to be
        // checked.
        for (int i = r.topLevelItemCount() - 1; i >= 0; --i)
            if (inStaging(r.topLevelItem(i)) != keepMatching)
                delete r.takeTopLevelItem(i);
    }
    // The "Remove" modes only read the staging rows, so these are still there and would otherwise
    // mix with the next search.
    frRecords->clearRecords(*lvNew);
    r.setUpdatesEnabled(true);
    frRecords->Sort();
    UpdateActions();
}

void Tfopeninternet::actnOpenExecute()
{
    // Refreshes the state first, so that an empty selection never closes the dialog with nothing
    // chosen.
    UpdateActions();
    if (!actnOpen->isEnabled())
        return;
    FPersonalDetails.Clear();
    QTreeWidget &list = *frRecordsCurrent->lv;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (!list.topLevelItem(i)->isSelected())
            continue;
        auto copy = std::make_unique<TInternetPersonalDetails>();
        // The row's own details go when hideEvent empties the lists, so the result needs copies,
        // all made before accept().
        copy->Copy(*frRecordsCurrent->getPersonalDetails(i));
        FPersonalDetails.Add(std::move(copy));
    }
    accept();
}

void Tfopeninternet::actnAdvancedModeExecute()
{
    FDialogMode = FDialogMode == dmSimple ? dmAdvanced : dmSimple;
    UpdateActions();
}
