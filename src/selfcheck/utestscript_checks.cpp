#include "selfcheck/utestscript_checks.h"

QString CheckShiftName(TCheckShift shift)
{
    static const char *const names[] = {"rest", "work", "day", "afternoon", "night"};
    return QLatin1String(names[shift]);
}

bool CompareReal(TCalculationCheck &check, const QString &prefix, long double found, long double tolerance)
{
    return check.Compare.CheckExtended(prefix, found, check.Expected.Real(), tolerance);
}

bool CompareInteger(TCalculationCheck &check, const QString &prefix, int32_t found)
{
    return check.Compare.CheckInteger(prefix, found, check.Expected.Integer());
}

QString Ordinal(int number)
{
    const char *suffix = "th";
    if (number % 100 < 11 || number % 100 > 13) {
        switch (number % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(number) + QLatin1String(suffix);
}

TDateTime ReadFiveIntegerDateTime(TExpectedValueFile &expected)
{
    int parts[5];
    for (int &part : parts)
        part = expected.Integer();
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(parts[2], parts[1], parts[0], date) || !TryEncodeTime(parts[3], parts[4], 0, 0, time))
        throw EConvertError(QStringLiteral("Invalid date and time: %1/%2/%3 %4:%5")
                                .arg(parts[0])
                                .arg(parts[1])
                                .arg(parts[2])
                                .arg(parts[3])
                                .arg(parts[4]));
    return date + time;
}
