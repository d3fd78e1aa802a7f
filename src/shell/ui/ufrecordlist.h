#pragma once
// The pop-up list under the record panel from which the user picks the current record: every open
// record in the controller's order, the current one selected, at most 240 pixels high.

#include "foundation/ui/ujarnform.h"

#include <functional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class TSpirometryRecordContainer;

class Tfrecordlist : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfrecordlist(QWidget *parent = nullptr);

    // Lists the records, selects the current one and sizes itself to them.
    void setRecords(const std::vector<TSpirometryRecordContainer *> &records,
                    const TSpirometryRecordContainer *current, int width);
    // Told the record picked.
    std::function<void(TSpirometryRecordContainer *)> OnSelect;

    QListWidget *patients;

protected:
    void FormCreate() override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Pick(QListWidgetItem *item);

    std::vector<TSpirometryRecordContainer *> FRecords;
};
