/*
 * Shows the options for adding standard events in a tabbed dialog and reads them back on OK. Edit
 * is the way in: it takes a cached form, loads it with setFormFromOptions, runs it, and calls
 * setOptionsFromForm only after OK. Because the form is reused, loading sets the control of every
 * option, whatever an earlier use left there. Loading and reading mirror each other field by
 * field, so an option added to one belongs in the other as well.
 */
#include "shell/ui/ufseteventoptions.h"

#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "shell/umultipletdfs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keeps the part of the value within its day: 0.25 is 21600000 milliseconds after midnight and
// shows as 06:00.
QTime ClockTime(TDateTime value)
{
    return QTime::fromMSecsSinceStartOfDay(MillisecondOfDay(value));
}

// The opposite of ClockTime, as a fraction of a day: 06:00 gives 21600000 / 86400000.0 = 0.25. The
// result is at least 0 and below 1, so a day part that the loaded value had is gone after OK. The
// divisor is a floating-point number because a whole one would cut every time to 0.
TDateTime TimeOfDay(const QTimeEdit &picker)
{
    return picker.time().msecsSinceStartOfDay() / 86400000.0;
}

QTimeEdit *NewTimePicker(QWidget *parent)
{
    auto *picker = new QTimeEdit(parent);
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    return picker;
}

QLabel *WrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// One tab of an event kind: add it, at this time, (the extra box), remove the existing ones.
QWidget *EventPage(QCheckBox *add, QTimeEdit *time, QCheckBox *extra, QCheckBox *remove)
{
    // The page starts without a parent. Its layouts make the boxes and the picker its children,
    // and addTab then takes the page into the tab widget, which owns them all from there on.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(add);
    auto *at = new QFormLayout;
    // Keeps the time picker at its own width instead of stretching it across the tab.
    at->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    at->addRow(QStringLiteral("At this time:"), time);
    layout->addLayout(at);
    // extra may be null; the constructor passes a box only for Start Work.
    if (extra)
        layout->addWidget(extra);
    layout->addWidget(remove);
    layout->addStretch(1);
    return page;
}

} // namespace

