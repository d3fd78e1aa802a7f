#include "integration/udatabaseconversion.h"

#include "foundation/mainformservices.h"
#include "foundation/waitbar.h"
#include "record/uobjects_record.h"

#include <cmath>

void HandOver(TConvertedRecord &converted, TReadRecords &records)
{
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
    records.push_back(std::move(converted.Record));
}

namespace {

bool AsNumber(const QVariant &value, double &number)
{
    bool ok = false;
    number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number);
}

} // namespace

QString CompareKey(const QVariant &value)
{
    if (value.isNull())
        return QString();
    double number = 0;
    if (AsNumber(value, number))
        return QStringLiteral("#") + QString::number(number, 'g', 17);
    return QStringLiteral("'") + value.toString().toCaseFolded();
}

TOrderKey OrderKey(const QVariant &value)
{
    if (value.isNull())
        return {};
    double number = 0;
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
