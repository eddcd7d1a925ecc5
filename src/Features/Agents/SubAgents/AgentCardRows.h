#pragma once

#include <QList>

// The agents page lays its cards out three to a row, in list order.
namespace AgentCardRows {

constexpr int perRow = 3;

// The rows for `count` cards, each the list positions it holds; the last row
// takes the remaining one or two.
QList<QList<int>> rows(int count);
// The row of a card, -1 for a position outside the list.
int rowOf(int position, int count);

} // namespace AgentCardRows
