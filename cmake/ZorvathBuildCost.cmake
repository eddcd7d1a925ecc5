# What keeps a clean build cheap.
#
# Precompiled headers: the standard, Qt Core and Qt Qml headers nearly every
# unit includes (the QML compiler's generated units above all), parsed once
# per layer instead of once per source file.

set(ZORVATH_PCH_HEADERS
    <algorithm> <expected> <functional> <memory> <optional>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QJsonValue> <QList> <QObject> <QPointer> <QString> <QStringList> <QUrl> <QVariant>
    <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h> <QtQml/qjsvalue.h> <QtQml/qqmlcomponent.h>
    <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h> <QtQml/qqmlprivate.h> <QtQml/qqmlregistration.h>)

function(zorvath_precompile_headers target)
    set(headers ${ZORVATH_PCH_HEADERS})
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("QCoro6::Core" IN_LIST libraries)
        list(APPEND headers <QCoro/QCoroTask>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Unity batches: most of a unit's compile time goes to instantiating the
# templates its headers pull in, paid once per batch instead of once per file.
# In a batch every source but the generated one counts as a header, so GCC's
# warning about header types that use a file's anonymous namespace (coroutine
# frames above all) would flag every such use; it says nothing here.
option(ZORVATH_UNITY_BUILD "Compile each layer's sources in batches" ON)

function(zorvath_unity_build target)
    if(ZORVATH_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 16)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
