#pragma once

#include <QFunctionPointer>

// Libraries of the app's own beside its executable, loaded the first time a
// function of theirs is asked for, so the large modules behind them (the web
// engine, multimedia) are not loaded while the app starts.
namespace LazyModule {

// The function `symbol` of lib<name>.so next to the executable; null, with a
// warning, if the library or the function cannot be found. Any thread.
QFunctionPointer resolve(const char *name, const char *symbol);

} // namespace LazyModule
