#pragma once

#include <QFunctionPointer>

// Libraries of the app's own beside its executable, loaded the first time a
// function of theirs is asked for, so the large modules behind them (the web
// engine, multimedia) are not loaded while the app starts.
namespace LazyModule {

// The function `symbol` of lib<name>.so next to the executable; null, with a
// warning, if the library or the function cannot be found. Any thread.
QFunctionPointer resolve(const char *name, const char *symbol);

// The same, as the function type the module's header declares for it.
template<typename Function>
Function resolveAs(const char *name, const char *symbol)
{
    return reinterpret_cast<Function>(resolve(name, symbol));
}

// The function `symbol` of the system library of that run-time name (its
// soname, such as "libvterm.so.0"), loaded at the first call; the process
// ends with a message when either is missing, as it would at start had the
// program linked the library. Any thread.
QFunctionPointer require(const char *soname, const char *symbol);

} // namespace LazyModule

// The body of a stand-in for the system library function `name`: it finds the
// real one at the first call, keeps it, and hands the arguments on.
#define ZORVATH_FIRST_USE_CALL(soname, name, ...)                                                          \
    static const auto real = reinterpret_cast<decltype(&name)>(LazyModule::require(soname, #name));    \
    return real(__VA_ARGS__)
