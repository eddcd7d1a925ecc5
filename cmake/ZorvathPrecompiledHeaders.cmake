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
