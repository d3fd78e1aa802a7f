#pragma once
// The developers' test that gets the anonymous (audit) details of every patient of the patient-details
// file from the record server and saves them back, one patient after the other. A child window of the
// main window, made directly (not from the form cache); the batch starts by itself once it shows.

#include "selfcheck/ui/utestbatch.h"

#include <memory>

class TAnonymousPatientDetailsContainer;
class TInternetPersonalDetailsList;

class Tftestgetandsetanonymousdata : public TTestFetchAndSaveBatch
{
    Q_OBJECT

public:
    explicit Tftestgetandsetanonymousdata(QWidget *parent = nullptr);
    ~Tftestgetandsetanonymousdata() override;

protected:
    void ResetBatch() override;
    QString SuccessCaption() override { return QStringLiteral("Records tested successfully"); }
    QString FailureCaption() override { return QStringLiteral("Records that could not be tested"); }
    bool FetchEntry(int entry) override;
    bool SaveEntry(int entry) override;
    QString EntryName(int entry) const override;
    QString FetchErrorPrefix() const override
    {
        return QStringLiteral("Unexpected error when getting these anonymous patient details: ");
    }
    QString SaveErrorPrefix() const override
    {
        return QStringLiteral("Unexpected error when saving these anonymous patient details: ");
    }
    void FreeEntries() override;

private:
    // The details the latest successful get step fetched, made afresh for each patient.
    std::unique_ptr<TAnonymousPatientDetailsContainer> fanon;
    // The patient entries of the patient-details file, from the start of the batch to its end.
    std::unique_ptr<TInternetPersonalDetailsList> fpersonaldetails;
};

Tftestgetandsetanonymousdata *CreateTestGetAndSetAnonymousDataForm(QWidget *mainwindow);
