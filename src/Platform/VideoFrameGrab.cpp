/*
 * Resolves the module's start function by its symbol name and forwards the call; an unresolved
 * function gives a null object.
 */
#include "Platform/VideoFrameGrab.h"

#include "Platform/LazyModule.h"

namespace VideoFrameGrab {

QObject *start(const QString &path, int giveUpMs, std::function<void(const QImage &frame)> done, QObject *parent)
{
    const auto start = LazyModule::resolveAs<StartFunction>("zorvath_multimedia", startSymbol);
    return start ? start(path, giveUpMs, std::move(done), parent) : nullptr;
}

} // namespace VideoFrameGrab
