/*
 * Shows the bound record as a table with one row for each timeline item and writes the PEF values
 * typed there back into it. A row's number is its item's index in the timeline, which scrolling
 * and editing both rely on, so the rows are made afresh and never sorted or moved. An edit changes
 * only the record; the base window then recalculates and AfterRecalculate fills the table again.
 * Whatever writes to the record asks Editable first, since RecordE raises for a read-only record.
 */
#include "shell/ui/udatasheetstandin.h"

#include "foundation/brackets.h"
#include "foundation/helppages.h"
#include "foundation/telvoconstants.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "record/uobjects_record.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// In the order of the header labels set in the constructor; colCount stays last, as it gives the
// table its number of columns.
enum TColumn
{
    colDate,
    colTime,
    colItem,
    colPEF,
    colCount
};

// Day zero of TDateTime, which counts days as a fraction: 1.5 is noon on 31 December 1899.
const QDateTime DateTimeOrigin(QDate(1899, 12, 30), QTime(0, 0));

// Rounds to a whole millisecond, as a time of day is seldom exact in a binary fraction. Both
// conversions count elapsed milliseconds from the same origin, so one undoes the other to the
// millisecond.
QDateTime ToQDateTime(TDateTime dt)
{
    return DateTimeOrigin.addMSecs(qint64(Round(dt * MSecsPerDay)));
}

TDateTime FromQDateTime(const QDateTime &dt)
{
    return double(DateTimeOrigin.msecsTo(dt)) / MSecsPerDay;
}

// A type without a case of its own is told apart only by whether it is a reading.
QString ItemName(const TSpirometryItemReadOnly &item)
{
    switch (item.ItemType()) {
    case oeWakeUp:
        return QStringLiteral("Wake up");
    case oeStartWork:
        return QStringLiteral("Start work");
    case oeEndWork:
        return QStringLiteral("End work");
    case oeGoToBed:
        return QStringLiteral("Go to bed");
    case oeMedication:
        return QStringLiteral("Medication");
    case oeDiscontinuity:
        return QStringLiteral("Discontinuity");
    default:
        return item.IsReading() ? QStringLiteral("Reading") : QStringLiteral("Other");
    }
}

// A reading as typed: a whole number of l/min, "." as the separator whatever the locale.
bool ParsePEF(const QString &text, float &value)
{
    bool ok = false;
    // Spaces around the number are dropped and a fraction is taken: " 412.5 " gives 412.5.
    value = QLocale::c().toFloat(text.trimmed(), &ok);
    // Zero, negative numbers and 10000 or more are refused, though value has been written by then,
    // so callers go by the result alone.
    return ok && value > 0 && value < 10000;
}

} // namespace

TfDataSheetStandIn::TfDataSheetStandIn(QWidget *parent)
    : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(parent), Items(new QTableWidget(0, colCount)),
      NewReadingTime(new QDateTimeEdit), NewReadingValue(new QLineEdit),
      AddReadingButton(new QPushButton(tr("Add Reading"))), Summary(new QLabel)
{
    // The data sheet shows any record, however long or wide its range.
    FChecks.FCheckReadingRange = false;
    FChecks.FCheckNumberOfDays = false;
    setHelpUrl(HelpPageUrl(4484));
    setWindowTitle(tr("Data Sheet"));
    Items->setObjectName(QStringLiteral("Items"));
    Items->setHorizontalHeaderLabels({tr("Date"), tr("Time"), tr("Item"), tr("PEF")});
    Items->verticalHeader()->setVisible(false);
    Items->verticalHeader()->setDefaultSectionSize(Items->fontMetrics().height() + 6);
    Items->horizontalHeader()->setSectionResizeMode(colItem, QHeaderView::Stretch);
    Items->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These start an editor only in cells flagged editable, which ShowItems allows for the PEF of
    // readings.
    Items->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    NewReadingTime->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    NewReadingTime->setDateTime(QDateTime::currentDateTime());
    NewReadingValue->setPlaceholderText(tr("PEF l/min"));
    NewReadingValue->setMaximumWidth(90);
    Summary->setTextFormat(Qt::PlainText);
    Summary->setWordWrap(true);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Summary);
    layout->addWidget(Items, 1);
    auto *adding = new QHBoxLayout;
    adding->addWidget(new QLabel(tr("New reading at")));
    adding->addWidget(NewReadingTime);
    adding->addWidget(NewReadingValue);
    adding->addWidget(AddReadingButton);
    adding->addStretch();
    layout->addLayout(adding);
    setWidget(content);
    resize(420, 460);

    // itemChanged comes for cells set by code as well as by the user, hence the guards in
    // ShowItems and ItemChanged.
    connect(Items, &QTableWidget::itemChanged, this, &TfDataSheetStandIn::ItemChanged);
    connect(AddReadingButton, &QPushButton::clicked, this, &TfDataSheetStandIn::AddReading);
    connect(NewReadingValue, &QLineEdit::returnPressed, this, &TfDataSheetStandIn::AddReading);
}

// Whether a cell can be edited is fixed when it is filled, so the table is filled again, after the
// flag that Editable reads is set.
void TfDataSheetStandIn::setReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    ShowItems();
}

