/*
 * Moves the user's preferences between TTelvoOptions and a settings store, and implements the pick
 * lists they hold. Loading starts from the defaults and lays each stored row over them through
 * LoadRow, so a bad row costs only itself. Saving writes the rows under the same names, so a name
 * changed on one side must change on the other. Each pick list is a key of its own, with the
 * restrict flag as a value and the allowed values as value names one level below. Saving deletes
 * all stored pick lists before writing those in memory, so options that were never loaded would
 * wipe them.
 */
#include "foundation/telvoconstants_options.h"

#include "foundation/strings_text.h"
#include "foundation/uregistry.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

const QString ConstantsOptionsPath = QStringLiteral("Options");
const QString AnalysisPath = QStringLiteral("Options\\Analysis");
const QString KeyNameValuesPath = QStringLiteral("Options\\KeyNameValues");
const QString RestrictName = QStringLiteral("restrict");
const QString ValuesPath = QStringLiteral("values");

QString ListIndexError(int i)
{
    return QStringLiteral("List index out of bounds (%1)").arg(i);
}

QString YesNo(bool flag)
{
    return flag ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Written with "." whatever the locale, so a change of locale does not lose it, and with just the
// digits that read back as the same float.
QString FloatText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length comes from the end pointer it returns.
    // 3.0f gives "3" and 0.1f gives "0.1".
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Either decimal separator; anything that is not a finite number raises EConvertError.
float TextFloat(const QString &text)
{
    // A comma counts as the decimal separator only when there is no point: "2,5" is read as 2.5,
    // and "1,234" as 1.234, not as a thousand.
    QString number = text.trimmed();
    if (!number.contains(u'.'))
        number.replace(u',', u'.');
    bool ok = false;
    const float value = QLocale::c().toFloat(number, &ok);
    // The parser can accept "inf" and "nan" as numbers, so a successful conversion alone is not
    // enough.
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString PickListPath(const QString &keyName)
{
    return KeyNameValuesPath + u'\\' + keyName;
}

// Reads one stored text and hands it to apply; absent, unreadable or unconvertible values are
// skipped, leaving the default.
template <typename Apply>
void LoadRow(TProgramInformation &store, const QString &path, const QString &name, Apply apply)
{
    try {
        // The conversion runs inside apply before its setter is called, so a text that fails to
        // convert throws while the option still has its default.
        apply(store.LoadString(path, name, QString()));
    } catch (const Exception &) {
    }
}

void LoadPickLists(TKeyNameValuesList &lists, TProgramInformation &store)
{
    QStringList keyNames;
    store.LoadKeyNames(KeyNameValuesPath, keyNames);
    for (const QString &keyName : keyNames) {
        auto list = std::make_unique<TKeyNameValues>();
        list->setKeyName(keyName);
        // An unreadable flag leaves the list unrestricted, as it was constructed, and the list is
        // still loaded with its values.
        try {
            list->setRestrictEntry(store.LoadBoolean(PickListPath(keyName), RestrictName, false));
        } catch (const ERegistryException &) {
        }
        QStringList values;
        // The allowed values are the names of the entries under "values"; the data stored with
        // them is not read.
        store.LoadValueNames(PickListPath(keyName) + u'\\' + ValuesPath, values);
        list->setValues(values);
        lists.Add(std::move(list));
    }
}

} // namespace

QString TKeyNameValues::getValue(int i) const
{
    CheckIndex(i);
    return FValues.at(i);
}

void TKeyNameValues::setValue(int i, const QString &value)
{
    CheckIndex(i);
    FValues[i] = value;
}

void TKeyNameValues::DeleteValue(int i)
{
    CheckIndex(i);
    FValues.removeAt(i);
}

void TKeyNameValues::AddValue(const QString &value)
{
    FValues.append(value);
}

void TKeyNameValues::Copy(const TKeyNameValues &other)
{
    FKeyName = other.FKeyName;
    FRestrictEntry = other.FRestrictEntry;
    FValues = other.FValues;
}

// Guards the indexed methods, so that a bad index raises ERangeError before FValues is touched.
void TKeyNameValues::CheckIndex(int i) const
{
    if (i < 0 || i >= Count())
        throw ERangeError(ListIndexError(i));
}

TKeyNameValues &TKeyNameValuesList::getByIndex(int i) const
{
    return CheckedCast<TKeyNameValues>(*GetItem(i));
}

TKeyNameValues &TKeyNameValuesList::Add(std::unique_ptr<TKeyNameValues> keyNameValues)
{
    // The reference is taken before the move, which leaves keyNameValues null. The object itself
    // stays where it is on the heap, so the reference holds for as long as the list keeps it.
    TKeyNameValues &added = *keyNameValues;
    TVerySimpleListWithCopy::Add(std::unique_ptr<TObject>(std::move(keyNameValues)));
    return added;
}

std::unique_ptr<TObject> TKeyNameValuesList::FCreateObjectAndAssign(const TObject &item) const
{
    // Each item is copied into a new object, so a copied list shares no pick list with its source
    // and either can be edited alone.
    auto copy = std::make_unique<TKeyNameValues>();
    copy->Copy(CheckedCast<TKeyNameValues>(item));
    return copy;
}

// The constructor relies on this to give the plain fields their first values, as they have no
// initialisers; a new preference must be set here too.
void TTelvoOptions::SetDefault()
{
    FHideComplexScores = false;
    FHideHourlyErrorBars = true;
    FHideTimepointV195Line = true;
    FHideTimepointV295Line = true;
    FSPCMsPerDay = 3.0f;
    FSPCMsPerReadingInterval = 1.0f;
    FSPDaysPerPage = 7;
    FSPDaysPerPageWidth = 14;
    FSPGraphsPerPageHeight = 2;
    FSPUsePageScaling = true;
    FKeyNameValues.Clear();
    FUIMode = uimBasic;
}

TTelvoOptions &TelvoOptions()
{
    // Built at the first call, with the defaults already in place, so callers get usable options
    // even before anything is loaded.
    static TTelvoOptions options;
    return options;
}

void LoadAnalysisOptions(TTelvoOptions &options, TProgramInformation &store)
{
    // Resetting first also empties the pick lists; without it a second load would add every stored
    // list again.
    options.SetDefault();
    const auto yesNo = [](const QString &text) { return TextToBoolean(text, "Yes", "No"); };
    LoadRow(store, AnalysisPath, "HideComplexScores",
            [&](const QString &t) { options.setHideComplexScores(yesNo(t)); });
    LoadRow(store, AnalysisPath, "HideHourlyErrorBars",
            [&](const QString &t) { options.setHideHourlyErrorBars(yesNo(t)); });
    LoadRow(store, AnalysisPath, "HideTimepointV195Line",
            [&](const QString &t) { options.setHideTimepointV195Line(yesNo(t)); });
    LoadRow(store, AnalysisPath, "HideTimepointV295Line",
            [&](const QString &t) { options.setHideTimepointV295Line(yesNo(t)); });
    LoadRow(store, AnalysisPath, "SerialPlotCentimetresPerDay",
            [&](const QString &t) { options.setSPCMsPerDay(TextFloat(t)); });
    LoadRow(store, AnalysisPath, "SerialPlotCentimetresPerReadingInterval",
            [&](const QString &t) { options.setSPCMsPerReadingInterval(TextFloat(t)); });
    // The stored names differ from the member names: "DaysPerScreen" belongs to SPDaysPerPage, and
    // "DaysPerPage" below to SPDaysPerPageWidth.
    LoadRow(store, AnalysisPath, "SerialPlotDaysPerScreen",
            [&](const QString &t) { options.setSPDaysPerPage(StrToInt(t)); });
    LoadRow(store, AnalysisPath, "SerialPlotDaysPerPage",
            [&](const QString &t) { options.setSPDaysPerPageWidth(StrToInt(t)); });
    LoadRow(store, AnalysisPath, "SerialPlotGraphsPerPage",
            [&](const QString &t) { options.setSPGraphsPerPageHeight(StrToInt(t)); });
    LoadRow(store, AnalysisPath, "SerialPlotUsePageScaling",
            [&](const QString &t) { options.setSPUsePageScaling(yesNo(t)); });
    // This row is kept directly under "Options", not with the analysis rows. A text that names no
    // mode raises an exception, which LoadRow swallows, leaving uimBasic.
    LoadRow(store, ConstantsOptionsPath, "UIMode",
            [&](const QString &t) { options.setUIMode(StringToUIMode(t)); });
    LoadPickLists(options.KeyNameValues(), store);
}

bool SaveAnalysisOptions(const TTelvoOptions &options, TProgramInformation &store)
{
    bool saved = true;
    const auto save = [&](const QString &path, const QString &name, const QString &text) {
        // The store call stands left of &&, so it runs even after an earlier failure: one failed
        // row makes the result false but does not stop the rest from being written.
        saved = store.SaveString(path, name, text) && saved;
    };
    save(AnalysisPath, "HideComplexScores", YesNo(options.HideComplexScores()));
    save(AnalysisPath, "HideHourlyErrorBars", YesNo(options.HideHourlyErrorBars()));
    save(AnalysisPath, "HideTimepointV195Line", YesNo(options.HideTimepointV195Line()));
    save(AnalysisPath, "HideTimepointV295Line", YesNo(options.HideTimepointV295Line()));
    save(AnalysisPath, "SerialPlotCentimetresPerDay", FloatText(options.SPCMsPerDay()));
    save(AnalysisPath, "SerialPlotCentimetresPerReadingInterval",
         FloatText(options.SPCMsPerReadingInterval()));
    save(AnalysisPath, "SerialPlotDaysPerScreen", QString::number(options.SPDaysPerPage()));
    save(AnalysisPath, "SerialPlotDaysPerPage", QString::number(options.SPDaysPerPageWidth()));
    save(AnalysisPath, "SerialPlotGraphsPerPage", QString::number(options.SPGraphsPerPageHeight()));
    save(AnalysisPath, "SerialPlotUsePageScaling", YesNo(options.SPUsePageScaling()));
    save(ConstantsOptionsPath, "UIMode", UIModeToString(options.UIMode()));

    // Pick lists and values removed in memory must not come back at the next start.
    store.DeletePath(KeyNameValuesPath);
    const TKeyNameValuesList &lists = options.KeyNameValues();
    for (int i = 0; i < lists.Count(); ++i) {
        const TKeyNameValues &list = lists.getByIndex(i);
        // A key name is one level of the store's paths: it can be neither empty nor hold "\".
        if (list.KeyName().isEmpty() || list.KeyName().contains(u'\\')) {
            // A list that cannot be stored is left out and reported through the result, while the
            // lists after it are still saved.
            saved = false;
            continue;
        }
        const QString path = PickListPath(list.KeyName());
        saved = store.SaveBoolean(path, RestrictName, list.RestrictEntry()) && saved;
        // Each allowed value becomes the name of an entry with empty data, the form in which
        // LoadPickLists reads it back.
        for (int v = 0; v < list.Count(); ++v)
            save(path + u'\\' + ValuesPath, list.getValue(v), QString());
    }
    return saved;
}
