#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colours of the detail card's action pills, by tone and appearance. The
// neutral and destructive tones tint the appearance's own label and danger
// colours, which the caller passes in.
class PluginPillButtonStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Tone { Install, Neutral, Destructive };
    Q_ENUM(Tone)

    using QObject::QObject;

    Q_INVOKABLE static QColor foreground(PluginPillButtonStyle::Tone tone, bool isDark, const QColor &label,
                                         const QColor &danger);
    Q_INVOKABLE static QColor background(PluginPillButtonStyle::Tone tone, bool isDark, bool pressed,
                                         const QColor &secondaryLabel, const QColor &danger);
    Q_INVOKABLE static QColor border(PluginPillButtonStyle::Tone tone, bool isDark, const QColor &label,
                                     const QColor &danger);
    // A dimmed pill takes no clicks.
    static constexpr qreal disabledOpacity = 0.58;
};
