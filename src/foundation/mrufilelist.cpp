/*
 * Keeps a list of recently closed files in memory between a load from the settings store on
 * construction and a save on destruction. Changes to the list or its limits go through one
 * trimming step, which is held back while updates are open.
 */
#include "foundation/mrufilelist.h"

#include "foundation/uregistry.h"

#include <algorithm>

namespace {

const QString MRUPath = QStringLiteral("MRU");
const QString MRUFilesPath = QStringLiteral("MRU\\Files");
const QString DisplayCountName = QStringLiteral("Number of files to display");
const QString StoreCountName = QStringLiteral("Number of files to store");
const int DefaultDisplayCount = 4;
const int DefaultStoreCount = 10;

// A stored count, or the default when it is missing, of another kind or negative.
int LoadCount(TProgramInformation &store, const QString &name, int defaultCount)
{
    try {
        const int count = store.LoadInteger(MRUPath, name, defaultCount);
        // Zero is a valid count and is kept; only negative ones fall back.
        return count >= 0 ? count : defaultCount;
    } catch (const ERegistryException &) {
        return defaultCount;
    }
}

} // namespace

TMRUFileList::TMRUFileList(TProgramInformation &store) : FStore(&store)
{
    Load();
}

TMRUFileList::~TMRUFileList()
{
    Save();
}

// Entries are named 0, 1, 2 and so on; the first missing, empty or unreadable one ends the list.
// With 0, 1 and 3 stored, 3 is not read.
void TMRUFileList::Load()
{
    FMaxMRUDCount = LoadCount(*FStore, DisplayCountName, DefaultDisplayCount);
    FMaxMRUSCount = LoadCount(*FStore, StoreCountName, DefaultStoreCount);
    for (int i = 0;; ++i) {
        QString fileName;
        try {
            fileName = FStore->LoadString(MRUFilesPath, QString::number(i), QString());
        } catch (const ERegistryException &) {
            break;
        }
        if (fileName.isEmpty())
            break;
        FMRUList.append(fileName);
    }
}

bool TMRUFileList::Save()
{
    bool saved = FStore->SaveInteger(MRUPath, DisplayCountName, FMaxMRUDCount);
    // The write stands before "&& saved" so that it still runs after an earlier one has failed.
    saved = FStore->SaveInteger(MRUPath, StoreCountName, FMaxMRUSCount) && saved;
    // Files dropped from the list must not come back at the next start.
    FStore->DeletePath(MRUFilesPath);
    for (int i = 0; i < FMRUList.size(); ++i)
        saved = FStore->SaveString(MRUFilesPath, QString::number(i), FMRUList.at(i)) && saved;
    return saved;
}

void TMRUFileList::setMaxMRUDisplayCount(int count)
{
    FMaxMRUDCount = std::max(count, 0);
}

void TMRUFileList::setMaxMRUStoreCount(int count)
{
    FMaxMRUSCount = std::max(count, 0);
    Trim();
    // No more files can be shown than are kept: a store count of 3 lowers a display count of 4 to
    // 3.
    FMaxMRUDCount = std::min(FMaxMRUDCount, FMaxMRUSCount);
}

void TMRUFileList::BeginUpdates()
{
    ++FUpdateCount;
}

void TMRUFileList::EndUpdates()
{
    // Calls nest, and only the outermost end trims. An end without a begin is ignored, so the
    // count cannot go negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Trim();
}

void TMRUFileList::FileClosed(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    // Removing before prepending keeps the name unique and leaves it in its newest spelling.
    FMRUList.removeIf([&](const QString &name) { return name.compare(fileName, Qt::CaseInsensitive) == 0; });
    FMRUList.prepend(fileName);
    Trim();
}

void TMRUFileList::Trim()
{
    if (FUpdateCount > 0)
        return;
    // The newest are in front, so cutting the tail drops the oldest.
    if (FMRUList.size() > FMaxMRUSCount)
        FMRUList.resize(FMaxMRUSCount);
}
