/*
 * Turns a failed configuration write into one translated sentence that names the file and, except
 * for a missing folder, the detail.
 */
#include "ConfigFileError.h"

#include <QCoreApplication>

QString ConfigFileError::localizedDescription() const
{
    switch (kind) {
    case Kind::Unreadable:
        // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
        // replaced by the detail.
        return QCoreApplication::translate("ConfigFileError",
                                           "The configuration file %1 could not be read (%2). It was left unchanged; fix or remove it and try again.")
            .arg(path, detail);
    case Kind::FolderMissing:
        return QCoreApplication::translate("ConfigFileError", "The folder of %1 does not exist.").arg(path);
    case Kind::WrongType:
        return QCoreApplication::translate("ConfigFileError",
                                           "In the configuration file %1, \"%2\" is not an object. The file was left unchanged; fix or remove that value and try again.")
            .arg(path, detail);
    // Leaves the switch for the shared return, which also gives the function a result on every
    // path.
    case Kind::WriteFailed:
        break;
    }
    return QCoreApplication::translate("ConfigFileError", "The configuration file %1 could not be written: %2").arg(path, detail);
}
