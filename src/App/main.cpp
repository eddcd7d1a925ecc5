#include "App/AppLauncher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    AppLauncher::describe(application);
    return AppLauncher::exec();
}
