#include "DesignSystem/Accessibility/AccessibleQuickItem.h"

#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextinput_p.h>

namespace {

// Answers at the item's own class, the first one Qt asks for: for every
// further class name Qt would look through the metadata of every plugin the
// program holds (about a million instructions a class, some thirty classes
// at the first frame). A page, and what derives from it, keeps the
// interface Qt Quick's controls give it.
QAccessibleInterface *accessibleQuickItemFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible || item->inherits("QQuickPage"))
        return nullptr;
    return new AccessibleQuickItem(item);
}

} // namespace

AccessibleQuickItem::AccessibleQuickItem(QQuickItem *item)
    : QAccessibleQuickItem(item)
{
}

void AccessibleQuickItem::installFactory()
{
    QAccessible::installFactory(&accessibleQuickItemFactory);
}

QAccessible::State AccessibleQuickItem::state() const
{
    QAccessible::State state = QAccessibleQuickItem::state();
    if (!item()->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    // Told from the echo mode: the attached flag of that name would also
    // blank the field's name.
    if (isPasswordField())
        state.passwordEdit = true;
    return state;
}

QString AccessibleQuickItem::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value && isPasswordField())
        return maskedText();
    return QAccessibleQuickItem::text(kind);
}

QString AccessibleQuickItem::text(int startOffset, int endOffset) const
{
    if (!isPasswordField())
        return QAccessibleQuickItem::text(startOffset, endOffset);
    return maskedText().mid(startOffset, std::max(endOffset - startOffset, 0));
}

// A password is read as one masked run: no word or line in it is told apart.
QString AccessibleQuickItem::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                              int *endOffset) const
{
    if (!isPasswordField())
        return QAccessibleQuickItem::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = 0;
    return QString();
}

QString AccessibleQuickItem::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    if (!isPasswordField())
        return QAccessibleQuickItem::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = int(maskedText().size());
    return QString();
}

QString AccessibleQuickItem::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    if (!isPasswordField())
        return QAccessibleQuickItem::textAtOffset(offset, boundaryType, startOffset, endOffset);
    const QString masked = maskedText();
    *startOffset = 0;
    *endOffset = int(masked.size());
    return masked;
}

bool AccessibleQuickItem::isPasswordField() const
{
    const auto *input = qobject_cast<const QQuickTextInput *>(item());
    return input && input->echoMode() != QQuickTextInput::Normal;
}

QString AccessibleQuickItem::maskedText() const
{
    const auto *input = qobject_cast<const QQuickTextInput *>(item());
    return input ? input->displayText() : QString();
}
