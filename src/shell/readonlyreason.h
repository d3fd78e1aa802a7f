#pragma once
// Why a record is read only, said where the user meets it: briefly in the data sheet's title, and in the
// hint line with what to do about it. A sheet that takes no typing must never leave the user guessing.

#include <QString>

class TSpirometryRecordReadOnly;

struct TReadOnlyReason
{
    // Both empty for a record that may be changed.
    QString Title;
    QString Hint;
};

TReadOnlyReason ReadOnlyReason(const TSpirometryRecordReadOnly &record);
