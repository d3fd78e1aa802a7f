#pragma once
// The developers' test that opens every record of the patient-details file from the record server and
// saves it back, one after the other. An MDI child of the main window, made directly (not from the form
// cache); the batch starts by itself once the window shows.

#include "selfcheck/ui/utestbatch.h"

#include <memory>

class TInternetPersonalDetailsList;
class TSpirometryRecordContainer;

class Tftestopenandsavemessages : public TTestFetchAndSaveBatch
{
    Q_OBJECT

public:
    explicit Tftestopenandsavemessages(QWidget *parent = nullptr);
    ~Tftestopenandsavemessages() override;

protected:
    void ResetBatch() override;
    QString SuccessCaption() override { return QStringLiteral("Records tested successfully"); }
    QString FailureCaption() override { return QStringLiteral("Records that could not be opened"); }
    bool FetchEntry(int entry) override;
    // Only a failed save leaves a local backup: one after a success would later be offered for upload
    // over newer server data.
    bool SaveEntry(int entry) override;
    QString EntryName(int entry) const override;
    QString FetchErrorPrefix() const override
    {
        return QStringLiteral("Unknown error when opening this record: ");
    }
    QString SaveErrorPrefix() const override
    {
        return QStringLiteral("Unknown error when saving this record: ");
    }
    void FreeEntries() override;

private:
    // The record entries of the patient-details file, from the start of the batch to its end.
    std::unique_ptr<TInternetPersonalDetailsList> fpersonaldetails;
    // The record the latest successful open step fetched, kept for its save step.
    std::unique_ptr<TSpirometryRecordContainer> frecord;
};

// Makes the form as a child window of the main window's MDI area and shows it.
Tftestopenandsavemessages *CreateTestOpenAndSaveMessagesForm(QWidget *mainwindow);
