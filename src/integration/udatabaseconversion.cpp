/*
 * Finishes the records that a database conversion builds and makes the keys its joins and sorting
 * compare. HandOver cleans the header's texts, closes the update bracket, works out age and
 * predicted values, and moves the record to the caller last. CompareKey and OrderKey share one
 * test for numbers, so both treat the text "5" and the number 5 alike.
 */
#include "integration/udatabaseconversion.h"

#include "foundation/mainformservices.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/waitbar.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"

#include <cmath>

void LeaveOutNonXMLCharacters(TDemographic &header, IProcessUserMessage *sink)
{
    // Sets the text without those characters and tells the sink, when it held any.
    const auto keep = [sink](const QString &place, const QString &text, const auto &set) {
        QStringList removed;
        const QString kept = WithoutNonXMLCharacters(text, removed);
        if (removed.isEmpty())
            return;
        set(kept);
        // Without a sink the text is still cleaned, only without a message.
        if (sink)
            sink->processUserMessage(QString(), NonXMLCharactersLeftOutMessage(place, removed), QString());
    };
    keep(QStringLiteral("the patient ID"), header.ID(), [&](const QString &t) { header.setID(t); });
    keep(QStringLiteral("the first name"), header.FirstName(),
         [&](const QString &t) { header.setFirstName(t); });
    keep(QStringLiteral("the middle names"), header.MiddleNames(),
         [&](const QString &t) { header.setMiddleNames(t); });
    keep(QStringLiteral("the family name"), header.FamilyName(),
         [&](const QString &t) { header.setFamilyName(t); });
    for (int i = 0; i < header.JobsReadOnly()->Count(); ++i)
        keep(QStringLiteral("a job"), header.JobsReadOnly()->getByIndex(i),
             [&](const QString &t) { header.RenameJob(i, t); });
    for (int i = 0; i < header.TreatmentsReadOnly()->Count(); ++i)
        keep(QStringLiteral("a treatment"), header.TreatmentsReadOnly()->getByIndex(i),
             [&](const QString &t) { header.RenameTreatment(i, t); });
}

void HandOver(TConvertedRecord &converted, TReadRecords &records)
{
    LeaveOutNonXMLCharacters(*converted.Editable().Demographic(), converted.Sink);
    converted.Updates.reset();
    // Only now is the timeline in order, so that the age is taken at its earliest item rather than at
    // the first one added; the predicted values follow that age.
    TSpirometryRecord &record = converted.Editable();
    if (record.DemographicReadOnly()->DOBEntered()) {
        record.setAgeFromDOBAndStartDate();
        if (record.DemographicReadOnly()->checkPredictedData())
            record.Demographic()->CalculatePredicteds();
    }
    record.setModified(true);
    // The move leaves converted.Record null, so Editable must not be called on converted after
    // this.
    records.push_back(std::move(converted.Record));
}

namespace {

bool AsNumber(const QVariant &value, double &number)
{
    bool ok = false;
    number = value.toString().trimmed().toDouble(&ok);
    // Words such as "nan" and "inf" convert too; refusing them here makes them compare as texts
    // and keeps NaN, which has no order, out of the sort keys.
    return ok && std::isfinite(number);
}

} // namespace

QString CompareKey(const QVariant &value)
{
    if (value.isNull())
        return QString();
    double number = 0;
    // The prefix keeps numbers, texts and null apart: 5 and " 5.0 " both give "#5", an empty text
    // gives "'" and null an empty key. With 17 digits, two different doubles do not share a key.
    if (AsNumber(value, number))
        return QStringLiteral("#") + QString::number(number, 'g', 17);
    return QStringLiteral("'") + value.toString().toCaseFolded();
}

TOrderKey OrderKey(const QVariant &value)
{
    if (value.isNull())
        return {};
    double number = 0;
    // Kind is compared first: 0 for null, 1 for numbers, 2 for texts. So 9 comes before 10, and
    // both before "a".
    if (AsNumber(value, number))
        return {1, number, QString()};
    return {2, 0, value.toString().toCaseFolded()};
}

TDataRows ReadKindTable(ITableSource &source, const QString &name)
{
    const QString table = FindTable(source, name);
    if (table.isEmpty())
        throw EFileOfAnotherKind(QStringLiteral("The database has no table ") + name);
    return source.ReadTable(table);
}

// When no wait bar is to be had the pointer is null, and StepIt and the destructor then do
// nothing, so a conversion runs the same without one.
TConversionWaitBar::TConversionWaitBar(int maximum) : FBar(GetSingleWaitBar())
{
    if (FBar)
        FBar->StartWait(0, maximum, nullptr, false, false);
}

TConversionWaitBar::~TConversionWaitBar()
{
    if (FBar)
        FBar->EndWait();
}

void TConversionWaitBar::StepIt()
{
    if (FBar)
        FBar->StepIt();
}
