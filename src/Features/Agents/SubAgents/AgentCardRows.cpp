/*
 * Groups card positions into rows by integer division: five cards give rows 0 to 2 and 3 to 4, so
 * position 4 is in row 1.
 */
#include "AgentCardRows.h"

QList<QList<int>> AgentCardRows::rows(int count)
{
    QList<QList<int>> result;
    for (int position = 0; position < count; ++position) {
        if (position % perRow == 0)
            result.append(QList<int>());
        result.last().append(position);
    }
    return result;
}

int AgentCardRows::rowOf(int position, int count)
{
    return position >= 0 && position < count ? position / perRow : -1;
}
