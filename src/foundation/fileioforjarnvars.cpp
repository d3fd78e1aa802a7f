/*
 * Turns a tri-state into one word of a text file and back; the reader ignores letter case, and the
 * writer's spellings are among those the reader takes.
 */
#include "foundation/fileioforjarnvars.h"

T3S ReadT3S(TTextFile &f)
{
    const QString token = ReadToken(f).toUpper();
    if (token == QLatin1String("YES"))
        return tsYes;
    if (token == QLatin1String("NO"))
        return tsNo;
    if (token == QLatin1String("NOTSURE"))
        return tsNotSure;
    // The token is in capitals by now, so "maybe" shows as "MAYBE".
    throw EJarnFileException(QStringLiteral("'Yes' 'No' or 'NotSure' expected, ") + token +
                             QStringLiteral(" found"));
}

bool WriteT3S(TTextFile &f, T3S v)
{
    switch (v) {
    case tsYes:
        return WriteText(f, QStringLiteral("Yes"));
    case tsNo:
        return WriteText(f, QStringLiteral("No"));
    default:
        return WriteText(f, QStringLiteral("NotSure"));
    }
}
