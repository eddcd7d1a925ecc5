#pragma once

#include <QtQuick/private/qaccessiblequickitem_p.h>

// What a screen reader reads of a Qt Quick item, as Qt Quick 6.4 reads it,
// with two of its gaps closed: a disabled item says it is disabled, and a
// password field gives its masked text, never the secret typed into it.
class AccessibleQuickItem : public QAccessibleQuickItem
{
public:
    explicit AccessibleQuickItem(QQuickItem *item);

    // Puts this interface in front of Qt Quick's own for every accessible
    // item, and Qt Quick's for every window; it must run before the first
    // QML engine registers Qt Quick's.
    static void installFactory();

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;

private:
    bool isPasswordField() const;
    QString maskedText() const;
};
