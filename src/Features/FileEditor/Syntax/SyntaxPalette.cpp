/*
 * Picks a role's fixed colour for the light or dark appearance; some roles share one.
 */
#include "Features/FileEditor/Syntax/SyntaxPalette.h"

namespace SyntaxPalette {

QColor color(SyntaxRole role, bool dark)
{
    // fromRgb ignores the alpha byte and gives an opaque colour, so six-digit values are enough.
    const auto pick = [dark](QRgb light, QRgb darkColor) { return QColor::fromRgb(dark ? darkColor : light); };
    switch (role) {
    case SyntaxRole::Keyword: return pick(0xd61f4f, 0xff375f);
    case SyntaxRole::String: return pick(0x248a3d, 0x30d158);
    case SyntaxRole::Comment: return pick(0x6e6e73, 0x98989d);
    case SyntaxRole::Number:
    case SyntaxRole::Attr: return pick(0xc45f00, 0xff9f0a);
    case SyntaxRole::Type: return pick(0x0a7d91, 0x40c8e0);
    case SyntaxRole::Function:
    case SyntaxRole::Heading: return pick(0x0064d6, 0x0a84ff);
    case SyntaxRole::Constant: return pick(0x8944ab, 0xbf5af2);
    case SyntaxRole::Tag: return pick(0xd70015, 0xff453a);
    case SyntaxRole::None: break;
    }
    // An invalid QColor, which sets no colour; SyntaxHighlighter skips None before asking.
    return {};
}

} // namespace SyntaxPalette
