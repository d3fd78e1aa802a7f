#include "uobjects_record.h"

#include "fileio.h"

#include <algorithm>

namespace {

QString FileStub(const QString &filename)
{
    return FileNameWithoutExtension(filename);
}

// The patient name, then ", " and the ID, or the words for neither.
QString NameAndID(const TDemographicReadOnly &demographic)
{
    QString text = demographic.PatientName();
    if (!demographic.ID().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + demographic.ID();
    if (text.isEmpty())
        text = QStringLiteral("No name or hospital number");
    return text;
}

} // namespace

// TSpirometryRecordBase

TSpirometryRecordBase::TSpirometryRecordBase()
    : FDemographic(std::make_unique<TDemographicContainer>()),
      FVHeader(std::make_unique<TVitalographHeader>())
{
}

TSpirometryRecordBase::~TSpirometryRecordBase() = default;

// TSpirometryRecordReadOnly

void TSpirometryRecordReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const TSpirometryRecordReadOnly &from = CheckedCast<TSpirometryRecordReadOnly>(source);
    FBase->FFilename = from.FBase->FFilename;
    FBase->FCheckOverwrite = from.FBase->FCheckOverwrite;
    FBase->FReadOnly = from.FBase->FReadOnly;
    FBase->FAddToMRU = from.FBase->FAddToMRU;
    FBase->FDemographic->Editable()->Copy(*from.DemographicReadOnly());
    FBase->FVHeader->Copy(*from.VHeader());
    FBase->FModified = from.Modified();
}

void TSpirometryRecordReadOnly::RegisterClient(ISerialSpirometryRecordClient *client) const
{
    FBase->FClientList.push_back(client);
    client->RecordChanged(FBase->FParentContainer, cBatch);
}

void TSpirometryRecordReadOnly::UnregisterClient(ISerialSpirometryRecordClient *client) const
{
    auto &clients = FBase->FClientList;
    const auto found = std::find(clients.begin(), clients.end(), client);
    if (found != clients.end())
        clients.erase(found);
}

void TSpirometryRecordReadOnly::NotifyClients(TRecordChangeType change) const
{
    if (FBase->FUpdateCount > 0)
        return;
    const auto &clients = FBase->FClientList;
    // A client may unregister itself while it is told; the walk goes on with those before it.
    for (int i = static_cast<int>(clients.size()) - 1; i >= 0; --i) {
        i = std::min(i, static_cast<int>(clients.size()) - 1);
        if (i < 0)
            break;
        clients[static_cast<size_t>(i)]->RecordChanged(FBase->FParentContainer, change);
    }
}

QString TSpirometryRecordReadOnly::DescriptionNoDates() const
{
    return NameAndID(*DemographicReadOnly()) + QStringLiteral(", ") + FileStub(FBase->FFilename);
}

QString TSpirometryRecordReadOnly::LongDescriptionNoDates() const
{
    return NameAndID(*DemographicReadOnly()) + QStringLiteral(", ") + FBase->FFilename;
}

bool TSpirometryRecordReadOnly::EqualTo(const TSpirometryRecordReadOnly &other) const
{
    return FBase->FFilename == other.FBase->FFilename &&
           DemographicReadOnly()->EqualTo(*other.DemographicReadOnly());
}

bool TSpirometryRecordReadOnly::EqualNameIDTo(const TSpirometryRecordReadOnly &other) const
{
    const TDemographicReadOnly &a = *DemographicReadOnly();
    const TDemographicReadOnly &b = *other.DemographicReadOnly();
    return a.PatientName().compare(b.PatientName(), Qt::CaseInsensitive) == 0 &&
           a.ID().compare(b.ID(), Qt::CaseInsensitive) == 0;
}

bool TSpirometryRecordReadOnly::checkForPersonalDetails(const QString &text) const
{
    const TDemographicReadOnly &d = *DemographicReadOnly();
    for (const QString &detail : {d.ID(), d.FirstName(), d.MiddleNames(), d.FamilyName()})
        if (!detail.isEmpty() && text.contains(detail, Qt::CaseInsensitive))
            return false;
    return true;
}

