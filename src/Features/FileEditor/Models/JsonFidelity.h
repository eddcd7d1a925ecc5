#pragma once

#include <QByteArray>

// Whether a JSON text keeps its data when parsed into Qt's JSON values and
// written again. It does not when an object repeats a key (only one
// survives), an integer lies beyond 2^53 (it comes back rounded), a number
// overflows, or a string escapes half a surrogate pair.
namespace JsonFidelity {

// `json` must already parse as JSON; anything the scanner cannot follow counts as lossy.
bool survivesRewrite(const QByteArray &json);

} // namespace JsonFidelity
