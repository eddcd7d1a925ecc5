#include "ScreenshotAccessibility.h"

#include "ScreenshotInspection.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace {

bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

bool isAbsolutePath(const QString &name)
{
    static const QRegularExpression path(QStringLiteral("^(~|/[^/\\s]+)(/[^/\\s]+)+/?$|^[A-Za-z]:\\\\"));
    return path.match(name.trimmed()).hasMatch();
}

// "ToolbarIconButton_QMLTYPE_12" reads as "ToolbarIconButton".
QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    name = name.section(QStringLiteral("_QML"), 0, 0);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

// The item and its nearest named ancestors, enough to find it in the sources.
QString describe(const QQuickItem *item)
{
    QStringList parts;
    for (const QQuickItem *at = item; at && parts.size() < 4; at = at->parentItem()) {
        const bool isOwn = at == item;
        const QString type = typeName(at);
        const bool generic = type == QLatin1String("Item") || type == QLatin1String("Rectangle")
                             || type == QLatin1String("Row") || type == QLatin1String("Column")
                             || type.endsWith(QLatin1String("Layout")) || type == QLatin1String("Loader");
        if (!isOwn && generic && at->objectName().isEmpty())
            continue;
        parts.prepend(at->objectName().isEmpty() ? type : QStringLiteral("%1#%2").arg(type, at->objectName()));
    }
    const QRectF frame = item->mapRectToScene(item->boundingRect());
    return QStringLiteral("%1 at %2,%3").arg(parts.join(QStringLiteral(" > "))).arg(int(frame.x())).arg(int(frame.y()));
}

bool isShown(const QQuickItem *item, const QRectF &windowRect)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    const QRectF frame = item->mapRectToScene(item->boundingRect());
    return frame.width() > 0 && frame.height() > 0 && frame.intersects(windowRect);
}

// Qt names a button by its text while a screen reader is on
// (QAccessible::isActive), which a run cannot switch on: such a button
// counts as named by its text here.
QString spokenName(QAccessibleInterface *node, const QObject *object)
{
    const QString name = node->text(QAccessible::Name);
    if (name.trimmed().isEmpty() && object && object->inherits("QQuickAbstractButton"))
        return object->property("text").toString();
    return name;
}

void walkTree(QAccessibleInterface *node, const QRectF &windowRect, ScreenshotAccessibility::Report &report, int depth)
{
    if (!node || !node->isValid() || depth > 200)
        return;
    auto *item = qobject_cast<QQuickItem *>(node->object());
    if (item && !isShown(item, windowRect))
        return;
    const QAccessible::Role role = node->role();
    if (item && isInteractive(role) && item->isEnabled()) {
        ++report.interactiveCount;
        const QString name = spokenName(node, item);
        if (name.trimmed().isEmpty())
            report.problems.append(QStringLiteral("no name: %1").arg(describe(item)));
        else if (isAbsolutePath(name))
            report.problems.append(QStringLiteral("named by a file path \"%1\": %2").arg(name, describe(item)));
    }
    // A web view's page is read through the web engine's own accessible
    // objects, of types its library hides; this walk stops at the view.
    if (item && item->inherits("QQuickWebEngineView"))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walkTree(node->child(i), windowRect, report, depth + 1);
}

// Qt gives an item that declares or gets accessibility its attached object.
const QObject *accessibleAttached(const QQuickItem *item)
{
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

bool isExposedInteractive(const QQuickItem *item)
{
    const QObject *attached = accessibleAttached(item);
    if (!attached || attached->property("ignored").toBool())
        return false;
    return isInteractive(QAccessible::Role(attached->property("role").toInt()))
           && !attached->property("name").toString().trimmed().isEmpty();
}

// Marked in its view as no control of its own (a scrim, a click catcher).
bool isIgnored(const QQuickItem *item)
{
    const QObject *attached = accessibleAttached(item);
    return attached && attached->property("ignored").toBool();
}

bool takesClicks(const QQuickItem *item)
{
    if (item->inherits("QQuickMouseArea"))
        return item->isEnabled() && item->property("acceptedButtons").toInt() != Qt::NoButton;
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// A clickable item counts when it or an ancestor is a named interactive object.
void walkClickables(const QQuickItem *item, const QRectF &windowRect, bool covered, ScreenshotAccessibility::Report &report)
{
    if (!item->isVisible() || item->opacity() <= 0 || !item->isEnabled())
        return;
    covered = covered || isExposedInteractive(item);
    if (!covered && takesClicks(item) && !isIgnored(item) && isShown(item, windowRect))
        report.problems.append(QStringLiteral("clickable but not exposed: %1").arg(describe(item)));
    for (const QQuickItem *child : ScreenshotInspection::ownChildItems(item))
        walkClickables(child, windowRect, covered, report);
}

} // namespace

ScreenshotAccessibility::Report ScreenshotAccessibility::inspect(QQuickWindow *window)
{
    // Controls made since the last call learn that accessibility is on.
    QAccessible::setActive(true);
    Report report;
    const QRectF windowRect(QPointF(0, 0), window->size());
    // Qt Quick gives the window an interface; its children are the
    // accessible items of the content item.
    QAccessibleInterface *rootNode = QAccessible::queryAccessibleInterface(window);
    walkTree(rootNode, windowRect, report, 0);
    walkClickables(window->contentItem(), windowRect, false, report);
    report.problems.removeDuplicates();
    return report;
}
