/*
 * Words a failed file step as an English sentence that names the path, followed by the system's
 * reason when there is one.
 */
#include "Features/Attachments/Models/ImageReviewFileError.h"

QString ImageReviewFileError::localizedDescription() const
{
    QString step;
    switch (kind) {
    case Kind::createFolder:
        step = QStringLiteral("The folder “%1” could not be created.");
        break;
    case Kind::read:
        step = QStringLiteral("The file “%1” could not be read.");
        break;
    case Kind::write:
        step = QStringLiteral("The file “%1” could not be written.");
        break;
    case Kind::decode:
        step = QStringLiteral("The file “%1” could not be decoded.");
        break;
    case Kind::list:
        step = QStringLiteral("The folder “%1” could not be listed.");
        break;
    case Kind::remove:
        step = QStringLiteral("“%1” could not be removed.");
        break;
    }
    // The reason is joined on after the path is filled in, so a "%1" inside it is never taken for
    // a placeholder.
    const QString text = step.arg(path);
    return reason.isEmpty() ? text : text + u' ' + reason;
}
