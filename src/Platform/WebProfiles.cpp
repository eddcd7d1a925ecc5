#include "Platform/WebProfiles.h"

#include "Platform/LazyModule.h"

#include <QCoreApplication>

namespace WebProfiles {

namespace {
constexpr char moduleName[] = "zorvath_webengine";

QList<Scheme> &declaredSchemes()
{
    static QList<Scheme> schemes;
    return schemes;
}
}

void prepareProcess()
{
    // The web engine draws into Qt Quick's OpenGL scene through contexts
    // shared with it, which only this attribute, set now, provides.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void declareScheme(const Scheme &scheme)
{
    declaredSchemes().append(scheme);
}

bool load()
{
    static const bool loaded = [] {
        const auto registerSchemes = LazyModule::resolveAs<RegisterFunction>(moduleName, registerSymbol);
        if (registerSchemes)
            registerSchemes(declaredSchemes());
        return registerSchemes != nullptr;
    }();
    return loaded;
}

QObject *create(const Setup &setup, QObject *parent)
{
    if (!load())
        return nullptr;
    const auto create = LazyModule::resolveAs<CreateFunction>(moduleName, createSymbol);
    return create ? create(setup, parent) : nullptr;
}

} // namespace WebProfiles
