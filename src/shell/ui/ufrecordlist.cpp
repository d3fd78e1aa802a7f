#include "shell/ui/ufrecordlist.h"

#include "record/uobjects_record.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const int MaximumHeight = 240;

} // namespace

Tfrecordlist::Tfrecordlist(QWidget *parent) : TJarnForm(parent), patients(new QListWidget(this))
{
    // A pop-up: a click anywhere else, or another window, closes it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    patients->setObjectName(QStringLiteral("patients"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(patients);
    connect(patients, &QListWidget::itemClicked, this, &Tfrecordlist::Pick);
    connect(patients, &QListWidget::itemActivated, this, &Tfrecordlist::Pick);
}

void Tfrecordlist::FormCreate()
{
    OnSelect = nullptr;
    FRecords.clear();
    patients->clear();
}

void Tfrecordlist::setRecords(const std::vector<TSpirometryRecordContainer *> &records,
                              const TSpirometryRecordContainer *current, int width)
{
    FRecords = records;
    patients->clear();
    for (const TSpirometryRecordContainer *record : records) {
        patients->addItem(record->Description());
        if (record == current)
            patients->setCurrentRow(patients->count() - 1);
    }
    const int itemHeight = patients->count() ? patients->sizeHintForRow(0) : 0;
    // Room for the list's frame, so that a short list shows without a scroll bar.
    const int frame = std::max(4, 2 * patients->frameWidth() + 2);
    int height = patients->count() * itemHeight + frame;
    // A description wider than the pop-up brings the horizontal scroll bar, which must not take a row.
    if (patients->count() && patients->sizeHintForColumn(0) > width - frame)
        height += patients->horizontalScrollBar()->sizeHint().height();
    setFixedSize(width, std::min(height, MaximumHeight));
}

void Tfrecordlist::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    // Scrolled once the list has its final size, so that the current record is in view.
    if (patients->currentItem())
        patients->scrollToItem(patients->currentItem());
}

void Tfrecordlist::Pick(QListWidgetItem *item)
{
    const int row = patients->row(item);
    if (row < 0 || row >= int(FRecords.size()))
        return;
    TSpirometryRecordContainer *record = FRecords[size_t(row)];
    hide();
    if (OnSelect)
        OnSelect(record);
    accept();
}

void Tfrecordlist::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && patients->currentItem()) {
        Pick(patients->currentItem());
        return;
    }
    TJarnForm::keyPressEvent(event);
}
