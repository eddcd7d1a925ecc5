#pragma once

#include <QtGlobal>

// The ten colours of the code editor; None is the editor's own text colour.
enum class SyntaxRole : quint8 { None, Keyword, String, Comment, Number, Type, Function, Constant, Tag, Attr, Heading };
