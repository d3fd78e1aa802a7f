#pragma once
// Which name and value the two boxes of the pick-list editor select after a change to the pick lists,
// from the selection and the counts the boxes had before it. -1 selects nothing.

// Same count: the remembered index; more items: the last; fewer: the remembered index, or the last when
// the remembered one is now beyond the end.
int PickListNameSelection(int rememberedIndex, int rememberedCount, int count);

// As the names while the number of names stays; when it changed, the first value (nothing when the
// selected name has no values).
int PickListValueSelection(int rememberedNameCount, int nameCount, int rememberedIndex, int rememberedCount,
                           int count);
