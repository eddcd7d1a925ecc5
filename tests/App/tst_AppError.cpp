/*
 * Compares the texts of one error of each tested kind with the exact wording a user sees. The data
 * rows hold the expected texts and an index, and the test builds the errors in an array in the
 * same order. The message doubles as the localized description, so both are held to one expected
 * string.
 */
#include "App/Diagnostics/AppError.h"

#include <QTest>

using Case = AppError::Case;

class tst_AppError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        // Index into the array of errors in texts(); a row added or moved here needs the same
        // change there.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("suggestion");
        QTest::newRow("port") << 0 << "Port 80 is invalid. Please choose a port between 1024 and 65535." << "Invalid Port"
                              << "Choose a different port number between 1024 and 65535.";
        QTest::newRow("version") << 1 << "Incompatible version detected. Current: 18, Required: 20 or higher."
                                 << "Incompatible Version" << "Update to a compatible version.";
        // An empty suggestion stands for an error that offers none.
        QTest::newRow("command") << 2 << "Command 'ls' failed: boom" << "Command Failed" << "";
        QTest::newRow("network") << 3 << "Network error: offline. Please check your internet connection."
                                 << "Network Error" << "Check your internet connection and try again.";
        QTest::newRow("node") << 4 << "Node.js installation failed: x" << "Installation Failed" << "";
        QTest::newRow("not installed") << 5 << "Orvane is not installed. Please run the installation wizard first."
                                       << "Service Not Installed" << "Run the installation wizard to install Orvane.";
    }

    void texts()
    {
        QFETCH(int, row);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(QString, suggestion);
        // The order is that of the row numbers: 0 is the invalid port, 5 the service that is not
        // installed.
        const AppError errors[] = {
            AppError::invalidPort(80),
            AppError::incompatibleVersion("18", "20"),
            AppError::commandExecutionFailed("ls", "boom"),
            AppError::withText(Case::NetworkError, "offline"),
            AppError::withText(Case::NodeInstallationFailed, "x"),
            AppError::plain(Case::ServiceNotInstalled),
        };
        const AppError &error = errors[row];
        QCOMPARE(error.message(), message);
        QCOMPARE(error.localizedDescription(), message);
        QCOMPARE(error.failureReason(), reason);
        // The suggestion is optional; a missing one is compared as an empty string, so the two
        // cannot be told apart here.
        QCOMPARE(error.recoverySuggestion().value_or(QString()), suggestion);
    }
};

QTEST_GUILESS_MAIN(tst_AppError)
#include "tst_AppError.moc"
