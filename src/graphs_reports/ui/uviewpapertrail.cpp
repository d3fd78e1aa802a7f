/*
 * Runs a window that lists a record's entries beside the details of the selected one, while a
 * derived class supplies the entries through virtual calls. FillList filters them by the checked
 * radio button and builds the rows; a change of current row leads to ShowDetails, which has
 * ShowEntry fill the fields and then sets the buttons. The buttons pass the selected entry's index
 * to EditEntry or SetEntryDeleted. Filling starts with RecordChangedRecheck, not in the
 * constructor.
 */
#include "graphs_reports/ui/uviewpapertrail.h"

#include "foundation/sysutils.h"
#include "record/uobjects_record.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows keep their entry's full-list index here.
constexpr int IndexRole = Qt::UserRole;
// Each widened column gets the widest text plus this.
constexpr int WidenMargin = 30;

} // namespace

QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString PaperTrailText(bool deleted)
{
    return deleted ? QStringLiteral("Paper Trail") : QStringLiteral("Current");
}

QString DetailDateTime(double dt)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt);
}

// Builds the window empty. The entry methods are pure virtual and can't be called while the base
// is under construction, so the list isn't filled here.
TfViewPaperTrail::TfViewPaperTrail(const QString &caption, const QStringList &columns,
                                   const QList<int> &widths, const QList<int> &widenedColumns,
                                   QWidget *parent)
    : TfCurrentSerialSpirometryRecordMDI(parent), List(new QTreeWidget),
      rbCurrent(new QRadioButton(QStringLiteral("Current"))),
      rbDeleted(new QRadioButton(QStringLiteral("Deleted"))), rbAll(new QRadioButton(QStringLiteral("All"))),
      gbDetails(new QGroupBox(QStringLiteral("Details"))), mDetails(new QPlainTextEdit),
      btnEdit(new QPushButton(QStringLiteral("&Edit"))), btnDelete(new QPushButton(QStringLiteral("Delete"))),
      btnRestore(new QPushButton(QStringLiteral("Restore"))), FDetailFields(new QFormLayout),
      FWidenedColumns(widenedColumns), FWidths(widths)
{
    setWindowTitle(caption);
    List->setColumnCount(int(columns.size()));
    List->setHeaderLabels(columns);
    List->setRootIsDecorated(false);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->header()->setStretchLastSection(false);
    for (int column = 0; column < widths.size(); ++column)
        List->setColumnWidth(column, widths[column]);
    rbCurrent->setChecked(true);
    mDetails->setReadOnly(true);
    mDetails->setFixedHeight(100);
    // clicked comes only from the user and once per click; toggled would also fire for the button
    // being switched off and fill the list twice.
    for (QRadioButton *radio : {rbCurrent, rbDeleted, rbAll})
        connect(radio, &QRadioButton::clicked, this, &TfViewPaperTrail::FillList);
    connect(List, &QTreeWidget::currentItemChanged, this, &TfViewPaperTrail::ShowDetails);
    connect(btnEdit, &QPushButton::clicked, this, &TfViewPaperTrail::EditClick);
    connect(btnDelete, &QPushButton::clicked, this, [this] { SetDeletedClick(true); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { SetDeletedClick(false); });

    // The three radio buttons end up with this box as their parent, which is what makes them
    // exclude one another.
    auto *upper = new QGroupBox;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(List, 1);
    auto *radios = new QHBoxLayout;
    radios->addStretch();
    radios->addWidget(rbCurrent);
    radios->addWidget(rbDeleted);
    radios->addWidget(rbAll);
    radios->addStretch();
    upperLayout->addLayout(radios);

    auto *detailsLayout = new QVBoxLayout(gbDetails);
    // Still without rows here: those that AddDetail adds later appear above the memo.
    detailsLayout->addLayout(FDetailFields);
    auto *memoRow = new QHBoxLayout;
    memoRow->addWidget(mDetails, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnRestore);
    buttons->addStretch();
    memoRow->addLayout(buttons);
    detailsLayout->addLayout(memoRow);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(upper, 1);
    layout->addWidget(gbDetails);
    setWidget(content);
    ClearDetails();
}

// Registers the field in FDetailEdits so that ClearDetails empties it too; the caller keeps the
// returned pointer to fill it.
QLineEdit *TfViewPaperTrail::AddDetail(const QString &name, const QString &label)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    FDetailFields->addRow(label, edit);
    FDetailEdits.append(edit);
    return edit;
}

