#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A symbol from our own SVG set, named the way views name symbols
// ("xmark.circle.fill", "arrow.right", …), drawn in one colour.
class SymbolIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool isKnown READ isKnown NOTIFY nameChanged)
    // Drawn in place of a name outside the set; none when empty.
    Q_PROPERTY(QString fallbackName READ fallbackName WRITE setFallbackName NOTIFY fallbackNameChanged)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isKnown() const { return !resourcePath(m_name).isEmpty(); }
    QString fallbackName() const { return m_fallbackName; }
    void setFallbackName(const QString &name);

    // The SVG file for a symbol name; empty for a name outside the set,
    // which covers every name that is no plain symbol name.
    static QString resourcePath(const QString &name);
    // Dotted words of letters, digits, "-" and "_", at most 128 characters:
    // names come from catalogs we did not write.
    static bool isSymbolName(const QString &name);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void fallbackNameChanged();

private:
    QString m_name;
    QString m_fallbackName;
    QColor m_color = Qt::black;
};
