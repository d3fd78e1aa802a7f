/*
 * Goes through the patients of the patient-details file, getting the anonymous details of one and
 * saving them back before turning to the next. ResetBatch loads the list and sets the number of
 * items; the base batch then calls FetchEntry and SaveEntry by turns, and fanon carries the
 * details from the one to the other. Both index the list, so neither may run once FreeEntries has
 * let it go.
 */
#include "selfcheck/ui/uftestgetandsetanonymousdata.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "selfcheck/utestscript.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_audit.h"

Tftestgetandsetanonymousdata::Tftestgetandsetanonymousdata(QWidget *parent)
    : TTestFetchAndSaveBatch(parent), fanon(std::make_unique<TAnonymousPatientDetailsContainer>())
{
    setWindowTitle(QStringLiteral("Test Open And Save Anonymous Details"));
}

// Defined here, where the types the two unique_ptr members hold are complete; the header only
// declares them.
Tftestgetandsetanonymousdata::~Tftestgetandsetanonymousdata() = default;

void Tftestgetandsetanonymousdata::ResetBatch()
{
    TProcessMessageInPopup sink;
    fpersonaldetails = LoadPersonalDetailsPatientList(OptionsPersonalDetailsFile(), sink);
    // A fetch and a save for each patient: 3 patients make 6 items. A list that could not be
    // loaded makes none, so no entry is looked up in it.
    FCount = fpersonaldetails ? 2 * fpersonaldetails->Count() : 0;
    TTestFetchAndSaveBatch::ResetBatch();
}

bool Tftestgetandsetanonymousdata::FetchEntry(int entry)
{
    // A new container for each patient, so nothing left from the one before can be saved under
    // this one.
    fanon = std::make_unique<TAnonymousPatientDetailsContainer>();
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    const bool success =
        RunTelvoCall(this, store,
                     std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(
                         *fanon, *fpersonaldetails->getByIndex(entry), OptionsPersonalDetailsFile()));
    Outcome(success);
    AddResultMessages(success, EntryName(entry), store);
    return success;
}

bool Tftestgetandsetanonymousdata::SaveEntry(int entry)
{
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    const bool success =
        RunTelvoCall(this, store,
                     std::make_shared<TCallSavePatientAnonymousDetails>(
                         *fanon, *fpersonaldetails->getByIndex(entry), OptionsPersonalDetailsFile()));
    Outcome(success);
    AddResultMessages(success, EntryName(entry), store);
    return success;
}

// The base asks for this name before the fetch too, so it is built from the list entry alone.
QString Tftestgetandsetanonymousdata::EntryName(int entry) const
{
    const TInternetPersonalDetails &details = *fpersonaldetails->getByIndex(entry);
    return QString::number(details.InternetPatientId) + QLatin1Char(' ') + details.DescribePatient();
}

void Tftestgetandsetanonymousdata::FreeEntries()
{
    fpersonaldetails.reset();
}

Tftestgetandsetanonymousdata *CreateTestGetAndSetAnonymousDataForm(QWidget *mainwindow)
{
    // Made without a parent, which ShowTestBatchWindow supplies. The window deletes itself on
    // closing, so the returned pointer is good only until then.
    auto *form = new Tftestgetandsetanonymousdata;
    ShowTestBatchWindow(mainwindow, form);
    return form;
}
