/*
 * Asks for a name and a statement, and on OK writes both into the patient's record along with the
 * new status of the outlying readings. The calculation may be of a copy, so OkClick finds each
 * outlier's position in the calculated timeline and applies it to the patient's own. FormCreate
 * clears the three pointers, so the caller's setters must run after it and before OK.
 */
#include "graphs_reports/ui/dialogs/ucheckalloutliers.h"

#include "analysis/ucalcobjects.h"
#include "analysis/ucalcobjects_outliers.h"
#include "foundation/brackets.h"
#include "foundation/uoptions.h"
#include "graphs_reports/ui/dialogs/uentercomments.h"
#include "record/uobjects_record.h"
#include "record/uobjects_timeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

Tfcheckalloutliers::Tfcheckalloutliers(QWidget *parent)
    : TJarnForm(parent), edtname(new QLineEdit), mstatement(new QPlainTextEdit),
      bok(new QPushButton(QStringLiteral("&Ok"))), bcancel(new QPushButton(QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Outlying readings"));
    setFont(QFont(QStringLiteral("Tahoma")));
    edtname->setObjectName(QStringLiteral("edtname"));
    mstatement->setObjectName(QStringLiteral("mstatement"));
    bok->setObjectName(QStringLiteral("bok"));
    bcancel->setObjectName(QStringLiteral("bcancel"));
    bok->setDefault(true);
    // With autoDefault off, focus on Cancel does not make it the default button.
    bcancel->setAutoDefault(false);
    connect(bok, &QPushButton::clicked, this, &Tfcheckalloutliers::OkClick);
    connect(bcancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bok);
    buttons->addWidget(bcancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Your name")));
    layout->addWidget(edtname);
    layout->addWidget(
        new QLabel(QStringLiteral("Please add a short statement about the outlying readings:")));
    layout->addWidget(mstatement, 1);
    layout->addLayout(buttons);
    resize(325, 228);
}

void Tfcheckalloutliers::FormCreate()
{
    FData = nullptr;
    FPatient = nullptr;
    FCalculatedRecord = nullptr;
    mstatement->setPlainText(QStringLiteral("All outlying readings checked."));
}

void Tfcheckalloutliers::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    const TProgramOptions *options = RegisteredProgramOptions();
    // Refilled on each showing, so a name typed and then cancelled does not stay; empty when no
    // options are registered.
    edtname->setText(options ? options->UserName : QString());
}

int Tfcheckalloutliers::ShowModal()
{
    return exec();
}

void Tfcheckalloutliers::OkClick()
{
    // Without both the calculation and the patient the record is left alone, yet the name is still
    // remembered and the dialog accepts.
    if (FData && FPatient) {
        // The positions first: the outlying readings are the calculated record's own, read while nothing
        // changes; a copy has the record's positions.
        std::vector<int> positions;
        const TSpirometryListReadOnly &timeline =
            *(FCalculatedRecord ? FCalculatedRecord : FPatient)->TimelineReadOnly();
        if (const TTelvoExtremeReadings *extremes = FData->ExtremeValues()) {
            for (int i = 0; i < extremes->Count(); ++i) {
                const TSpirometryReadingReadOnly *source = extremes->getByIndex(i)->SolarReading();
                // Matched by pointer, so the timeline must be the one the calculation read. A
                // missing source or an unknown reading gives a negative position and is skipped:
                // results 4, -1 and 9 leave positions 4 and 9.
                const int position = source ? timeline.PointerIndexOfReadOnly(source) : -1;
                if (position >= 0)
                    positions.push_back(position);
            }
        }
        const TDateTime start = timeline.StartDateTime();
        const TDateTime end = timeline.EndDateTime();
        // Open to the end of the block, so the status changes and the comment share one bracket.
        const TUpdateBracket updates(*FPatient);
        for (const int position : positions)
            FPatient->Timeline()->getReading(position)->setStatus(rcsOK);
        // The comment spans the calculated timeline from start to end; the closing false means
        // that it excludes no readings.
        FPatient->AddComment(edtname->text(), MemoTextToRecord(mstatement->toPlainText()), start, end, false);
    }
    if (TProgramOptions *options = RegisteredProgramOptions())
        options->UserName = edtname->text();
    // Cleared so that a later OK cannot reach a record or calculation that has since gone; the
    // caller sets them again for each use.
    FData = nullptr;
    FPatient = nullptr;
    FCalculatedRecord = nullptr;
    accept();
}
