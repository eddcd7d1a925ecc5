#pragma once

#include <QString>
#include <QUuid>

// One message of the help chat.
struct HelpMessage
{
    enum class HelpRole { User, Assistant };

    QUuid id;
    HelpRole role = HelpRole::User;
    QString content;
};