void TfViewPaperTrail::showEvent(QShowEvent *event)
{
    TfCurrentSerialSpirometryRecordMDI::showEvent(event);
    // Gives the content 640 by 480 and keeps what the frame adds: a window of 660 by 520 around
    // content of 650 by 490 becomes 650 by 510. This happens at every show event.
    if (widget())
        resize(size() - widget()->size() + QSize(640, 480));
}

void TfViewPaperTrail::RecordChangedRecheck()
{
    TfCurrentSerialSpirometryRecordMDI::RecordChangedRecheck();
    FillList();
}

void TfViewPaperTrail::FillList()
{
    List->clear();
    if (!SerialSpirometryRecord()) {
        ClearDetails();
        return;
    }
    // Undoes the widening of the previous fill, which would otherwise remain when no row is listed
    // now.
    for (int column = 0; column < FWidths.size(); ++column)
        List->setColumnWidth(column, FWidths[column]);
    const QFontMetrics metrics = List->fontMetrics();
    QList<int> widest(List->columnCount(), 0);
    for (int i = 0; i < EntryCount(); ++i) {
        const bool deleted = EntryDeleted(i);
        // With All checked neither test applies and every entry passes. If entry 1 of 0 to 2 is
        // deleted, Current lists 0 and 2, so the second row carries index 2, not its row number.
        if ((rbCurrent->isChecked() && deleted) || (rbDeleted->isChecked() && !deleted))
            continue;
        // The pair is replaced before the single line feed, so a Windows line break becomes one
        // space. Widths are measured on the resulting text.
        QStringList texts = RowTexts(i);
        // A row is one line.
        for (QString &text : texts)
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
        auto *row = new QTreeWidgetItem(texts);
        row->setData(0, IndexRole, i);
        List->addTopLevelItem(row);
        for (int column = 0; column < texts.size() && column < widest.size(); ++column)
            widest[column] = std::max(widest[column], metrics.horizontalAdvance(texts[column]));
    }
    // Without rows each widest text is 0 and the columns would shrink to the bare margin. The
    // columns to widen must be below the column count, as they index widest.
    if (List->topLevelItemCount() > 0) {
        for (const int column : FWidenedColumns)
            List->setColumnWidth(column, widest[column] + WidenMargin);
        List->setCurrentItem(List->topLevelItem(0));
    }
    // Needed for an empty list, where no row becomes current and the details must be cleared.
    ShowDetails();
}

int TfViewPaperTrail::SelectedIndex() const
{
    const QTreeWidgetItem *row = List->currentItem();
    return row ? row->data(0, IndexRole).toInt() : -1;
}

void TfViewPaperTrail::ShowDetails()
{
    const int index = SelectedIndex();
    // A row may outlast its entry when the record changes before the next fill, so its index is
    // checked against the present count.
    if (!SerialSpirometryRecord() || index < 0 || index >= EntryCount()) {
        ClearDetails();
        return;
    }
    ShowEntry(index);
    // On a writable record a current entry can be edited or deleted and a deleted one only
    // restored; a read-only record disables all three.
    const bool readOnly = SerialSpirometryRecord()->Locked()->IsReadOnly();
    const bool deleted = EntryDeleted(index);
    btnEdit->setEnabled(!readOnly && !deleted);
    btnDelete->setEnabled(!readOnly && !deleted);
    btnRestore->setEnabled(!readOnly && deleted);
}

void TfViewPaperTrail::ClearDetails()
{
    for (QLineEdit *edit : FDetailEdits)
        edit->clear();
    mDetails->clear();
    for (QPushButton *button : {btnEdit, btnDelete, btnRestore})
        button->setEnabled(false);
}

void TfViewPaperTrail::EditClick()
{
    const int index = SelectedIndex();
    if (SerialSpirometryRecord() && index >= 0 && index < EntryCount())
        EditEntry(index);
}

void TfViewPaperTrail::SetDeletedClick(bool deleted)
{
    const int index = SelectedIndex();
    if (!SerialSpirometryRecord() || index < 0 || index >= EntryCount())
        return;
    // Uses the full-list index taken before the change. A refill afterwards makes the first row
    // current again, and under Current a newly deleted entry drops out of the list.
    SetEntryDeleted(index, deleted);
    if (RefillAtOnce())
        FillList();
}
