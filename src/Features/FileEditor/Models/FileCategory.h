#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What kind of file a path names, by its extension alone: whether its text is
// read, which icon stands for it and how it is previewed.
namespace FileCategory {
Q_NAMESPACE
QML_ELEMENT

enum class Kind { TextFile, CodeFile, MediaFile, ImageFile, OtherFile };
Q_ENUM_NS(Kind)

// The text after the last dot of the last path component, as written.
QString extension(const QString &path);
Kind detect(const QString &extension);
// Fixed English labels; an unknown extension is shown upper-cased.
QString languageName(const QString &extension);
// Text and code files are read and can be edited.
bool isReadAsText(Kind kind);

} // namespace FileCategory
