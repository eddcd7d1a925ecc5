#include "ServiceError.h"

QString ServiceError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::CommandFailed:
        return QStringLiteral("Service command failed: ") + m_message;
    case Kind::NotInstalled:
        return QStringLiteral("Orvane is not installed");
    case Kind::Timeout:
        return QStringLiteral("Operation timed out");
    }
    return {};
}
