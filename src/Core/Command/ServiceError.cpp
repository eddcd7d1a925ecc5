/*
 * Turns an error into translated text; only a command failure adds its own message, untranslated
 * and directly after the translated prefix.
 */
#include "ServiceError.h"

#include "Localization/I18n.h"

QString ServiceError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::CommandFailed:
        return I18n::t(QStringLiteral("service.error.commandFailed")) + m_message;
    case Kind::NotInstalled:
        return I18n::t(QStringLiteral("service.error.notInstalled"));
    case Kind::Timeout:
        return I18n::t(QStringLiteral("service.error.timeout"));
    }
    return {};
}
