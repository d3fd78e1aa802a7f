/*
 * Compares the counts before and after a change to find the entry to select, starting the values
 * afresh when the number of names differs.
 */
#include "integration/picklistselection.h"

#include <algorithm>

int PickListNameSelection(int rememberedIndex, int rememberedCount, int count)
{
    if (count <= 0)
        return -1;
    if (count > rememberedCount)
        return count - 1;
    // When the last of 5 items goes, index 4 becomes 3.
    return std::min(rememberedIndex, count - 1);
}

int PickListValueSelection(int rememberedNameCount, int nameCount, int rememberedIndex, int rememberedCount,
                           int count)
{
    if (nameCount != rememberedNameCount)
        return count > 0 ? 0 : -1;
    return PickListNameSelection(rememberedIndex, rememberedCount, count);
}
