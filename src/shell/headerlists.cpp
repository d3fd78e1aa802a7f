/*
 * Rewrites a string list in place, entry by entry, rather than clearing and refilling it.
 */
#include "shell/headerlists.h"

#include "foundation/jarnlists_strings.h"

void UpdateStringList(TJarnStringList &list, const QStringList &texts, const QList<bool> *flags)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (i < list.Count())
            list.setByIndex(i, texts[i]);
        else
            list.Add(texts[i]);
        if (flags && i < flags->size())
            list.setBoolObject(i, flags->at(i));
    }
    // Surplus entries go from the end, so no remaining index shifts.
    while (list.Count() > texts.size())
        list.Delete(list.Count() - 1);
}
