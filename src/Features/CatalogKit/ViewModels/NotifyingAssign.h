#pragma once

#include <QObject>

// Stores a new value and emits its owner's change signal; an equal value
// changes nothing and tells nothing. The catalog list view models' marks
// (loading, error, the install in progress) are all set so.
template <typename Owner, typename Value>
void assignNotifying(Owner *owner, Value &stored, const Value &value, void (Owner::*changed)())
{
    if (stored == value)
        return;
    stored = value;
    Q_EMIT(owner->*changed)();
}