TfSetEventOptions::TfSetEventOptions(QWidget *parent) : TJarnForm(parent)
{
    setObjectName(QStringLiteral("fSetEventOptions"));
    setWindowTitle(QStringLiteral("Add Standard Event Times"));
    // A fixed dialog border.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    pcOptions = new QTabWidget(this);

    auto *general = new QWidget;
    auto *generalLayout = new QVBoxLayout(general);
    rbaddalways = new QRadioButton(QStringLiteral("Always add events"), general);
    rbaddwhennomatch = new QRadioButton(
        QStringLiteral("Only add an event if the day does not already have that event"), general);
    rbaddwhennoevents =
        new QRadioButton(QStringLiteral("Only add events if there are no other events for the day"), general);
    // Radio buttons with the same parent exclude each other, so these three form a group of their
    // own, apart from the two on the Work Days tab.
    for (QRadioButton *button : {rbaddalways, rbaddwhennomatch, rbaddwhennoevents})
        generalLayout->addWidget(button);
    generalLayout->addStretch(1);
    pcOptions->addTab(general, QStringLiteral("General"));

    auto *workDays = new QWidget;
    auto *workLayout = new QVBoxLayout(workDays);
    rbdaysofweek = new QRadioButton(QStringLiteral("Add work events to certain days of the week"), workDays);
    workLayout->addWidget(rbdaysofweek);
    workLayout->addWidget(
        WrappedLabel(QStringLiteral("Which days of the week shall I add work events?"), workDays));
    auto *days = new QHBoxLayout;
    // Pointers to the members, so that the loop can create each box and store it. The order,
    // Monday first, must agree with names, with DayBox and with the indexes of WorkDays.
    QCheckBox **boxes[] = {&cbmonday, &cbtuesday,  &cbwednesday, &cbthursday,
                           &cbfriday, &cbsaturday, &cbsunday};
    const char *names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int day = 0; day < 7; ++day) {
        *boxes[day] = new QCheckBox(QString::fromLatin1(names[day]), workDays);
        days->addWidget(*boxes[day]);
    }
    workLayout->addLayout(days);
    rbsequence = new QRadioButton(QStringLiteral("Add work events in a pattern"), workDays);
    workLayout->addWidget(rbsequence);
    workLayout->addWidget(WrappedLabel(
        QStringLiteral(
            "Work events are added for a given number of conseuctive \"work\" days, followed by a break "
            "of a given number of \"rest\" days"),
        workDays));
    auto *counts = new QFormLayout;
    counts->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    nework = new QSpinBox(workDays);
    nerest = new QSpinBox(workDays);
    // The spin box brings a loaded count into this range, so 1200 would show as 999, and OK would
    // store 999.
    for (QSpinBox *count : {nework, nerest})
        count->setRange(0, 999);
    counts->addRow(QStringLiteral("Consectutive \"Work\" days"), nework);
    counts->addRow(QStringLiteral("Consectutive \"Rest\" days"), nerest);
    workLayout->addLayout(counts);
    workLayout->addWidget(WrappedLabel(
        QStringLiteral("Set the work exposure for work events (leave blank for the default)"), workDays));
    edtExposure = new QLineEdit(workDays);
    workLayout->addWidget(edtExposure);
    workLayout->addStretch(1);
    pcOptions->addTab(workDays, QStringLiteral("Work Days"));

    cbWakeUp = new QCheckBox(QStringLiteral("Add wake events"));
    dtpWake = NewTimePicker(nullptr);
    cbremovewake = new QCheckBox(QStringLiteral("Remove Existing Wake events"));
    pcOptions->addTab(EventPage(cbWakeUp, dtpWake, nullptr, cbremovewake), QStringLiteral("Wake Up"));
    cbStartWork = new QCheckBox(QStringLiteral("Add Start Work Events"));
    dtpStart = NewTimePicker(nullptr);
    cbstartafterwake = new QCheckBox(QStringLiteral("Or after the wake event if it is later"));
    cbremovestartwork = new QCheckBox(QStringLiteral("Remove Existing Start Work events"));
    pcOptions->addTab(EventPage(cbStartWork, dtpStart, cbstartafterwake, cbremovestartwork),
                      QStringLiteral("Start Work"));
    cbEndWork = new QCheckBox(QStringLiteral("Add End Work Events"));
    dtpEnd = NewTimePicker(nullptr);
    cbremoveendwork = new QCheckBox(QStringLiteral("Remove Existing End Work events"));
    pcOptions->addTab(EventPage(cbEndWork, dtpEnd, nullptr, cbremoveendwork), QStringLiteral("End Work"));
    cbGoToBed = new QCheckBox(QStringLiteral("Add Go To Bed Events"));
    dtpBed = NewTimePicker(nullptr);
    cbremovebed = new QCheckBox(QStringLiteral("Remove Existing Go To Bed events"));
    pcOptions->addTab(EventPage(cbGoToBed, dtpBed, nullptr, cbremovebed), QStringLiteral("Go To Bed"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->addButton(CreateHelpButton(), QDialogButtonBox::HelpRole);
    // Both ways out end the exec call in Edit, which tells them apart by its result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcOptions);
    layout->addWidget(buttons);
}

void TfSetEventOptions::FormCreate()
{
    setHelpUrl(HelpPageUrl(4493));
}

bool TfSetEventOptions::Edit(TSetEventsOptions &options)
{
    const TCachedForm<TfSetEventOptions> form = CreateForm<TfSetEventOptions>();
    form->setFormFromOptions(options);
    // Anything but OK, closing the window included, returns before options is touched.
    if (form->exec() != QDialog::Accepted)
        return false;
    form->setOptionsFromForm(options);
    return true;
}

// Maps 0 for Monday to 6 for Sunday onto the boxes. There is no range check; the callers keep day
// within 0 to 6.
QCheckBox *TfSetEventOptions::DayBox(int day) const
{
    QCheckBox *const boxes[] = {cbmonday, cbtuesday, cbwednesday, cbthursday, cbfriday, cbsaturday, cbsunday};
    return boxes[day];
}

void TfSetEventOptions::setFormFromOptions(const TSetEventsOptions &options)
{
    dtpWake->setTime(ClockTime(options.Wake));
    dtpStart->setTime(ClockTime(options.StartWork));
    dtpEnd->setTime(ClockTime(options.EndWork));
    dtpBed->setTime(ClockTime(options.Bed));
    for (int day = 0; day < 7; ++day)
        DayBox(day)->setChecked(options.WorkDays[size_t(day)]);
    cbWakeUp->setChecked(options.SetWake);
    cbStartWork->setChecked(options.SetStartWork);
    cbEndWork->setChecked(options.SetEndWork);
    cbGoToBed->setChecked(options.SetBed);
    cbremovewake->setChecked(options.DeleteWake);
    cbremovestartwork->setChecked(options.DeleteStartWork);
    cbremoveendwork->setChecked(options.DeleteEndWork);
    cbremovebed->setChecked(options.DeleteBed);
    cbstartafterwake->setChecked(options.StartWorkAfterWake);
    // Within a group Qt ignores unchecking the button that is on, and checking another one turns
    // it off. With Always still on from an earlier use and aewWhenNoMatchingEvent loaded, the
    // first call does nothing and the second moves the mark.
    rbaddalways->setChecked(options.AddIfPresent == aewAlways);
    rbaddwhennomatch->setChecked(options.AddIfPresent == aewWhenNoMatchingEvent);
    rbaddwhennoevents->setChecked(options.AddIfPresent == aewWhenNoEvents);
    nerest->setValue(options.ConsecutiveRestDays);
    nework->setValue(options.ConsecutiveWorkDays);
    // Any method other than wdmConsecutive shows as days of the week, so one of the two buttons is
    // on after loading.
    rbsequence->setChecked(options.WorkDayMethod == wdmConsecutive);
    rbdaysofweek->setChecked(options.WorkDayMethod != wdmConsecutive);
    edtExposure->setText(options.WorkExposure);
}

void TfSetEventOptions::setOptionsFromForm(TSetEventsOptions &options) const
{
    options.Wake = TimeOfDay(*dtpWake);
    options.StartWork = TimeOfDay(*dtpStart);
    options.EndWork = TimeOfDay(*dtpEnd);
    options.Bed = TimeOfDay(*dtpBed);
    for (int day = 0; day < 7; ++day)
        options.WorkDays[size_t(day)] = DayBox(day)->isChecked();
    options.SetWake = cbWakeUp->isChecked();
    options.SetStartWork = cbStartWork->isChecked();
    options.SetEndWork = cbEndWork->isChecked();
    options.SetBed = cbGoToBed->isChecked();
    options.DeleteWake = cbremovewake->isChecked();
    options.DeleteStartWork = cbremovestartwork->isChecked();
    options.DeleteEndWork = cbremoveendwork->isChecked();
    options.DeleteBed = cbremovebed->isChecked();
    options.StartWorkAfterWake = cbstartafterwake->isChecked();
    // With neither of these two buttons on the result is aewAlways, so AddIfPresent gets a defined
    // value in every case.
    if (rbaddwhennomatch->isChecked())
        options.AddIfPresent = aewWhenNoMatchingEvent;
    else if (rbaddwhennoevents->isChecked())
        options.AddIfPresent = aewWhenNoEvents;
    else
        options.AddIfPresent = aewAlways;
    options.ConsecutiveWorkDays = nework->value();
    options.ConsecutiveRestDays = nerest->value();
    options.WorkDayMethod = rbdaysofweek->isChecked() ? wdmDaysOfWeek : wdmConsecutive;
    // An empty text is stored as it is; the label on the tab tells the user that blank stands for
    // the default.
    options.WorkExposure = edtExposure->text();
}
