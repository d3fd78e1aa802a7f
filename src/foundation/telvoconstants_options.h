#pragma once
// The user's analysis and display preferences: items the graphs and reports hide, the sizes of the
// serial plot, the pick lists of allowed values for supplementary information and the user-interface
// mode. One instance lives for the run; the shell loads it from the settings store at start-up and
// saves it at shutdown.

#include "foundation/jarnlists_lighter.h"
#include "foundation/telvoconstants.h"

#include <QString>
#include <QStringList>

#include <memory>

class TProgramInformation;

// The allowed values of one supplementary item.
class TKeyNameValues : public TObject
{
public:
    const QString &KeyName() const { return FKeyName; }
    void setKeyName(const QString &keyName) { FKeyName = keyName; }
    // Only the listed values may be entered.
    bool RestrictEntry() const { return FRestrictEntry; }
    void setRestrictEntry(bool restrict) { FRestrictEntry = restrict; }

    int Count() const { return int(FValues.size()); }
    // An index outside 0 .. Count() - 1 raises ERangeError.
    QString getValue(int i) const;
    void setValue(int i, const QString &value);
    void DeleteValue(int i);
    void AddValue(const QString &value);
    void setValues(const QStringList &values) { FValues = values; }
    void Copy(const TKeyNameValues &other);

private:
    void CheckIndex(int i) const;

    QString FKeyName;
    bool FRestrictEntry = false;
    QStringList FValues;
};

// The pick lists, owned; copying copies every list.
class TKeyNameValuesList : public TVerySimpleListWithCopy
{
public:
    // An index outside 0 .. Count() - 1 raises EJarnListException.
    TKeyNameValues &getByIndex(int i) const;
    // Takes the list and hands it back.
    TKeyNameValues &Add(std::unique_ptr<TKeyNameValues> keyNameValues);
    void Copy(const TKeyNameValuesList &other) { Assign(other); }

protected:
    std::unique_ptr<TObject> FCreateObjectAndAssign(const TObject &item) const override;
};

class TTelvoOptions
{
public:
    TTelvoOptions() { SetDefault(); }
    TTelvoOptions(const TTelvoOptions &) = delete;
    TTelvoOptions &operator=(const TTelvoOptions &) = delete;

    // Every preference to its default; the pick lists are emptied.
    void SetDefault();

    bool HideComplexScores() const { return FHideComplexScores; }
    void setHideComplexScores(bool hide) { FHideComplexScores = hide; }
    bool HideHourlyErrorBars() const { return FHideHourlyErrorBars; }
    void setHideHourlyErrorBars(bool hide) { FHideHourlyErrorBars = hide; }
    bool HideTimepointV195Line() const { return FHideTimepointV195Line; }
    void setHideTimepointV195Line(bool hide) { FHideTimepointV195Line = hide; }
    bool HideTimepointV295Line() const { return FHideTimepointV295Line; }
    void setHideTimepointV295Line(bool hide) { FHideTimepointV295Line = hide; }
    // Serial plot: centimetres per day and per reading interval, days per screen, days across a
    // printed page, graphs down a printed page, and whether the printer's scaling is used.
    float SPCMsPerDay() const { return FSPCMsPerDay; }
    void setSPCMsPerDay(float cms) { FSPCMsPerDay = cms; }
    float SPCMsPerReadingInterval() const { return FSPCMsPerReadingInterval; }
    void setSPCMsPerReadingInterval(float cms) { FSPCMsPerReadingInterval = cms; }
    int SPDaysPerPage() const { return FSPDaysPerPage; }
    void setSPDaysPerPage(int days) { FSPDaysPerPage = days; }
    int SPDaysPerPageWidth() const { return FSPDaysPerPageWidth; }
    void setSPDaysPerPageWidth(int days) { FSPDaysPerPageWidth = days; }
    int SPGraphsPerPageHeight() const { return FSPGraphsPerPageHeight; }
    void setSPGraphsPerPageHeight(int graphs) { FSPGraphsPerPageHeight = graphs; }
    bool SPUsePageScaling() const { return FSPUsePageScaling; }
    void setSPUsePageScaling(bool use) { FSPUsePageScaling = use; }

    TKeyNameValuesList &KeyNameValues() { return FKeyNameValues; }
    const TKeyNameValuesList &KeyNameValues() const { return FKeyNameValues; }

    // Basic mode is in force whatever mode is stored.
    TTelvoUIMode UIMode() const { return uimBasic; }
    void setUIMode(TTelvoUIMode mode) { FUIMode = mode; }
    // The mode as stored.
    TTelvoUIMode StoredUIMode() const { return FUIMode; }
    // The mode in force is at least mode.
    bool checkUIMode(TTelvoUIMode mode) const { return UIMode() >= mode; }
    // The mode in force is at most mode.
    bool checkUIModeAtMost(TTelvoUIMode mode) const { return mode >= UIMode(); }

private:
    bool FHideComplexScores;
    bool FHideHourlyErrorBars;
    bool FHideTimepointV195Line;
    bool FHideTimepointV295Line;
    float FSPCMsPerDay;
    float FSPCMsPerReadingInterval;
    int FSPDaysPerPage;
    int FSPDaysPerPageWidth;
    int FSPGraphsPerPageHeight;
    bool FSPUsePageScaling;
    TKeyNameValuesList FKeyNameValues;
    TTelvoUIMode FUIMode;
};

// The options of the run.
TTelvoOptions &TelvoOptions();

// Sets the defaults, then reads every preference the store holds; a value that cannot be read or
// converted keeps its default.
void LoadAnalysisOptions(TTelvoOptions &options, TProgramInformation &store);
// Writes every preference; the stored pick lists are replaced by those in memory. False when the
// store could not be written.
bool SaveAnalysisOptions(const TTelvoOptions &options, TProgramInformation &store);
