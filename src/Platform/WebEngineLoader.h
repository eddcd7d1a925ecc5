#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Put before a WebEngineView in the same file: being made first, it loads
// the web engine module and registers the app's schemes before the view
// starts the web engine.
class WebEngineLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded CONSTANT)

public:
    explicit WebEngineLoader(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }

private:
    bool m_loaded;
};
