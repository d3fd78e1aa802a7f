#include "integration/picklistselection.h"

#include <gtest/gtest.h>

// The selection the pick-list editor restores after a change, from what the boxes held before.
TEST(PickListSelection, NamesFollowTheCount)
{
    struct TCase
    {
        int index, before, after, expected;
    };
    for (const TCase &c : {TCase{1, 3, 3, 1},  // renamed: the same name
                           TCase{0, 3, 4, 3},  // added to three: the fourth
                           TCase{2, 3, 2, 1},  // the last of three removed: the new last
                           TCase{0, 3, 2, 0},  // the first removed: the new first
                           TCase{0, 1, 0, -1}, // the only one removed: none
                           TCase{-1, 0, 1, 0}, // the first added: it
                           TCase{-1, 2, 2, -1}})
        EXPECT_EQ(PickListNameSelection(c.index, c.before, c.after), c.expected)
            << c.index << " " << c.before << " -> " << c.after;
}

TEST(PickListSelection, ValuesFollowTheirCountOnlyWhileTheNamesStay)
{
    struct TCase
    {
        int namesBefore, names, index, before, after, expected;
    };
    for (const TCase &c : {TCase{3, 3, 1, 3, 4, 3},  // a value added: the new last
                           TCase{3, 3, 2, 3, 2, 1},  // the last value removed
                           TCase{3, 3, 1, 3, 3, 1},  // a value edited
                           TCase{3, 4, 2, 3, 0, -1}, // a name added: its empty list
                           TCase{3, 2, 2, 3, 5, 0},  // a name removed: the first value of the next
                           TCase{1, 0, 0, 2, 0, -1}})
        EXPECT_EQ(PickListValueSelection(c.namesBefore, c.names, c.index, c.before, c.after), c.expected)
            << c.namesBefore << " -> " << c.names << ", " << c.index << " of " << c.before << " -> "
            << c.after;
}
