/*
 * Loads the web engine module during construction and keeps the result.
 */
#include "Platform/WebEngineLoader.h"

#include "Platform/WebProfiles.h"

WebEngineLoader::WebEngineLoader(QObject *parent)
    : QObject(parent)
    , m_loaded(WebProfiles::load())
{
}
