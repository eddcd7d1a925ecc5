#include "DesignSystem/Accessibility/AccessibleQuickItem.h"

#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextinput_p.h>

namespace {

// Answered at the first class name Qt asks about, the object's own: Qt asks
// its plugin loader about every class name it passes on the way up to Qt
// Quick's, and each such look-up reads the metadata of every static plugin
// of the program. The interfaces are those Qt Quick's own factory gives; a
// page, and what derives from it, keeps the one Qt Quick's controls give it,
// and factories installed later, such as the web engine's, are still asked
// first.
QAccessibleInterface *accessibleQuickFactory(const QString &, QObject *object)
{
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        if (!QQuickItemPrivate::get(item)->isAccessible || item->inherits("QQuickPage"))
            return nullptr;
        return new AccessibleQuickItem(item);
    }
    if (auto *window = qobject_cast<QQuickWindow *>(object))
        return new QAccessibleQuickWindow(window);
    return nullptr;
}

} // namespace

AccessibleQuickItem::AccessibleQuickItem(QQuickItem *item)
    : QAccessibleQuickItem(item)
{
}

void AccessibleQuickItem::installFactory()
{
    QAccessible::installFactory(&accessibleQuickFactory);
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
