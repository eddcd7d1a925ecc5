#pragma once

#include <QColor>
#include <QString>

// The colour of a catalogue entry: six hex digits with or without "#", or one
// of a few colour names; anything else is grey.
namespace MarketplaceColor {

QColor fromText(const QString &text);

} // namespace MarketplaceColor