// TSpirometryRecord

TSpirometryRecord::TSpirometryRecord(TSpirometryRecordBase *base) : TSpirometryRecordReadOnly(base) {}

void TSpirometryRecord::setFilename(const QString &value)
{
    if (FBase->FFilename == value)
        return;
    FBase->FCheckOverwrite = true;
    FBase->FFilename = value;
    NotifyClients(cDemographic);
}

void TSpirometryRecord::BeginUpdates()
{
    ++FBase->FUpdateCount;
    Demographic()->Notifier()->BeginUpdates();
}

void TSpirometryRecord::EndUpdates()
{
    Demographic()->Notifier()->EndUpdates();
    --FBase->FUpdateCount;
    if (FBase->FUpdateCount == 0)
        NotifyClients(cBatch);
}

void TSpirometryRecord::Copy(const TSpirometryRecordReadOnly &source, bool forceEditable)
{
    BeginUpdates();
    try {
        AssignFrom(source);
        if (forceEditable)
            FBase->FReadOnly = false;
    } catch (...) {
        EndUpdates();
        throw;
    }
    EndUpdates();
}

void TSpirometryRecord::ApplyLoadingOptions(const TTelvoLoadingOptions &options)
{
    FBase->FAddToMRU = !options.contains(loNoAddToMRU);
    if (options.contains(loReadOnly))
        FBase->FReadOnly = true;
}

void TSpirometryRecord::FinishLoad(IProcessUserMessage * /*sink*/)
{
    FBase->FModified = false;
    FBase->FCheckOverwrite = false;
}

void TSpirometryRecord::DemographicChanged(TListNotificationType type)
{
    if (type == lntFreeing)
        return;
    FBase->FModified = true;
    NotifyClients(cDemographic);
}

// TSpirometryRecordSaveable

void TSpirometryRecordSaveable::setAllowSave(bool value)
{
    if (FBase->FAllowSave == value)
        return;
    StartEdit();
    FBase->FAllowSave = value;
    EndEdit();
}

// TSpirometryRecordContainer

TSpirometryRecordContainer::TSpirometryRecordContainer()
{
    auto base = std::make_unique<TSpirometryRecordBase>();
    TSpirometryRecordBase *shared = base.get();
    FBase = std::move(base);
    FReadOnly = std::make_unique<TSpirometryRecordReadOnly>(shared);
    FEditable = std::make_unique<TSpirometryRecord>(shared);
    FSaveable = std::make_unique<TSpirometryRecordSaveable>(shared);
    shared->FParentContainer = this;
    TSpirometryRecord *editable = static_cast<TSpirometryRecord *>(FEditable.get());
    shared->FDemographic->Editable()->Notifier()->RegisterClient(
        TListNotificationFunction::Of<&TSpirometryRecord::DemographicChanged>(editable));
}

TSpirometryRecordContainer::~TSpirometryRecordContainer()
{
    Locked()->NotifyClients(cClosing);
    // The views go before the parts: the parts must no longer call them.
    TSpirometryRecord *editable = static_cast<TSpirometryRecord *>(FEditable.get());
    Base()->FDemographic->Editable()->Notifier()->UnRegisterClient(
        TListNotificationFunction::Of<&TSpirometryRecord::DemographicChanged>(editable));
}

TSpirometryRecord *TSpirometryRecordContainer::Editable() const
{
    if (Locked()->IsReadOnly())
        throw Exception(QStringLiteral("This record is read only."));
    return static_cast<TSpirometryRecord *>(FEditable.get());
}

TSpirometryRecordSaveable *TSpirometryRecordContainer::Saveable() const
{
    if (!Locked()->AllowSave())
        throw Exception(QStringLiteral("This record cannot be saved."));
    return FSaveable.get();
}
