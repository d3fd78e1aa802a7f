#pragma once
// "Save All": the batch that saves every changed open record, each by the save road that suits it (the
// record server, or a local record file), one record per item. A save counts only when the record went
// where it belongs: a record whose changes wait in a local backup is listed among those that could not
// be saved.

#include "server/ui/ufperformmultipleasyncmessage.h"

#include <vector>

class TFileController;
class TSpirometryRecordContainer;

class Tfsaveall : public Tfperformmultipleasyncmessages
{
    Q_OBJECT

public:
    explicit Tfsaveall(QWidget *parent = nullptr);

    // The controller whose open records are saved; it must outlive the batch.
    void setController(TFileController &controller) { FController = &controller; }

    int Saved() const { return FSaved; }
    int TriedToSave() const { return FTriedToSave; }

protected:
    void ResetBatch() override;
    void FinishBatch() override;
    void ShowItemProgress() override;
    void ProcessItem() override;
    QString SuccessCaption() override { return QStringLiteral("Records saved successfully"); }
    QString FailureCaption() override { return QStringLiteral("Records that could not be saved"); }

private:
    void SaveItem(TSpirometryRecordContainer &record);

    TFileController *FController = nullptr;
    // The open records as the batch started: a save may rename a record, which sorts the controller's
    // lists again.
    std::vector<TSpirometryRecordContainer *> FRecords;
    int FSaved = 0;
    int FTriedToSave = 0;
};

// Shows the batch modally over the controller's open records.
void ShowSaveAll(TFileController &controller);
