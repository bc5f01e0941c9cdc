// The draw-list quicksort as its steps read, kept apart from the game's code
// so tests can compare the order it leaves equal keys in.
#pragma once

#include <utility>
#include <vector>

#include "common/things.h"

// The lower part sorted by recursion, the upper part by going round again.
inline void modelSort (std::vector<DrawListEntry> &list, int base, int n)
{
step1:
    if (n <= 1)
        return;
    {
        int p = list[base].key;
        int i = 1;
        int j = n;
    step3:
        if (i < n && list[base + i].key < p)
        {
            i = i + 1;
            goto step3;
        }
        j = j - 1;
        while (list[base + j].key > p)
            j = j - 1;
        if (j > i)
        {
            std::swap (list[base + i], list[base + j]);
            i = i + 1;
            goto step3;
        }
        std::swap (list[base], list[base + i - 1]);
        modelSort (list, base, i - 1);
        base = base + i;
        n = n - i;
    }
    goto step1;
}

inline std::vector<DrawListEntry> modelSorted (std::vector<DrawListEntry> list)
{
    modelSort (list, 0, (int) list.size ());
    return list;
}