// False without a record too, so a caller that gets true may use RecordE at once.
bool TfDataSheetStandIn::Editable() const
{
    return !FReadOnly && RecordL() && !RecordL()->IsReadOnly();
}

void TfDataSheetStandIn::ScrollTo(TDateTime dt)
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return;
    const int index = record->Timeline()->IndexAfterDateTime(dt);
    // Tested against the table and not the timeline, because after a change the rows stay as they
    // were until the recalculation. An index outside the rows leaves the view where it is.
    if (index >= 0 && index < Items->rowCount())
        Items->scrollToItem(Items->item(index, colDate));
    // The next reading added starts from the date-time scrolled to, whether or not an item was
    // found there.
    NewReadingTime->setDateTime(ToQDateTime(dt));
}

void TfDataSheetStandIn::AfterRecalculate()
{
    ShowItems();
}

// Without a record this leaves no rows, turns the entry controls off and clears the summary.
void TfDataSheetStandIn::ShowItems()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    FFilling = true;
    // Silences what Items itself emits, itemChanged among it; the table's own model still tells
    // the view of the new cells.
    const QSignalBlocker blocker(Items);
    const int count = record ? record->Timeline()->Count() : 0;
    Items->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const TSpirometryItemReadOnly &item = *record->Timeline()->getSpirometryReadOnly(i);
        auto cell = [&](int column, const QString &text, bool editable) {
            auto *entry = new QTableWidgetItem(text);
            entry->setFlags(editable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                                     : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // The table owns the entry and deletes the one it replaces, so no pointer to a cell
            // outlives a refill.
            Items->setItem(i, column, entry);
        };
        cell(colDate, FormatDateTime(QStringLiteral("ddd dd/mm/yyyy"), item.DateTime()), false);
        cell(colTime, FormatDateTime(QStringLiteral("hh:nn"), item.DateTime()), false);
        cell(colItem, ItemName(item), false);
        // AsReading is reached only for readings; an event gets an empty cell that takes no
        // typing.
        cell(colPEF,
             item.IsReading() ? FormatReadingValue(ortPEF, item.AsReading()->getValue(ortPEF)) : QString(),
             item.IsReading() && Editable());
    }
    Items->resizeColumnToContents(colDate);
    const bool editable = Editable();
    NewReadingTime->setEnabled(editable);
    NewReadingValue->setEnabled(editable);
    AddReadingButton->setEnabled(editable);
    if (record) {
        setWindowTitle(tr("Data Sheet - ") + record->Description());
        Summary->setText(tr("%1 readings and %2 events over %3 days.")
                             .arg(record->Timeline()->ReadingsOnlyCount())
                             .arg(record->Timeline()->EventsOnlyCount())
                             .arg(record->Timeline()->DayCount()));
    } else {
        setWindowTitle(tr("Data Sheet"));
        Summary->clear();
    }
    FFilling = false;
}

// Takes a typed PEF into the record, or puts the record's value back in the cell when the text is
// refused.
void TfDataSheetStandIn::ItemChanged(QTableWidgetItem *item)
{
    if (FFilling || item->column() != colPEF || !Editable())
        return;
    const int index = item->row();
    TSpirometryRecord &record = *RecordE();
    float value = 0;
    // The record may have changed since the rows were filled, so the row must still stand for a
    // reading.
    if (index >= record.Timeline()->Count() ||
        !RecordL()->Timeline()->getSpirometryReadOnly(index)->IsReading())
        return;
    if (!ParsePEF(item->text(), value)) {
        ShowMessage(QStringLiteral("\"") + item->text() + QStringLiteral("\" is not a valid reading"));
        // Filling the table deletes item, so nothing may use it after this.
        ShowItems();
        return;
    }
    // Opened only once the value has passed, so refused text never begins an update of the record.
    TUpdateBracket updates(record);
    record.Timeline()->getReading(index)->setValue(ortPEF, value);
}

void TfDataSheetStandIn::AddReading()
{
    if (!Editable())
        return;
    float value = 0;
    if (!ParsePEF(NewReadingValue->text(), value)) {
        ShowMessage(QStringLiteral("\"") + NewReadingValue->text() +
                    QStringLiteral("\" is not a valid reading"));
        // The refused text stays in the box to be corrected; only an added reading clears it.
        return;
    }
    TSpirometryRecord &record = *RecordE();
    TUpdateBracket updates(record);
    // The two lists go together by position: one value, and the kind of value it is.
    record.AddReading({value}, FromQDateTime(NewReadingTime->dateTime()), {ortPEF});
    NewReadingValue->clear();
}

bool TfDataSheetStandIn::CommitPendingEdit()
{
    // An open editor of the table holds the value typed; handing it to the table changes the record.
    const QWidget *focus = QApplication::focusWidget();
    // A cell's editor is a child of the table's viewport, so focus anywhere else means there is no
    // typed value to hand over.
    if (!focus || focus->parentWidget() != Items->viewport())
        return true;
    const QModelIndex index = Items->currentIndex();
    // Leaving the current cell makes the view commit and close its editor, so ItemChanged runs
    // within this call; the next line brings the user's place back.
    Items->setCurrentIndex(QModelIndex());
    Items->setCurrentIndex(index);
    return true;
}
