#pragma once

#include "Features/Chat/ViewModels/ChatNavigationPort.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The navigation port as an object the chat page hands to its composer.
class ChatNavigation : public QObject, public ChatNavigationPort
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;
};
