// The match key of a name, made when a comparison first needs it and kept
// together with the text it was made of, and folded for comparisons
// without regard to case.
#pragma once

#include "core/similartexts.h"

#include <QString>

// A key is made anew only when the text differs from the one it was made
// of, however the text was changed (a setter, an assignment to the member,
// a merge): a kept key never belongs to an older text. A key that came out
// empty is kept as well, so a name of only blanks or punctuation is not
// keyed again at every comparison. Copies keep the key with its text.
class TextKey
{
public:
    // The key of text: make(text), unless the kept key was made of it.
    template <typename Make>
    const QString& of(const QString& text, Make make) const
    {
        // A text not changed since shares its characters with keyedText:
        // the comparison is at once over.
        if (!made || text != keyedText) {
            key = make(text);
            foldedKey = foldedForComparison(key);
            keyedText = text;
            made = true;
        }
        return key;
    }

    // The key last made; empty when none is kept.
    const QString& kept() const { return key; }
    // The same folded once as a comparison without regard to case folds it
    // (foldedForComparison()): keys are compared as they are, not folded
    // again through the prefix they share at every comparison.
    const FoldedText& folded() const { return foldedKey; }

    void clear()
    {
        keyedText.clear();
        key.clear();
        foldedKey.clear();
        made = false;
    }

private:
    mutable QString keyedText;
    mutable QString key;
    mutable FoldedText foldedKey;
    mutable bool made = false;
};

// A name key that holds nothing to tell names apart: a key of none but the
// characters from the blank to the digit 9 (blanks, the signs from the
// exclamation mark through the slash, digits), or of none at all. A record
// of such a name is the same only as one of the same name text
// (foldedNameText()) and similar to no other.
bool keyHoldsNothing(const QString& key);
// The text of a name as its key is made, but with nothing left out, folded
// as keys are compared: what tells apart the names whose keys hold nothing.
FoldedText foldedNameText(const QString& name);
// Whether key contains part without regard to case; an empty part is in no
// key.
bool keyContains(const QString& key, const QString& part);
