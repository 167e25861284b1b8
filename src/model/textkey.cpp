/*
 * Recognises name keys without a telling character, folds whole names for comparison and looks for
 * a part within a key; no state is kept.
 */
#include "textkey.h"

#include "core/helpers.h"

#include <algorithm>

bool keyHoldsNothing(const QString& key)
{
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() >= u' ' && c.unicode() <= u'9'; });
}

FoldedText foldedNameText(const QString& name)
{
    return foldedForComparison(sqlSafe(name.simplified()));
}

bool keyContains(const QString& key, const QString& part)
{
    return !part.isEmpty() && key.contains(part, Qt::CaseInsensitive);
}
