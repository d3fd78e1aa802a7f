/*
 * Holds the steps the checks share: naming a shift, comparing one value, and reading lines or
 * files whose length the layout leaves open. All of them take values from the same forward-moving
 * reader, so a caller must call them in file order.
 */
#include "selfcheck/utestscript_checks.h"

QString CheckShiftName(TCheckShift shift)
{
    // Indexed by the enum value, so the order must follow TCheckShift.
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

TItemsRead CompareToLineEnd(TCalculationCheck &check, int count, const std::function<bool(int)> &compareNext)
{
    TItemsRead read;
    for (; !check.Expected.LineEnded(); ++read.Read) {
        // With count 3, a line of five items gives Read 3 and More true; a line of two gives Read
        // 2, which the caller must judge.
        if (read.Read >= count) {
            read.More = true;
            break;
        }
        read.Agreed = compareNext(read.Read) && read.Agreed;
    }
    return read;
}

bool CompareToFileEnd(TCalculationCheck &check, int count, const QString &missing, const QString &extra,
                      const std::function<bool(int)> &compareNext)
{
    bool result = true;
    int matched = 0;
    while (!check.Expected.Ended()) {
        // With count 3, five lines send missing twice; with count 5, three lines send extra twice.
        if (matched < count) {
            result = compareNext(matched) && result;
            ++matched;
        } else {
            check.Compare.Send(missing);
            result = false;
        }
        check.Expected.NextLine();
    }
    for (; matched < count; ++matched) {
        check.Compare.Send(extra);
        result = false;
    }
    return result;
}

TDateTime ReadFiveIntegerDateTime(TExpectedValueFile &expected)
{
    int parts[5];
    for (int &part : parts)
        part = expected.Integer();
    TDateTime date = 0;
    TDateTime time = 0;
    // The file gives day, month, year; the encoder takes the year first.
    if (!TryEncodeDate(parts[2], parts[1], parts[0], date) || !TryEncodeTime(parts[3], parts[4], 0, 0, time))
        throw EConvertError(QStringLiteral("Invalid date and time: %1/%2/%3 %4:%5")
                                .arg(parts[0])
                                .arg(parts[1])
                                .arg(parts[2])
                                .arg(parts[3])
                                .arg(parts[4]));
    return ComposeDateTime(date, time);
}
